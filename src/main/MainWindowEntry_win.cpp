// Connects the main window to the rest of the launcher: the configuration checks of its first
// tick, the game and offline starts, and the music level.
#include <windows.h>

#include "MainWindowEntry.h"
#include "app/ChildProcess.h"
#include "app/Configuration.h"
#include "config/KeyConfig.h"
#include "playerdata/PlayerList.h"
#include "system/SystemInfoWindow.h"
#include "ui/ResourceIds.h"
#include "ui/framework/Wnd_win.h"
#include "ui/main_window/MainWindow.h"

namespace vlm {

namespace {

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM lp) {
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  if (lstrcmpW(cls, L"VLMLauncher.MainWindow") == 0) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// The main window of this thread (there is one launcher window per process).
HWND MainWindowOfThread() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindMainWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

GameStartHooks MakeGameStartHooks(GameConfig& config, const GameSelection& selection) {
  GameStartHooks hooks;
  hooks.prepareSelectedConfiguration = [&config, folder = selection.ConfigFolder()] {
    // The selected player's configuration becomes the launcher-wide one; the guest's when it
    // cannot be copied.
    if (!config.CopyProfileConfToLauncherWide(folder)) config.CopyProfileConfToLauncherWide(10);
    LauncherConfiguration(config).ReloadLauncherWideEnvironmentOption();
  };
  hooks.describeSelection = [selection](GameArguments& args) { DescribeSelection(selection, args); };
  hooks.updateConfigurationFiles = [&config] {
    const int saved = config.currentPosition;
    config.currentPosition = -1;
    if (config.HasKeyConfigFile(false) && config.HasKeyConfigFile(true))
      config.EnsureKeyConfigCurrent();
    else
      config.SaveKeyConfig();
    config.LoadEnvironmentOption();
    config.WriteGraphicsIni();
    const bool tsf = LauncherWideWord(config, kUseTSF) == "Enable";
    config.currentPosition = saved;
    return tsf;
  };
  hooks.endLauncherWindow = [] { ::PostQuitMessage(0); };
  return hooks;
}

}  // namespace

StartupEnd RunLauncherMainWindow(const MainWindowStart& start, GameConfig& config) {
  MainWindowHooks hooks;
  hooks.firstCheck = [&config] {
    LauncherConfiguration(config).ReloadLauncherWideEnvironmentOption();
    CheckScreenSizeOnStart(config);
    CheckVirtualFullScreenUIScale(config);
  };
  hooks.registeredPlayers = [] { return PlayerListManager::Instance().Count(); };
  hooks.startGame = [&config](int initialData, const GameSelection& selection) {
    StartGame(MakeGameStartHooks(config, selection), initialData);
  };
  hooks.startOffline = [&config](const GameSelection& selection) {
    StartOffline(MakeGameStartHooks(config, selection));
  };
  hooks.config = &config;
  hooks.savePlayerList = [] { PlayerListManager::Instance().Save(); };
  // The system information: button 1007 opens it, the worker's thread message 0x1603 ends its wait.
  auto otherCommand = hooks.command;
  hooks.command = [&config, otherCommand](int id) {
    if (id == IDC_BTN_SYSINFO) {
      OnSystemInfoButton(reinterpret_cast<uintptr_t>(MainWindowOfThread()), config);
      return true;
    }
    return otherCommand ? otherCommand(id) : false;
  };
  ui::SetThreadMessageHandler([](MSG& m) { return HandleSystemInfoThreadMessage(m.message); });
  auto bgmLevel = [&config] { return static_cast<int>(config.Current().window[win::BGMLevel]); };
  RunMainWindow(start, hooks, bgmLevel);
  EndSystemInfo();
  ui::SetThreadMessageHandler(nullptr);
  return StartupEnd::DialogEnded;
}

}  // namespace vlm
