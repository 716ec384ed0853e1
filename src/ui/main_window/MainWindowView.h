#pragma once
// What the main window's controller asks of the window itself. CTesselLauncherDlg implements it
// with the real dialog; the unit tests with a recording fake. Rectangles are in 96-DPI design
// units; the window scales them.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/main_window/BrowserPort.h"
#include "ui/main_window/MainWindowLayout.h"

namespace vlm {

enum class TaskbarState { None, Normal, Error };

class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  // --- opening steps that belong to the window (in the order the controller calls them) ---
  virtual void SizeAndCentre() = 0;
  // Loads and places every image, button and text control. With a special-information banner
  // image, returns whether it could be shown (false: the banner stays hidden).
  virtual bool LayoutMainWindow(bool withSpecialBanner) = 0;
  virtual void CreateToolTip(const std::u16string& bannerTip) = 0;
  virtual void SetNoticeText(const std::u16string& text) = 0;
  // The system version; false when it cannot be asked.
  virtual bool QueryVersion() = 0;
  // The taskbar progress interface; false when the system has none or it cannot be made.
  virtual bool CreateTaskbarProgress() = 0;
  virtual void PlaceTitleStatic() = 0;
  // The login area's browser (null when none can be made).
  virtual std::shared_ptr<MainWindowBrowser> CreateLoginBrowser(bool useIE) = 0;
  // Posts the window a kWmCreateLoginBrowser, which it handles once it has been shown and painted
  // by calling MainWindowController::CreateDueLoginBrowser().
  virtual void PostCreateLoginBrowser() = 0;
  virtual void ShowMaintenancePanel(const std::u16string& text) = 0;
  virtual void RestoreWindowPosition() = 0;
  virtual void AddMinimizeBoxes() = 0;

  // --- controls ---
  virtual void ShowControl(int id, bool show) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  virtual bool IsControlVisible(int id) = 0;
  // Sets a text control's text and repaints it.
  virtual void SetControlText(int id, const std::u16string& text) = 0;
  virtual void SetWindowTitle(const std::u16string& title) = 0;
  virtual void SetProgress(int percent) = 0;
  virtual void Invalidate(const Rect& design, bool erase) = 0;
  virtual void RedrawNow(const Rect& design) = 0;
  virtual void Focus() = 0;

  // --- the taskbar button (only called when CreateTaskbarProgress succeeded) ---
  virtual void SetTaskbarState(TaskbarState state) = 0;
  virtual void SetTaskbarValue(uint32_t done, uint32_t total) = 0;

  // --- the window's own boxes (caption given; not subject to the silent mode) ---
  virtual bool AskOkCancel(const std::u16string& text, const std::u16string& caption) = 0;
  virtual void ShowOk(const std::u16string& text, const std::u16string& caption) = 0;
  virtual void ShowCountdownMessage(const std::u16string& text, const std::u16string& caption) = 0;

  // --- timers and the message queue ---
  virtual void SetTimer(int id, uint32_t ms) = 0;
  virtual void KillTimer(int id) = 0;
  virtual void PostQuit() = 0;             // WM_QUIT to the window's thread queue
  virtual void PostSysCommandMinimize() = 0;
  virtual void PostSysCommandClose() = 0;
  virtual void SendPong(uint64_t window) = 0;  // 0xbe6 (0, 0), synchronously
  // The window handle as the update program's command line carries it (decimal).
  virtual uint64_t HandleValue() = 0;
};

}  // namespace vlm
