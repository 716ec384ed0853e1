/*
 * Implements both view interfaces in one Win32 dialog, so code written against MainWindowView and
 * MainWindowPanelView reaches the real windows only through these overrides. Skinned buttons and
 * text statics sit in maps keyed by control id, and skin images in a map keyed by resource number.
 * Rectangles given in design units are turned into window RECTs by Scaled, using scale_. The
 * controller, flows and music objects are owned here and die with the dialog; services_ is only
 * referenced.
 */
#pragma once
// The main window: dialog 102 of class "VLMLauncher.MainWindow". It lays out and paints the skin,
// owns the controls, and hands every message of its table to MainWindowController.
#include <windows.h>
#include <shobjidl.h>

#include <map>
#include <memory>
#include <vector>

#include "sound/BackgroundMusic.h"
#include "ui/controls/ImageButtonPlus_win.h"
#include "ui/controls/Images_win.h"
#include "ui/controls/SkinnedControls_win.h"
#include "ui/framework/Controls_win.h"
#include "ui/framework/Dialog_win.h"
#include "ui/main_window/MainWindowController.h"
#include "ui/main_window/HostedBrowser.h"
#include "ui/main_window/MainWindowFlows.h"
#include "ui/main_window/PanelView.h"

namespace vlm::ui {

class CTesselLauncherDlg final : public CDialog, public MainWindowView, public MainWindowPanelView {
 public:
  // State and the special banner image are taken by value and kept in the dialog; services is held
  // by reference, so the object passed in must outlive the dialog.
  CTesselLauncherDlg(MainWindowState state, std::vector<uint8_t> specialInfoImage, MainWindowServices& services);
  ~CTesselLauncherDlg() override;

  // Non-owning: the object belongs to controller_ and is destroyed with the dialog, so callers
  // must not keep this pointer past the dialog's lifetime.
  MainWindowController* Controller() { return controller_.get(); }

  // MainWindowView
  void SizeAndCentre() override;
  bool LayoutMainWindow(bool withSpecialBanner) override;
  void CreateToolTip(const std::u16string& bannerTip) override;
  void SetNoticeText(const std::u16string& text) override;
  bool QueryVersion() override;
  bool CreateTaskbarProgress() override;
  void PlaceTitleStatic() override;
  std::shared_ptr<MainWindowBrowser> CreateLoginBrowser(bool useIE) override;
  void PostCreateLoginBrowser() override;
  void ShowMaintenancePanel(const std::u16string& text) override;
  void RestoreWindowPosition() override;
  void AddMinimizeBoxes() override;
  void ShowControl(int id, bool show) override;
  void EnableControl(int id, bool enable) override;
  bool IsControlVisible(int id) override;
  void SetControlText(int id, const std::u16string& text) override;
  void SetWindowTitle(const std::u16string& title) override;
  void SetProgress(int percent) override;
  void Invalidate(const Rect& design, bool erase) override;
  void RedrawNow(const Rect& design) override;
  void Focus() override;
  void SetTaskbarState(TaskbarState state) override;
  void SetTaskbarValue(uint32_t done, uint32_t total) override;
  bool AskOkCancel(const std::u16string& text, const std::u16string& caption) override;
  void ShowOk(const std::u16string& text, const std::u16string& caption) override;
  void ShowCountdownMessage(const std::u16string& text, const std::u16string& caption) override;
  void SetTimer(int id, uint32_t ms) override;
  void KillTimer(int id) override;
  void PostQuit() override;
  void PostSysCommandMinimize() override;
  void PostSysCommandClose() override;
  void SendPong(uint64_t window) override;
  uint64_t HandleValue() override;

  // MainWindowPanelView
  void ClearPlayerRows() override;
  void AddPlayerRow(const std::u16string& text, bool flag) override;
  int PlayerRowCount() override;
  void SelectPlayerRow(int row) override;
  int SelectedPlayerRow() override;
  void SetTabSelected(int id, bool selected) override;
  bool TouchDigitizerReady() override;
  void ShowStyleNotice() override;
  bool AskOpeningMovie(int& selection, bool& remember) override;
  std::shared_ptr<MainWindowBrowser> CreateNewsBrowser(bool useIE) override;

  bool PreTranslateMessage(MSG* msg) override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}      // Enter never ends the window
  void OnCancel() override {}  // nor does Escape
  bool OnCommand(UINT id, UINT code, HWND control) override;
  bool OnTimer(UINT_PTR id) override;
  void DoDataExchange(CDataExchange& dx) override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  void PaintMainWindow();
  void DiscardHiddenImages();
  void SaveWindowPosition();
  CColorStatic* TextControl(int id);
  RECT Scaled(const Rect& design) const;
  std::shared_ptr<MainWindowBrowser> MakeBrowser(const BrowserArea96& area, bool useIE);

  MainWindowState state_;
  std::vector<uint8_t> specialInfoImage_;
  MainWindowServices& services_;
  Scale scale_;
  HICON icon_ = nullptr;
  Brush listBrush_;
  OSVERSIONINFOW version_{};
  ITaskbarList3* taskbar_ = nullptr;
  bool comStarted_ = false;

  // Members are destroyed in reverse order of declaration: flows_ goes first, then controller_,
  // musicPort_ and music_. Reordering these four lines changes which of them is still alive while
  // another is torn down.
  std::unique_ptr<BackgroundMusic> music_;
  std::unique_ptr<MainWindowMusic> musicPort_;
  std::unique_ptr<MainWindowController> controller_;
  std::unique_ptr<MainWindowFlows> flows_;

  std::map<int, CImageEx> images_;  // the fixed skin images by resource number
  CImageEx expansionPicture_, expansionOverlay_;
  ExpansionPictures expansion_;
  int paintedMode_ = -1;  // the mode of the last paint (-1: none yet)

  // Elements of a std::map keep their addresses when others are inserted, so a pointer to one of
  // these controls stays valid as more are added.
  std::map<int, CImageButtonPlus> buttons_;
  std::map<int, CColorStatic> texts_;
  CMultiLineListBox playerList_;
  CLayeredProgressGDIPlusCtrl progress_;
  CStatic musicSwitch_;
  CButton startOnline_, defaultButton_;
  CToolTipCtrl toolTip_;
};

}  // namespace vlm::ui
