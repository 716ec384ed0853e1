// Connects the main window to the rest of the launcher: the one implementation of its services.
// Each service is a call into portable code (tested on the host); only the system information
// window and the thread's message handler are Windows-only.
#include <windows.h>

#include "MainWindowEntry.h"
#include "app/ChildProcess.h"
#include "app/Configuration.h"
#include "config/KeyConfig.h"
#include "platform/MainWindow_win.h"
#include "playerdata/PlayerList.h"
#include "system/SystemInfoWindow.h"
#include "ui/ResourceIds.h"
#include "ui/framework/Wnd_win.h"
#include "ui/main_window/MainWindow.h"

namespace vlm {

namespace {

class LauncherWindowServices final : public MainWindowServices {
 public:
  explicit LauncherWindowServices(GameConfig& config) : config_(config) {}

  PlayerListManager& Players() override { return PlayerListManager::Instance(); }
  GameConfig& Config() override { return config_; }
  int BgmLevel() override { return static_cast<int>(config_.Current().window[win::BGMLevel]); }
  void FirstCheck() override { FirstMainWindowCheck(config_); }
  void ReloadConfig() override { config_.LoadLauncherWideProfile(); }
  void StartGame(int initialData, const GameSelection& selection) override {
    vlm::StartGame(GameStartFor(config_, selection), initialData);
  }
  void StartOffline(const GameSelection& selection) override { vlm::StartOffline(GameStartFor(config_, selection)); }
  bool OtherCommand(int id) override {
    // The system information: button 1007 opens it, the worker's thread message 0x1603 ends its wait.
    if (id != IDC_BTN_SYSINFO) return false;
    OnSystemInfoButton(reinterpret_cast<uintptr_t>(MainWindowOfThread()), config_);
    return true;
  }

 private:
  GameConfig& config_;
};

}  // namespace

StartupEnd RunLauncherMainWindow(const MainWindowStart& start, GameConfig& config) {
  LauncherWindowServices services(config);
  ui::SetThreadMessageHandler([](MSG& m) { return HandleSystemInfoThreadMessage(m.message); });
  RunMainWindow(start, services);
  EndSystemInfo();
  ui::SetThreadMessageHandler(nullptr);
  return StartupEnd::DialogEnded;
}

}  // namespace vlm
