// The wait dialog (253), the system information window (209) and the button flow behind them.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "config/GameConfig.h"
#include "playerdata/PlayerList.h"
#include "system/GamepadMonitor.h"
#include "system/OneDrive.h"
#include "system/SystemInfoConfig.h"
#include "system/SystemInfoFlow.h"
#include "system/SystemInfoWindow.h"
#include "system/SystemInfoWorker.h"
#include "ui/ResourceIds.h"
#include "ui/framework/Dialog_win.h"
#include "ui/framework/WinText_win.h"

namespace vlm {
namespace {

using ui::W;

// Message id handed to ShowWarning when collecting fails.
constexpr uint32_t kMsgSysInfoFailed = 302698;

// A window of someone else's, as the parent of our dialogs (its messages stay with its owner).
class ForeignWindow final : public ui::CWnd {
 public:
  // Wraps an existing window handle so it can serve as a dialog parent. The destructor clears the
  // handle before the base class is destroyed, so the base never holds the wrapped window's
  // handle.
  explicit ForeignWindow(HWND hwnd) { hwnd_ = hwnd; }
  ~ForeignWindow() override { hwnd_ = nullptr; }
};

// What the window and the clipboard text are made of at this moment.
struct TextSources {
  // Updated at every button press and may point to a window that has since been destroyed;
  // LiveMainWindow checks it before use.
  HWND mainWindow = nullptr;
  // Null after EndSystemInfo.
  GameConfig* config = nullptr;
};

// With refreshPads the gamepads are enumerated now; otherwise the names already known are reused.
// Without a configuration a default GameConfig is composed, and no profiles are reloaded.
std::vector<InfoLine> CurrentLines(const SystemInfo& holder, const TextSources& src, bool refreshPads) {
  std::vector<std::u16string> pads =
      refreshPads ? ConnectedPadNames(reinterpret_cast<uintptr_t>(src.mainWindow)) : KnownPadNames();
  std::u16string oneDrive = OneDriveUsageStatus(WorkFolder());
  if (!src.config) {
    GameConfig none;  // no configuration (after the end): the launcher-wide defaults, no reload
    return ComposeSystemInfo(GatherSystemInfoSources(holder, PlayerListManager::Instance(),
                                                     LauncherSideOf(none, std::move(pads), std::move(oneDrive)),
                                                     ConfigRecordsOf(none)));
  }
  return BuildSystemInfoLines(holder, *src.config, PlayerListManager::Instance(), std::move(pads),
                              std::move(oneDrive));
}

class InfoDialog final : public ui::CDialog {
 public:
  InfoDialog(const SystemInfo& holder, const TextSources& sources, ui::CWnd* parent)
      : CDialog(IDD_SYSINFO, parent), holder_(holder), sources_(sources) {}

 protected:
  // Blank lines are skipped, and row counts only inserted rows. When an insert fails, its value is
  // not set and the next line takes the same row index.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HWND list = GetDlgItem(IDC_SYSINFO_LIST);
    AddColumn(list, 0, u"項目", 200);
    AddColumn(list, 1, u"内容", 400);
    int row = 0;
    for (const InfoLine& line : CurrentLines(holder_, sources_, true)) {
      if (line.IsBlank()) continue;
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = row;
      item.pszText = const_cast<wchar_t*>(W(line.key));
      const int at = static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
      if (at < 0) continue;
      LVITEMW sub{};
      sub.iSubItem = 1;
      sub.pszText = const_cast<wchar_t*>(W(line.value));
      ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
      ++row;
    }
    return TRUE;
  }

  // Returns false for any other command so the dialog's default handling runs.
  bool OnCommand(UINT id, UINT code, HWND) override {
    if (id != IDC_SYSINFO_COPY || code != BN_CLICKED) return false;
    // The copy lists the controllers already known; only filling the window asks DirectInput.
    const std::string bytes = SystemInfoClipboardBytes(SystemInfoText(CurrentLines(holder_, sources_, false)));
    PutTextOnClipboard(reinterpret_cast<uintptr_t>(hwnd_), bytes);
    return true;
  }

 private:
  static void AddColumn(HWND list, int index, const char16_t* title, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(W(title));
    column.cx = width;
    column.iSubItem = index;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
  }

  const SystemInfo& holder_;
  const TextSources& sources_;
};

class WinSystemInfoView final : public SystemInfoView {
 public:
  TextSources sources;

  // The report is posted to the calling thread, which is the user-interface thread that pressed
  // the button.
  bool StartWorker(SystemInfo& holder) override { return StartSystemInfoWorker(holder, ::GetCurrentThreadId()); }
  bool WorkerRunning() override { return SystemInfoWorkerRunning(); }

  // Centres the dialog over the main window. For example, with the main window at left 100 and 800
  // wide and the dialog 300 wide, x = 100 + (800 - 300) / 2 = 350. When the main window is gone,
  // the dialog keeps its own position and gets a null parent.
  void ShowWaitDialog() override {
    CloseWaitDialog();
    parent_ = std::make_unique<ForeignWindow>(LiveMainWindow());
    wait_ = std::make_unique<ui::CDialog>(IDD_SYSINFO_WAIT, parent_.get());
    if (!wait_->Create()) {
      wait_.reset();
      return;
    }
    HWND dialog = wait_->GetSafeHwnd();
    if (HWND main = LiveMainWindow()) {
      RECT over{}, self{};
      ::GetWindowRect(main, &over);
      ::GetWindowRect(dialog, &self);
      const int x = over.left + ((over.right - over.left) - (self.right - self.left)) / 2;
      const int y = over.top + ((over.bottom - over.top) - (self.bottom - self.top)) / 2;
      ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(dialog, SW_SHOW);
    ::UpdateWindow(dialog);
  }

  // With no dialog held, this only resets an empty pointer.
  void CloseWaitDialog() override {
    if (wait_) wait_->DestroyWindow();
    wait_.reset();
  }

  // info_ can outlive its window when the user closes the dialog; GetSafeHwnd then yields null and
  // the window counts as closed.
  bool IsInfoWindowOpen() override { return info_ && info_->GetSafeHwnd(); }

  void ActivateInfoWindow() override {
    HWND h = info_->GetSafeHwnd();
    if (::IsIconic(h)) ::ShowWindow(h, SW_RESTORE);
    ::SetForegroundWindow(h);
    ::SetActiveWindow(h);
  }

  void OpenInfoWindow(const SystemInfo& holder) override {
    // Releases the old dialog object before its parent wrapper below is replaced.
    info_.reset();  // one whose window was closed
    infoParent_ = std::make_unique<ForeignWindow>(LiveMainWindow());
    info_ = std::make_unique<InfoDialog>(holder, sources, infoParent_.get());
    if (!info_->Create()) {
      info_.reset();
      return;
    }
    ::ShowWindow(info_->GetSafeHwnd(), SW_SHOW);
  }

  void ShowFailure() override { ShowWarning(kMsgSysInfoFailed); }

  // Used at exit: destroys both dialogs' windows and objects.
  void CloseAll() {
    CloseWaitDialog();
    if (info_) info_->DestroyWindow();
    info_.reset();
  }

  // Null whenever the stored handle no longer names a window.
  HWND LiveMainWindow() const { return ::IsWindow(sources.mainWindow) ? sources.mainWindow : nullptr; }

 private:
  std::unique_ptr<ForeignWindow> parent_, infoParent_;
  std::unique_ptr<ui::CDialog> wait_;
  std::unique_ptr<InfoDialog> info_;
};

// One of each per process; the holder outlives everything, since a worker may still be filling it.
struct SystemInfoState {
  SystemInfo holder;
  WinSystemInfoView view;
  SystemInfoFlow flow{holder, view};
};

SystemInfoState& State() {
  // Allocated once and never deleted, so the holder stays valid for a worker still running at
  // exit, and no destructor runs during process shutdown.
  static auto* state = new SystemInfoState;
  return *state;
}

}  // namespace

void OnSystemInfoButton(uintptr_t mainWindow, GameConfig& config) {
  SystemInfoState& s = State();
  // The sources are refreshed on every press, before the flow can open a window that reads them.
  s.view.sources.mainWindow = reinterpret_cast<HWND>(mainWindow);
  s.view.sources.config = &config;
  s.flow.OnButton();
}

void OnSystemInfoReady() {
  SystemInfoState& s = State();
  // The button is re-enabled only when the main window still exists; the flow then shows the
  // window or the warning.
  if (HWND main = s.view.LiveMainWindow()) ::EnableWindow(::GetDlgItem(main, IDC_BTN_SYSINFO), TRUE);
  s.flow.OnWorkerDone();
}

bool HandleSystemInfoThreadMessage(uint32_t message) {
  if (message != kWmSysInfoReady) return false;
  OnSystemInfoReady();
  return true;
}

void EndSystemInfo() {
  SystemInfoState& s = State();
  s.view.CloseAll();
  // Cleared so any later text falls back to the default-configuration path of CurrentLines.
  s.view.sources.config = nullptr;
  DestroyGamepadMonitor();
}

}  // namespace vlm
