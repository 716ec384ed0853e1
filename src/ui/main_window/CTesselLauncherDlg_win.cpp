/*
 * Windows side of the launcher's main window. It is a dialog from IDD_LAUNCHER that owns the skin
 * pictures and the subclassed buttons, texts, player list, progress bar and music switch, and it
 * implements the view operations that MainWindowController and MainWindowFlows call. OnInitDialog
 * binds the controls, reads the screen DPI into scale_, then creates the music object, its port,
 * the controller and the flows in that order, since each takes the one before by reference. Design
 * coordinates pass through scale_ wherever the window places or invalidates something. Messages go
 * to the dialog's own cases first, then to the controller, then to CDialog.
 */
#include "ui/main_window/CTesselLauncherDlg_win.h"

#include <oleauto.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "app/ChildProcess.h"
#include "platform/Platform.h"
#include "playerdata/PlayerList.h"
#include "ui/ResourceIds.h"
#include "ui/controls/MessageDialogs_win.h"
#include "ui/framework/WinText_win.h"
#include "ui/main_window/MainWindow.h"

namespace vlm::ui {
namespace {

// DoDataExchange binds a control object in buttons_ for each id here, and in texts_ for each id in
// kTextIds. Both maps are keyed by control id.
constexpr int kButtonIds[] = {IDC_BTN_CONFIG,        IDC_BTN_SYSINFO,       IDC_BTN_MAKE_CHARACTER, IDC_BTN_PLAYGUIDE,
                              IDC_BTN_ACCOUNT,       IDC_BTN_PORTAL,        IDC_BTN_OFFICIAL,       IDC_BTN_ACCOUNT_YAHOO,
                              IDC_BTN_TITLE_INFO,    IDC_BTN_NEWS,          IDC_BTN_SPECIAL,        IDC_BTN_MOVIE,
                              IDC_BTN_MINIMIZE,      IDC_BTN_CLOSE,         IDC_BTN_ADD_PLAYER,     IDC_BTN_DELETE_PLAYER,
                              IDC_BTN_CANCEL_UPDATE, IDC_BTN_SPECIAL_BANNER};
constexpr int kTextIds[] = {IDC_TITLE,  IDC_STATUS1, IDC_STATUS2,  IDC_STATUS3,    IDC_STATUS4,
                            IDC_NOTICE, IDC_VERSION, IDC_MAINTENANCE};

// Field-by-field copies between the portable Rect and Win32 RECT, which both hold left, top, right
// and bottom.
Rect ToRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT ToRECT(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// BackgroundMusic as the controller sees it.
class MusicPort final : public MainWindowMusic {
 public:
  // Forwards each call to BackgroundMusic, which it holds by reference. OnInitDialog creates
  // music_ before this port so the referenced object already exists.
  explicit MusicPort(BackgroundMusic& m) : m_(m) {}
  void SetBgmOn(bool on) override { m_.SetBgmOn(on); }
  bool BgmOn() const override { return m_.BgmOn(); }
  void OnStartBgm() override { m_.OnStartBgm(); }
  bool OnMusicSwitch() override { return m_.OnMusicSwitch(); }
  void OnUpdateFinished(bool ok) override { m_.OnUpdateFinished(ok); }
  void OnUpdateFailed() override { m_.OnUpdateFailed(); }
  void Close() override { m_.Close(); }

 private:
  BackgroundMusic& m_;
};

// lp is the vector being filled. A monitor whose information cannot be read is skipped, and TRUE
// keeps the enumeration going.
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (::GetMonitorInfoW(monitor, &mi)) reinterpret_cast<std::vector<Rect>*>(lp)->push_back(ToRect(mi.rcWork));
  return TRUE;
}

// The work areas of every monitor; the primary screen when none can be read.
std::vector<Rect> WorkAreas() {
  std::vector<Rect> areas;
  ::EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  // The fallback is the whole primary screen, including any taskbar area.
  if (areas.empty()) areas.push_back({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
  return areas;
}

}  // namespace

// listBrush_ is created once here and answers WM_CTLCOLORLISTBOX. The Brush wrapper deletes it
// with the dialog.
CTesselLauncherDlg::CTesselLauncherDlg(MainWindowState state, std::vector<uint8_t> specialInfoImage,
                                       MainWindowServices& services)
    : CDialog(IDD_LAUNCHER),
      state_(std::move(state)),
      specialInfoImage_(std::move(specialInfoImage)),
      services_(services),
      listBrush_(::CreateSolidBrush(RGB(74, 48, 24))) {}

// The controller is destroyed first, then the taskbar interface is released. CoUninitialize comes
// last, only when CoInitialize succeeded, so it balances that call.
CTesselLauncherDlg::~CTesselLauncherDlg() {
  if (controller_) controller_->Destroy();
  if (taskbar_) taskbar_->Release();
  if (comStarted_) ::CoUninitialize();
}

// This only binds controls; no values are exchanged. DDX_Control skips objects that are already
// bound, so repeated UpdateData calls are harmless.
void CTesselLauncherDlg::DoDataExchange(CDataExchange& dx) {
  for (int id : kButtonIds) DDX_Control(dx, id, buttons_[id]);
  for (int id : kTextIds) DDX_Control(dx, id, texts_[id]);
  DDX_Control(dx, IDC_PLAYER_LIST, playerList_);
  DDX_Control(dx, IDC_PROGRESS, progress_);
  DDX_Control(dx, IDC_MUSIC_SWITCH, musicSwitch_);
  DDX_Control(dx, IDC_BTN_START_ONLINE, startOnline_);
  DDX_Control(dx, IDC_BTN_DEFAULT, defaultButton_);
}

BOOL CTesselLauncherDlg::OnInitDialog() {
  // The base call runs DoDataExchange, so every control object is bound before the code below uses
  // one.
  CDialog::OnInitDialog();
  icon_ = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LAUNCHER));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  {
    // GetDC(nullptr) gives the screen DC. A missing DC or a zero reading falls back to 96, while a
    // 144-DPI screen gives Scale{144, 144}.
    WindowDc screen(nullptr);
    const int dx = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
    const int dy = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    scale_ = Scale{dx > 0 ? dx : 96, dy > 0 ? dy : 96};
  }
  // The lambda captures this and reads the level from services_ on every call, so the dialog must
  // outlive music_.
  music_ = std::make_unique<BackgroundMusic>(static_cast<SoundWindow>(hwnd_), [this] { return services_.BgmLevel(); });
  musicPort_ = std::make_unique<MusicPort>(*music_);
  controller_ = std::make_unique<MainWindowController>(*this, *musicPort_, state_, services_);
  flows_ = std::make_unique<MainWindowFlows>(*controller_, *this, *this);
  // DoModal has already set modal_, so EndDialog(-1) only flags the end. DoModal then skips
  // showing the window and returns -1.
  if (!controller_->Open()) {
    EndDialog(-1);
    return TRUE;
  }
  return TRUE;
}

// --- opening ---------------------------------------------------------------------------------

void CTesselLauncherDlg::SizeAndCentre() {
  // SWP_NOZORDER and SWP_NOACTIVATE change only position and size.
  const Rect r = InitialWindowRect(scale_, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Loads and places every skin picture, button, text and list part from the resource module.
// Returns whether the special banner is shown.
bool CTesselLauncherDlg::LayoutMainWindow(bool withSpecialBanner) {
  HINSTANCE module = ResourceModule();
  const float sx = scale_.Sx(), sy = scale_.Sy();
  for (const SkinImage& s : SkinImages()) {
    // images_ is keyed by resource id, the same ids that PaintOrder returns for PaintMainWindow.
    CImageEx& img = images_[s.resource];
    img.Load(static_cast<UINT>(s.resource), module);
    img.x = s.x;
    img.y = s.y;
    img.scaleX = sx;
    img.scaleY = sy;
  }
  // The choice depends on which files the platform's file service reports as present.
  expansion_ = ChooseExpansionPictures([](const std::string& path) { return Sys().files->Exists(path); });
  for (CImageEx* img : {&expansionPicture_, &expansionOverlay_}) {
    // Both expansion pictures sit at design point (4, 28), the spot where the special banner is
    // placed below.
    img->x = 4;
    img->y = 28;
    img->scaleX = sx;
    img->scaleY = sy;
  }
  expansionPicture_.Load(static_cast<UINT>(expansion_.picture), module);
  // An overlay id of 0 means there is none, and nothing is loaded.
  if (expansion_.overlay) expansionOverlay_.Load(static_cast<UINT>(expansion_.overlay), module);

  for (const SkinButton& b : SkinButtons()) {
    CImageButtonPlus& button = buttons_[b.id];
    button.LoadImages(module, static_cast<UINT>(b.normal), static_cast<UINT>(b.hover));
    if (b.selected) button.LoadSelectedImage(module, static_cast<UINT>(b.selected));
    if (b.disabledImage) button.LoadDisabledImage(module);
    button.Place(b.x, b.y, sx, sy);
  }

  for (const SkinText& t : SkinTexts()) {
    CColorStatic& text = texts_[t.id];
    text.format = t.format;
    text.fontHeight = scale_.Y(t.fontHeight);
    text.bold = t.bold ? 1 : 0;
    if (t.color >= 0) text.textColor = static_cast<COLORREF>(t.color);
    // A negative design edge is passed as -1, meaning that edge is not given. Texts marked
    // unitScale get a factor of 1 instead of (sx, sy).
    MoveAnchored(text, t.left >= 0 ? scale_.X(t.left) : -1, t.top >= 0 ? scale_.Y(t.top) : -1,
                 t.right >= 0 ? scale_.X(t.right) : -1, t.bottom >= 0 ? scale_.Y(t.bottom) : -1,
                 t.unitScale ? 1.0f : sx, t.unitScale ? 1.0f : sy);
  }
  CColorStatic& notice = texts_[IDC_NOTICE];
  notice.format = DT_WORDBREAK;
  notice.fontHeight = scale_.Y(14);
  notice.textColor = 0x0000FFFF;
  // The notice box takes the size of the notice background picture at design point (311, 380).
  // SetNoticeText resizes it later to fit its text.
  const int noticeW = static_cast<int>(images_[IDP_NOTICE_BACKGROUND].Width());
  const int noticeH = static_cast<int>(images_[IDP_NOTICE_BACKGROUND].Height());
  MoveAnchored(notice, scale_.X(311), scale_.Y(380), scale_.X(311 + noticeW), scale_.Y(380 + noticeH), 1.0f, 1.0f);

  // A 192 by 200 design box at (36, 292).
  playerList_.MoveWindow(Scaled({36, 292, 36 + 192, 292 + 200}));
  playerList_.scaleX = sx;
  playerList_.scaleY = sy;
  // The rows' font scales like every other length, so that the rows (1.5 font heights) keep
  // the height of their pictures, which scale with (sx, sy).
  playerList_.fontHeight = scale_.Y(12);
  playerList_.selectedIcon.Load(IDP_LIST_ICON_SELECTED, module);
  playerList_.icon.Load(IDP_LIST_ICON, module);
  playerList_.iconOffsetX = 8;
  playerList_.iconOffsetY = 3;
  playerList_.separatorImage.Load(IDP_LIST_SEPARATOR, module);
  playerList_.selectionImage.Load(IDP_LIST_SELECTION, module);
  playerList_.markerImage.Load(IDP_LIST_MARKER, module);
  for (CImageEx* img : {&playerList_.selectedIcon, &playerList_.icon, &playerList_.separatorImage,
                        &playerList_.selectionImage, &playerList_.markerImage}) {
    img->scaleX = sx;
    img->scaleY = sy;
  }

  progress_.x = scale_.X(158);
  progress_.y = scale_.Y(399);
  progress_.scaleX = sx;
  progress_.scaleY = sy;
  // Init comes before SetRange. The 0 to 100 range lets SetProgress take a percentage directly.
  progress_.Init();
  progress_.SetRange(0, 100);

  musicSwitch_.MoveWindow(Scaled({30, 529, 30 + 41, 529 + 17}));

  if (!withSpecialBanner) {
    buttons_[IDC_BTN_SPECIAL_BANNER].ShowWindow(SW_HIDE);
    return false;
  }
  // The banner takes its picture from the fetched bytes; a block the button owns from then on.
  bool shown = false;
  if (!specialInfoImage_.empty()) {
    // The bytes are copied into a movable global block. If GlobalLock fails, the block is freed
    // here and the banner stays hidden.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, specialInfoImage_.size());
    if (block) {
      if (void* p = ::GlobalLock(block)) {
        std::memcpy(p, specialInfoImage_.data(), specialInfoImage_.size());
        ::GlobalUnlock(block);
        shown = buttons_[IDC_BTN_SPECIAL_BANNER].SetImageFromMemory(block);
      } else {
        ::GlobalFree(block);
      }
    }
  }
  // When the banner shows, it covers the expansion picture's spot and IDC_BTN_SPECIAL is shown
  // beside it.
  if (shown) {
    buttons_[IDC_BTN_SPECIAL_BANNER].Place(4, 28, sx, sy);
    buttons_[IDC_BTN_SPECIAL].ShowWindow(SW_SHOW);
  } else {
    buttons_[IDC_BTN_SPECIAL_BANNER].ShowWindow(SW_HIDE);
  }
  return shown;
}

void CTesselLauncherDlg::CreateToolTip(const std::u16string& bannerTip) {
  // If the tooltip cannot be created there is none, and PreTranslateMessage then relays nothing.
  if (!toolTip_.Create(*this)) return;
  toolTip_.Activate(true);
  toolTip_.SetMaxTipWidth(1024);
  toolTip_.SetAutoPopDelay(16960);
  toolTip_.AddTool(GetDlgItem(IDC_BTN_SPECIAL_BANNER), bannerTip);
}

// LayoutNotice works out, from the text, the scale and the background's width, the static's
// rectangle and a vertical factor for the background. The background is stretched vertically only.
void CTesselLauncherDlg::SetNoticeText(const std::u16string& text) {
  CColorStatic& notice = texts_[IDC_NOTICE];
  notice.SetText(text);
  CImageEx& background = images_[IDP_NOTICE_BACKGROUND];
  const NoticeLayout n = LayoutNotice(text, scale_, background.Width());
  background.sizeScaleX = 1.0f;
  background.sizeScaleY = n.backgroundScaleY;
  MoveAnchored(notice, n.staticRect.left, n.staticRect.top, n.staticRect.right, n.staticRect.bottom, 1.0f, 1.0f);
}

bool CTesselLauncherDlg::QueryVersion() {
  // GetVersionExW requires the size field set first. Its result is what CreateTaskbarProgress
  // checks.
  version_.dwOSVersionInfoSize = sizeof version_;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return ::GetVersionExW(&version_) != FALSE;
#pragma GCC diagnostic pop
}

bool CTesselLauncherDlg::CreateTaskbarProgress() {
  // Only the NT platform passes, with a major version above 5 and a nonzero minor version: 6.1
  // passes, while 5.1 and 6.0 do not.
  if (version_.dwPlatformId != VER_PLATFORM_WIN32_NT || version_.dwMajorVersion <= 5 || version_.dwMinorVersion == 0)
    return false;
  const HRESULT hr = ::CoInitialize(nullptr);
  // comStarted_ is recorded even when the steps below fail, so the destructor still balances
  // CoInitialize.
  comStarted_ = SUCCEEDED(hr);
  void* p = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, &p)) || !p)
    return false;
  taskbar_ = static_cast<ITaskbarList3*>(p);
  if (FAILED(taskbar_->HrInit())) {
    taskbar_->Release();
    taskbar_ = nullptr;
    return false;
  }
  return true;
}

void CTesselLauncherDlg::PlaceTitleStatic() {
  CColorStatic& title = texts_[IDC_TITLE];
  title.format = 0x24;
  title.fontHeight = scale_.Y(12);
  title.textColor = 0;
  // The title's client rectangle starts at (0, 0). The offset therefore puts its top-left corner
  // at the scaled point (10, 4).
  RECT r = title.GetClientRect();
  ::OffsetRect(&r, scale_.X(10), scale_.Y(4));
  // The whole title (name, version, boot and game versions) needs the strip's width; it ends
  // before the minimise button at design x 731, whatever the template's units come to.
  r.right = std::min<LONG>(r.right, scale_.X(kTitleRight));
  title.MoveWindow(r);
}

std::shared_ptr<MainWindowBrowser> CTesselLauncherDlg::MakeBrowser(const BrowserArea96& area, bool useIE) {
  BrowserCreateParams p;
  p.parent = hwnd_;
  p.instance = ::GetModuleHandleW(nullptr);
  const RECT r = Scaled({area.x, area.y, area.x + area.width, area.y + area.height});
  p.x = r.left;
  p.y = r.top;
  p.width = r.right - r.left;
  p.height = r.bottom - r.top;
  // The zoom goes through the same horizontal scaling as lengths, so the page grows with the
  // window.
  p.zoomPercent = scale_.X(100);
  p.focus = area.focus;
  return std::make_shared<HostedBrowser>(p, useIE);
}

std::shared_ptr<MainWindowBrowser> CTesselLauncherDlg::CreateLoginBrowser(bool useIE) {
  return MakeBrowser(kLoginBrowserArea, useIE);
}

// The login browser is created on a posted message, which is handled only after the window has
// been shown and painted (see kWmCreateLoginBrowser below).
void CTesselLauncherDlg::PostCreateLoginBrowser() { PostMessage(kWmCreateLoginBrowser, 0, 0); }

std::shared_ptr<MainWindowBrowser> CTesselLauncherDlg::CreateNewsBrowser(bool useIE) {
  return MakeBrowser(kNewsBrowserArea, useIE);
}

// --- the player list and the panel tabs ----------------------------------------------------------

void CTesselLauncherDlg::ClearPlayerRows() { playerList_.ResetContent(); }

void CTesselLauncherDlg::AddPlayerRow(const std::u16string& text, bool flag) {
  playerList_.AddItem(text, flag ? 1 : 0);
}

int CTesselLauncherDlg::PlayerRowCount() { return playerList_.GetCount(); }

void CTesselLauncherDlg::SelectPlayerRow(int row) { playerList_.SetCurSel(row); }

int CTesselLauncherDlg::SelectedPlayerRow() {
  const int r = playerList_.GetCurSel();
  // Any negative result, such as LB_ERR when nothing is selected, becomes -1.
  return r < 0 ? -1 : r;
}

void CTesselLauncherDlg::SetTabSelected(int id, bool selected) {
  // find rather than operator[], so an unknown id is ignored and no map entry is created.
  auto it = buttons_.find(id);
  if (it == buttons_.end()) return;
  it->second.selected = selected ? TRUE : FALSE;
  it->second.Invalidate();
}

bool CTesselLauncherDlg::TouchDigitizerReady() {
  // True only when the NID_READY bit is set.
  return (::GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0;
}

void CTesselLauncherDlg::ShowStyleNotice() {
  CVMStyleDlg dialog(this);
  dialog.DoModal();
}

// selection and remember are both input and output. They change only when the dialog ends with
// IDOK.
bool CTesselLauncherDlg::AskOpeningMovie(int& selection, bool& remember) {
  CMoviesSelectDlg dialog(this);
  dialog.selection = selection;
  dialog.remember = remember ? 1 : 0;
  if (dialog.DoModal() != IDOK) return false;
  selection = dialog.selection;
  remember = dialog.remember != 0;
  return true;
}

void CTesselLauncherDlg::ShowMaintenancePanel(const std::u16string& text) {
  CColorStatic& panel = texts_[IDC_MAINTENANCE];
  panel.format = DT_WORDBREAK;
  panel.fontHeight = scale_.Y(14);
  // The panel's box is the design rectangle from (64, 90) to (334, 190).
  MoveAnchored(panel, scale_.X(64), scale_.Y(90), scale_.X(334), scale_.Y(190), 1.0f, 1.0f);
  panel.SetText(text);
  panel.ShowWindow(SW_SHOW);
  panel.Invalidate();
}

void CTesselLauncherDlg::RestoreWindowPosition() {
  const Point saved = ReadSavedCentre();
  const int cx = saved.x, cy = saved.y;
  // (-1, -1) means no position was saved. The window is then centred on the primary screen and
  // moved back inside the monitors' work areas.
  if (cx == -1 && cy == -1) {
    RECT wr{};
    ::GetWindowRect(hwnd_, &wr);
    const Rect r = KeepOnScreen(CentredOnScreen(ToRect(wr), ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)),
                                WorkAreas());
    ::SetWindowPos(hwnd_, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(hwnd_, &wp)) return;
  // The current normal size is placed around the saved centre and kept on screen.
  // SetWindowPlacement leaves the show state as it is.
  wp.rcNormalPosition = ToRECT(KeepOnScreen(RectAroundCentre(ToRect(wp.rcNormalPosition), {cx, cy}), WorkAreas()));
  ::SetWindowPlacement(hwnd_, &wp);
}

void CTesselLauncherDlg::SaveWindowPosition() {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!::GetWindowPlacement(hwnd_, &wp)) return;
  // The normal rectangle: a minimised window keeps the place it will be restored to.
  WriteSavedCentre(SavedCentre(ToRect(wp.rcNormalPosition)));
}

void CTesselLauncherDlg::AddMinimizeBoxes() {
  const LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, style | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
}

// --- controls ----------------------------------------------------------------------------------

void CTesselLauncherDlg::ShowControl(int id, bool show) {
  // An id with no control is ignored here, in EnableControl, and in IsControlVisible (which
  // returns false).
  if (HWND h = GetDlgItem(id)) ::ShowWindow(h, show ? SW_SHOW : SW_HIDE);
}

void CTesselLauncherDlg::EnableControl(int id, bool enable) {
  if (HWND h = GetDlgItem(id)) ::EnableWindow(h, enable ? TRUE : FALSE);
}

bool CTesselLauncherDlg::IsControlVisible(int id) {
  HWND h = GetDlgItem(id);
  return h && ::IsWindowVisible(h);
}

CColorStatic* CTesselLauncherDlg::TextControl(int id) {
  auto it = texts_.find(id);
  // Null for ids without an entry in texts_; find never creates one.
  return it == texts_.end() ? nullptr : &it->second;
}

void CTesselLauncherDlg::SetControlText(int id, const std::u16string& text) {
  CColorStatic* c = TextControl(id);
  if (!c) return;
  c->SetText(text);
  c->Invalidate();
  // UpdateWindow repaints the text before returning rather than waiting for a later WM_PAINT.
  c->UpdateWindow();
}

void CTesselLauncherDlg::SetWindowTitle(const std::u16string& title) { SetWindowText(title); }

void CTesselLauncherDlg::SetProgress(int percent) { progress_.SetPos(percent); }

// Turns a design rectangle into device pixels through scale_.
RECT CTesselLauncherDlg::Scaled(const Rect& design) const { return ToRECT(scale_.Of(design)); }

void CTesselLauncherDlg::Invalidate(const Rect& design, bool erase) {
  const RECT r = Scaled(design);
  ::InvalidateRect(hwnd_, &r, erase ? TRUE : FALSE);
}

void CTesselLauncherDlg::RedrawNow(const Rect& design) {
  const RECT r = Scaled(design);
  ::RedrawWindow(hwnd_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CTesselLauncherDlg::Focus() { ::SetFocus(hwnd_); }

void CTesselLauncherDlg::SetTaskbarState(TaskbarState state) {
  if (!taskbar_) return;
  // Any state other than Normal or Error removes the taskbar progress display.
  const TBPFLAG flag = state == TaskbarState::Normal ? TBPF_NORMAL : state == TaskbarState::Error ? TBPF_ERROR
                                                                                                : TBPF_NOPROGRESS;
  taskbar_->SetProgressState(hwnd_, flag);
}

void CTesselLauncherDlg::SetTaskbarValue(uint32_t done, uint32_t total) {
  if (taskbar_) taskbar_->SetProgressValue(hwnd_, done, total);
}

bool CTesselLauncherDlg::AskOkCancel(const std::u16string& text, const std::u16string& caption) {
  return ::MessageBoxW(hwnd_, W(text), W(caption), MB_OKCANCEL) == IDOK;
}

void CTesselLauncherDlg::ShowOk(const std::u16string& text, const std::u16string& caption) {
  ::MessageBoxW(hwnd_, W(text), W(caption), MB_OK);
}

void CTesselLauncherDlg::ShowCountdownMessage(const std::u16string& text, const std::u16string& caption) {
  CCountDownMessageBoxDlg dialog(text, caption, this);
  dialog.DoModal();
}

// The WM_TIMER these start comes back through OnTimer to the controller with the same id.
void CTesselLauncherDlg::SetTimer(int id, uint32_t ms) { CWnd::SetTimer(static_cast<UINT_PTR>(id), ms); }
void CTesselLauncherDlg::KillTimer(int id) { CWnd::KillTimer(static_cast<UINT_PTR>(id)); }
// GetMessage in DoModal's loop returns 0 for this posted WM_QUIT. The loop posts the quit again
// and DoModal returns -1.
void CTesselLauncherDlg::PostQuit() { ::PostMessageW(hwnd_, WM_QUIT, 0, 0); }
// Posted rather than sent, so the system command runs after the current handler returns.
void CTesselLauncherDlg::PostSysCommandMinimize() { PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }
void CTesselLauncherDlg::PostSysCommandClose() { PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }

void CTesselLauncherDlg::SendPong(uint64_t window) {
  HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  // The handle comes from the other program as a number. It is checked with IsWindow before any
  // message is sent.
  if (!::IsWindow(target)) return;
  // Synchronous, but a hung update program must not freeze the launcher.
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(target, kWmUpdatePong, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

// The inverse of SendPong's conversion: the dialog's handle as an integer.
uint64_t CTesselLauncherDlg::HandleValue() { return reinterpret_cast<uintptr_t>(hwnd_); }

// --- messages ---------------------------------------------------------------------------------

bool CTesselLauncherDlg::PreTranslateMessage(MSG* msg) {
  // Key presses are offered to the login browser first; it never swallows them here.
  if (msg->message == WM_KEYDOWN && controller_ && controller_->LoginBrowser()) {
    if (IBrowser* b = controller_->LoginBrowser()->Browser()) b->TranslateAccelerator(msg);
  }
  // The tooltip needs mouse moves and clicks relayed so it can tell when to appear. They are
  // relayed for any window, then still processed normally.
  if (toolTip_.GetSafeHwnd() &&
      (msg->message == WM_MOUSEMOVE || msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONUP))
    toolTip_.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

bool CTesselLauncherDlg::OnCommand(UINT id, UINT code, HWND control) {
  if (!controller_) return false;
  if (id == IDC_PLAYER_LIST) {
    // From the list box, only a selection change goes to the controller.
    if (code != LBN_SELCHANGE) return false;
    return controller_->OnCommand(static_cast<int>(id));
  }
  if (code != BN_CLICKED) return false;  // STN_CLICKED of the music switch is 0 as well
  // Returning true here keeps CDialog::OnMessage from calling OnOK or OnCancel. Enter and Escape
  // therefore never end the launcher.
  if (id == IDOK || id == IDCANCEL || id == IDC_BTN_DEFAULT) return true;  // Enter and Escape do nothing
  return controller_->OnCommand(static_cast<int>(id));
}

bool CTesselLauncherDlg::OnTimer(UINT_PTR id) {
  // Every timer is claimed, even when there is no controller.
  if (controller_) controller_->OnTimer(static_cast<int>(id));
  return true;
}

bool CTesselLauncherDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  // An exception anywhere below makes the message count as not handled.
  try {
    switch (msg) {
      case WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        // The controller gets the sender's pointer and size, valid only during this call. TRUE
        // tells the sender the data was received.
        if (controller_ && cds) controller_->OnCopyData(cds->lpData, cds->cbData);
        result = TRUE;
        return true;
      }
      case kWmNavigationComplete: {
        if (!controller_) return false;
        std::u16string url;
        // wParam points to a VARIANT holding the address. It is converted into a BSTR copy, and a
        // failure or a null wParam leaves the address empty. VariantClear frees the copy.
        if (wp) {
          VARIANT v;
          ::VariantInit(&v);
          if (SUCCEEDED(::VariantChangeType(&v, reinterpret_cast<VARIANT*>(wp), 0, VT_BSTR)) && v.bstrVal)
            url = U16(v.bstrVal, ::SysStringLen(v.bstrVal));
          ::VariantClear(&v);
        }
        controller_->OnNavigationComplete(url, static_cast<intptr_t>(lp));
        result = 0;
        return true;
      }
      case kWmCreateLoginBrowser:
        // Posted by the opening: the window is shown by now; its first picture is painted before
        // the browser loads.
        if (!controller_) return false;
        ::UpdateWindow(hwnd_);
        controller_->CreateDueLoginBrowser();
        result = 0;
        return true;
      case kWmNavigationError:
        if (!controller_) return false;
        controller_->OnNavigationError(static_cast<int32_t>(wp), static_cast<intptr_t>(lp));
        result = 0;
        return true;
      case WM_NCHITTEST: {
        RECT wr{};
        ::GetWindowRect(hwnd_, &wr);
        // Points in the caption band report HTCAPTION, so the system drags the window from there.
        // Because the value goes through DWLP_MSGRESULT, it is not in DialogProc's direct-return
        // list.
        if (InCaptionBand({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, ToRect(wr))) {
          result = HTCAPTION;
          return true;
        }
        return false;
      }
      case WM_LBUTTONDOWN: {
        // Any background point drags the window.
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        ::ClientToScreen(hwnd_, &p);
        // A posted non-client button-down with HTCAPTION starts the system's move loop. The
        // message still returns false so default handling runs as well.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
        return false;
      }
      case WM_EXITSIZEMOVE:
        // After a move or resize ends, the left panel is invalidated and erased.
        Invalidate(kLeftPanelRect, true);
        return false;
      case WM_PAINT:
        PaintMainWindow();
        result = 0;
        return true;
      case WM_ERASEBKGND:
        // While minimised, the default erase runs behind the icon.
        if (!IsIconic()) {
          result = 1;  // the paint clears the whole area itself
          return true;
        }
        return false;
      // This message is in DialogProc's direct-return list, so the icon handle goes back as the
      // procedure's value.
      case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(icon_);
        return true;
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORLISTBOX:
        // Control objects answer first through reflection. Otherwise list boxes get listBrush_,
        // and buttons and statics get a transparent background with a null brush so the painted
        // skin shows through.
        if (CDialog::OnMessage(msg, wp, lp, result)) return true;
        if (msg == WM_CTLCOLORLISTBOX) {
          result = reinterpret_cast<LRESULT>(listBrush_.Get());
        } else {
          ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
          result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        }
        return true;
      case WM_CLOSE:
        // The default close path, which would send IDCANCEL, is replaced by the controller's
        // decision.
        if (controller_) controller_->OnClose();
        result = 0;
        return true;
      case WM_DESTROY:
        // The position is saved while the window still exists. The message returns false so the
        // default destruction goes on.
        SaveWindowPosition();
        return false;
      default:
        break;
    }
    if (controller_) {
      bool handled = false;
      // Anything not handled above may still be claimed by the controller before CDialog sees it.
      const intptr_t r = controller_->OnMessage(msg, wp, lp, handled);
      if (handled) {
        result = r;
        return true;
      }
    }
    return CDialog::OnMessage(msg, wp, lp, result);
  } catch (...) {
    return false;
  }
}

// After a mode change: the pixels of the controls the new mode hides are let go (they are
// decoded again should a later mode show them). The window's own pictures are never kept.
void CTesselLauncherDlg::DiscardHiddenImages() {
  for (auto& [id, button] : buttons_)
    if (!::IsWindowVisible(button.GetSafeHwnd())) button.DiscardImages();
  if (!::IsWindowVisible(progress_.GetSafeHwnd())) progress_.DiscardImages();
}

void CTesselLauncherDlg::PaintMainWindow() {
  PaintDc dc(hwnd_);
  // When minimised, the icon is centred: a client 36 pixels wide with a 32-pixel icon draws it at
  // (36 - 32 + 1) / 2 = 2.
  if (IsIconic()) {
    ::SendMessageW(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
    RECT rc = GetClientRect();
    const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
    ::DrawIcon(dc.Get(), (rc.right - rc.left - cx + 1) / 2, (rc.bottom - rc.top - cy + 1) / 2, icon_);
    return;
  }
  Gdiplus::Graphics g(dc.Get());
  // The whole area is cleared to one fixed colour. WM_ERASEBKGND was answered without erasing, so
  // nothing is painted twice.
  g.Clear(Gdiplus::Color(0xFF322205));
  PaintState s;
  s.mode = controller_ ? controller_->Mode() : 0;
  s.maintenanceShown = controller_ && controller_->MaintenanceShown();
  s.loginBrowserVisible = controller_ && controller_->LoginBrowser() && controller_->LoginBrowser()->IsVisible();
  s.noticeVisible = IsControlVisible(IDC_NOTICE);
  // Without a controller, the music is drawn as on.
  s.bgmOn = !controller_ || controller_->BgmOn();
  s.expansion = expansion_;
  const std::vector<int> order = PaintOrder(s);
  if (s.mode != paintedMode_) {
    // On the first paint, paintedMode_ is negative, so nothing is discarded.
    if (paintedMode_ >= 0) DiscardHiddenImages();
    paintedMode_ = s.mode;
  }
  // The window's pictures are decoded for the paint and let go once drawn: the window keeps what
  // was painted, its repaints are few and mostly small, and only the pictures under the
  // repainted area are decoded for one. Holding them all would keep some megabytes of pixels
  // for the rare repaint.
  const RECT& area = dc.Info().rcPaint;
  auto drawOnce = [&](CImageEx& img) {
    // Pictures that are not loaded, or whose rectangle misses rcPaint, are neither decoded nor
    // drawn.
    if (!img.IsLoaded() || !DrawTouches(img.DrawRect(), area.left, area.top, area.right, area.bottom)) return;
    img.Draw(g);
    img.image.Discard();
  };
  for (int id : order) {
    // The expansion ids are checked before images_. An overlay id of 0 means none, so it never
    // matches.
    if (id == expansion_.picture) {
      drawOnce(expansionPicture_);
    } else if (expansion_.overlay && id == expansion_.overlay) {
      drawOnce(expansionOverlay_);
    } else {
      auto it = images_.find(id);
      if (it != images_.end()) drawOnce(it->second);
    }
  }
}

}  // namespace vlm::ui

namespace vlm {

int RunMainWindow(const MainWindowStart& start, MainWindowServices& services) {
  MainWindowState state = StateFromStart(start);
  // The banner bytes are passed on only when the state says special information is present.
  std::vector<uint8_t> banner = state.specialInfoPresent ? start.specialInfoImage : std::vector<uint8_t>{};
  ui::CTesselLauncherDlg dialog(std::move(state), std::move(banner), services);
  // DoModal returns the end code, or -1 when creation failed, Open failed or WM_QUIT arrived.
  return static_cast<int>(dialog.DoModal());
}

}  // namespace vlm
