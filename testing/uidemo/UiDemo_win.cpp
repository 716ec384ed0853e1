// vlmuidemo: the launcher's skinned controls and small dialogs on their own, for screenshots and
// behaviour checks under Wine.
//
//   vlmuidemo gallery   [--seconds N]   every control in every state
//   vlmuidemo countdown [--seconds N]   the countdown message box
//   vlmuidemo notice    [--seconds N]   the styled notice
//   vlmuidemo splash    [--seconds N]   the splash; prints where it was placed
//   vlmuidemo movies    [--seconds N]   the movie selection with movies 0, 1 and 3 installed
//   vlmuidemo check-countdown           presses Enter every second; prints the button captions
//   vlmuidemo check-movies              prints the listed movies (0, 1 and 3 installed)
//
// Checks print "PASS ..." or "FAIL ..." lines and exit with 0 only when everything passed.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "core/Etp.h"
#include "ui/ResourceIds.h"
#include "ui/controls/Geometry.h"
#include "ui/controls/ImageButtonPlus_win.h"
#include "ui/controls/MessageDialogs_win.h"
#include "ui/controls/SkinnedControls_win.h"
#include "ui/framework/Dialog_win.h"
#include "ui/framework/Gdi_win.h"
#include "ui/framework/WinText_win.h"

using namespace vlm;
using namespace vlm::ui;

namespace {

// The number of FAIL lines printed so far. Every mode exits 1 if it is nonzero.
int failures = 0;

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}
// Prints one PASS or FAIL line, and counts the failure so the exit code reflects it.
void Check(bool ok, const std::string& what) {
  Say((ok ? "PASS " : "FAIL ") + what);
  if (!ok) ++failures;
}
std::string Utf8(const std::u16string& s) { return Utf16ToUtf8(s); }

// A thread timer callback with no window. It posts WM_QUIT to this thread's queue.
void CALLBACK QuitTimer(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(0); }
// A value of 0 or less sets no timer, so the window stays until the user closes it.
void ArmSeconds(int seconds) {
  if (seconds > 0) ::SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u, &QuitTimer);
}

constexpr int kGallery = 900;

class GalleryDlg : public CDialog {
 public:
  GalleryDlg() : CDialog(kGallery) {}

 protected:
  // Sizes the dialog so its client area is 720x470 scaled for the screen DPI. It then places the
  // images, buttons, progress bars, list and statics, with lengths passed through ScaleLength or
  // s_.
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    HINSTANCE mod = ::GetModuleHandleW(nullptr);
    {
      WindowDc screen(nullptr);
      // The screen DC is released when the inner block ends, once the DPI is read.
      dpi_ = ::GetDeviceCaps(screen.Get(), LOGPIXELSX);
    }
    s_ = ScaleFactor(dpi_);
    // AdjustWindowRectEx turns the wanted client size into a window size for the dialog's current
    // style, without a menu.
    RECT want{0, 0, ScaleLength(720, dpi_), ScaleLength(470, dpi_)};
    ::AdjustWindowRectEx(&want, static_cast<DWORD>(::GetWindowLongW(hwnd_, GWL_STYLE)), FALSE, 0);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, want.right - want.left, want.bottom - want.top, SWP_NOMOVE | SWP_NOZORDER);

    panel_.Load(IDP_UPDATE_PICTURE2, mod);
    panel_.x = 10;
    panel_.y = 100;
    left_.Load(IDP_LEFT_PANEL, mod);
    left_.x = 0;
    left_.y = 190;
    // Both images are drawn by the WM_PAINT handler, scaled by the same factor as the controls.
    for (CImageEx* img : {&panel_, &left_}) img->scaleX = img->scaleY = s_;

    const int ids[] = {901, 902, 903, 904};
    CImageButtonPlus* buttons[] = {&normal_, &hover_, &selected_, &disabled_};
    // Controls 901 to 904 must exist in dialog template kGallery for the subclassing to attach.
    for (int i = 0; i < 4; ++i) buttons[i]->SubclassDlgItem(ids[i], *this);
    normal_.LoadImages(mod, IDP_BTN_CONFIG, IDP_BTN_CONFIG_HOVER);
    hover_.LoadImages(mod, IDP_BTN_CONFIG, IDP_BTN_CONFIG_HOVER);
    selected_.LoadImages(mod, IDP_BTN_TITLE_INFO, IDP_BTN_TITLE_INFO_HOVER);
    selected_.LoadSelectedImage(mod, IDP_BTN_TITLE_INFO_SELECTED);
    // With selected set, this button uses the image loaded by LoadSelectedImage.
    selected_.selected = TRUE;
    disabled_.LoadImages(mod, IDP_BTN_ACCOUNT, IDP_BTN_ACCOUNT_HOVER);
    disabled_.LoadDisabledImage(mod);
    normal_.Place(10, 10, s_, s_);
    hover_.Place(160, 10, s_, s_);
    selected_.Place(310, 20, s_, s_);
    disabled_.Place(460, 10, s_, s_);

    // Three bars set to 0, 50 and 100 out of 0–100, one per state. They are 30 units apart before
    // scaling, so their y values are 120, 150 and 180 times s_.
    for (int i = 0; i < 3; ++i) {
      progress_[i].SubclassDlgItem(911 + i, *this);
      // TruncToInt drops the fraction, so 95 * 1.5 = 142.5 becomes 142.
      progress_[i].x = TruncToInt(95 * s_);
      progress_[i].y = TruncToInt(static_cast<float>(120 + i * 30) * s_);
      progress_[i].scaleX = progress_[i].scaleY = s_;
      progress_[i].SetRange(0, 100);
      progress_[i].SetPos(i * 50);
      progress_[i].Init();
    }

    list_.SubclassDlgItem(920, *this);
    list_.scaleX = list_.scaleY = s_;
    list_.fontHeight = ScaleLength(12, dpi_);
    list_.selectedIcon.Load(IDP_LIST_ICON_SELECTED, mod);
    list_.icon.Load(IDP_LIST_ICON, mod);
    list_.iconOffsetX = 8;
    list_.iconOffsetY = 3;
    list_.separatorImage.Load(IDP_LIST_SEPARATOR, mod);
    list_.selectionImage.Load(IDP_LIST_SELECTION, mod);
    list_.markerImage.Load(IDP_LIST_MARKER, mod);
    list_.markerOffsetX = -4;
    list_.markerOffsetY = 2;
    ::MoveWindow(list_.GetSafeHwnd(), ScaleLength(36, dpi_), ScaleLength(252, dpi_), ScaleLength(192, dpi_),
                 ScaleLength(200, dpi_), TRUE);
    list_.AddItem(u"アルディス", 0);
    list_.AddItem(u"セレナ・ミラ", 1);
    list_.AddItem(u"ユリウス", 0);
    list_.AddItem(u"-", 0);
    list_.AddItem(u"ゲスト", 0);
    list_.AddItem(u"かんたんプレイ", 0);
    // Row 1 starts selected, so the selection image and icon show on a real entry.
    list_.SetCurSel(1);

    const int sids[] = {931, 932, 933, 934};
    for (int i = 0; i < 4; ++i) statics_[i].SubclassDlgItem(sids[i], *this);
    statics_[0].SetText(u"ヴァルモラ　オンライン　【ランチャー】");
    statics_[0].format = DT_SINGLELINE | DT_VCENTER;
    statics_[0].fontHeight = ScaleLength(12, dpi_);
    statics_[1].SetText(MessageText(302661));
    statics_[1].format = DT_WORDBREAK;
    statics_[1].textColor = RGB(255, 255, 0);
    statics_[1].fontHeight = ScaleLength(14, dpi_);
    statics_[2].SetText(u"ファイルを確認しています");
    statics_[2].format = DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
    statics_[2].bold = 1;
    statics_[2].fontHeight = ScaleLength(14, dpi_);
    statics_[3].SetText(u"Game 1.0.0.0 / Boot 1.0.0.0");
    statics_[3].format = DT_SINGLELINE | DT_RIGHT;
    statics_[3].fontHeight = ScaleLength(11, dpi_);
    // L is shorthand so that every anchored coordinate below is already DPI-scaled.
    auto L = [&](int v) { return ScaleLength(v, dpi_); };
    MoveAnchored(statics_[0], L(260), L(200), L(700), L(220), 1.0f, 1.0f);
    MoveAnchored(statics_[1], L(271), L(241), L(581), L(241 + 70), 1.0f, 1.0f);
    MoveAnchored(statics_[2], L(300), L(330), L(700), L(354), 1.0f, 1.0f);
    MoveAnchored(statics_[3], L(300), L(430), L(700), L(450), 1.0f, 1.0f);
    notice_.Load(IDP_NOTICE_BACKGROUND, mod);
    notice_.x = 260;
    notice_.y = 230;
    notice_.scaleX = notice_.scaleY = s_;
    // Stretches the notice image vertically by 80/56 relative to its horizontal scale.
    notice_.sizeScaleY = 80.0f / 56.0f;

    // Posted rather than sent, so hover_ gets the message once the dialog is running, with no real
    // mouse.
    hover_.PostMessage(WM_MOUSEHOVER, 0, 0);
    return TRUE;
  }

  // Returning true means this override handled the message and result holds its answer. Any other
  // message goes to CDialog.
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_ERASEBKGND) {
      // A nonzero result tells Windows the background is already erased, leaving all painting to
      // WM_PAINT.
      result = 1;
      return true;
    }
    if (msg == WM_PAINT) {
      PaintDc dc(hwnd_);
      Gdiplus::Graphics g(dc.Get());
      // Drawn in order over a solid fill, so notice_ lies on top of panel_, which lies on top of
      // left_.
      g.Clear(Gdiplus::Color(0xFF322205));
      left_.Draw(g);
      panel_.Draw(g);
      notice_.Draw(g);
      result = 0;
      return true;
    }
    // A transparent text background and NULL_BRUSH keep statics and buttons from filling over the
    // painted dialog background.
    if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
      ::SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
      result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
      return true;
    }
    return CDialog::OnMessage(msg, wp, lp, result);
  }

 private:
  // These defaults hold only until OnInitDialog reads the real DPI.
  int dpi_ = 96;
  float s_ = 1.0f;
  CImageEx panel_, left_, notice_;
  CImageButtonPlus normal_, hover_, selected_, disabled_;
  CLayeredProgressGDIPlusCtrl progress_[3];
  CMultiLineListBox list_;
  CColorStatic statics_[4];
};

// ---- checks ----

struct CountdownProbe {
  // Shared with CountdownTick, because a thread timer callback gets no user pointer.
  CCountDownMessageBoxDlg* dlg = nullptr;
  DWORD start = 0;
  std::vector<std::u16string> captions;
  int enterPresses = 0;
  DWORD closedAt = 0;
  // The start of the second in which Enter was last pressed, in ms since start.
  DWORD lastEnter = 0;
} probe;

// Runs every 100 ms. It records the OK button's caption whenever it changes, then presses Enter.
void CALLBACK CountdownTick(HWND, UINT, UINT_PTR, DWORD) {
  // The pointer is set before DoModal, but the window exists only once the dialog is created;
  // ticks before that return.
  HWND h = probe.dlg ? probe.dlg->GetSafeHwnd() : nullptr;
  if (!h) return;
  const DWORD t = ::GetTickCount() - probe.start;
  const std::u16string caption = WindowText(::GetDlgItem(h, IDOK));
  if (probe.captions.empty() || probe.captions.back() != caption) {
    probe.captions.push_back(caption);
    Say("  t=" + std::to_string(t) + "ms button \"" + Utf8(caption) + "\"");
  }
  // Enter half a second after every full second, as a user hammering the key would.
  if (t >= probe.lastEnter + 1000 && t % 1000 >= 400) {
    probe.lastEnter = t - t % 1000;
    ++probe.enterPresses;
    HWND focus = ::GetFocus();
    ::PostMessageW(focus ? focus : h, WM_KEYDOWN, VK_RETURN, 0);
    ::PostMessageW(focus ? focus : h, WM_KEYUP, VK_RETURN, 0xC0000001);
    Say("  t=" + std::to_string(t) + "ms Enter");
  }
}

// Runs the countdown box modally with the 100 ms probe timer. It then checks the caption sequence,
// how long the box stayed open, and the result.
int CheckCountdown() {
  CCountDownMessageBoxDlg dlg(u"サーバーからのお知らせです。\n二行目のテキストです。", u"ヴァルモラ　オンライン", nullptr);
  probe.dlg = &dlg;
  probe.start = ::GetTickCount();
  // A timer with no window gets a system-chosen id, which KillTimer needs later.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &CountdownTick);
  const INT_PTR result = dlg.DoModal();
  const DWORD closed = ::GetTickCount() - probe.start;
  ::KillTimer(nullptr, timer);
  Say("  closed after " + std::to_string(closed) + "ms with " + std::to_string(result));
  const std::vector<std::u16string> want = {u"しばらくお待ちください(5)", u"しばらくお待ちください(4)",
                                            u"しばらくお待ちください(3)", u"しばらくお待ちください(2)",
                                            u"しばらくお待ちください(1)", u"OK"};
  Check(probe.captions == want, "countdown captions (5) .. (1), then OK");
  Check(closed >= 4000, "Enter refused during the first four seconds");
  Check(closed < 7000 && result == IDOK, "Enter closes the box with IDOK once the count is over");
  return failures ? 1 : 0;
}

// Reads the combo's rows and current selection right after the base class fills it, then closes
// itself with IDOK.
class MovieProbeDlg : public CMoviesSelectDlg {
 public:
  MovieProbeDlg() : CMoviesSelectDlg(nullptr) {}
  std::vector<std::u16string> rows;

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CMoviesSelectDlg::OnInitDialog();
    HWND combo = GetDlgItem(IDC_MOVIE_LIST);
    const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      const int len = static_cast<int>(::SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
      // The buffer has room for the terminating NUL. A negative length such as CB_ERR is treated
      // as 0.
      std::wstring buf(static_cast<size_t>(len > 0 ? len : 0) + 1, L'\0');
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
      rows.push_back(U16(buf.c_str()));
    }
    // The initial -2 tells a probe that never ran apart from CB_ERR (-1).
    cursel = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // Posted so the modal loop handles it after OnInitDialog returns and the dialog is up.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return r;
  }

 public:
  int cursel = -2;
};

// Rows 0, 1 and 3 count as installed and the stored selection is 5. The checks expect only rows 0
// and 1 in the list, with the selection reset to 0.
int CheckMovies() {
  MovieProbeDlg dlg;
  const std::set<int> installed{0, 1, 3};
  dlg.installed = [&](int row) { return installed.count(row) > 0; };
  dlg.selection = 5;
  const INT_PTR r = dlg.DoModal();
  for (const auto& row : dlg.rows) Say("  row \"" + Utf8(row) + "\"");
  Check(dlg.rows.size() == 2 && dlg.rows[0] == MovieTable()[0].displayName &&
            dlg.rows[1] == MovieTable()[1].displayName,
        "movies 0, 1 and 3 installed: the list holds rows 0 and 1");
  Check(dlg.cursel == 0 && r == IDOK && dlg.selection == 0, "a stored selection of 5 opens on the first movie");
  return failures ? 1 : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  // The mode defaults to gallery. Options are searched from the second argument on.
  std::u16string mode = argc > 1 ? U16(argv[1]) : u"gallery";
  int seconds = 0;
  // The bound i + 1 < argc means a --seconds with no value after it is ignored.
  for (int i = 2; i + 1 < argc; ++i)
    if (U16(argv[i]) == u"--seconds") seconds = AtoiLike(U16(argv[i + 1]));
  ::LocalFree(argv);

  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&icc);
  GdiplusSession gdiplus;
  // Exit code 3 means GDI+ could not start.
  if (!gdiplus.Ok()) return 3;
  // A missing catalogue only prints a warning; the demo carries on.
  if (!LoadMessageCatalogue({266, 270, 271})) Say("warning: message catalogue incomplete");
  RegisterDialogClass(L"VLMLauncher.MainWindow", ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_LAUNCHER)));

  // The check modes return before ArmSeconds, so no timer ends them; they finish when their
  // dialogs close.
  if (mode == u"check-countdown") return CheckCountdown();
  if (mode == u"check-movies") return CheckMovies();

  ArmSeconds(seconds);
  if (mode == u"gallery") {
    GalleryDlg dlg;
    dlg.DoModal();
  } else if (mode == u"countdown") {
    CCountDownMessageBoxDlg dlg(u"ただいまサーバーが大変混み合っております。\nしばらく時間をおいてから、もう一度お試しください。",
                                MessageText(302669), nullptr);
    dlg.DoModal();
  } else if (mode == u"notice") {
    CVMStyleDlg dlg(nullptr);
    dlg.DoModal();
  } else if (mode == u"movies") {
    CMoviesSelectDlg dlg(nullptr);
    dlg.installed = [](int row) { return row == 0 || row == 1 || row == 3; };
    dlg.remember = 1;
    dlg.DoModal();
  } else if (mode == u"splash") {
    CSplashDlg dlg;
    // Exit code 4 means the splash window could not be created.
    if (!dlg.Create()) return 4;
    dlg.ShowWindow(SW_SHOW);
    RECT r{};
    ::GetWindowRect(dlg.GetSafeHwnd(), &r);
    const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
    // SplashPosition gives the expected top-left corner for the measured size, and the check
    // compares it with the real one.
    const Point want = SplashPosition(sw, sh, r.right - r.left, r.bottom - r.top);
    Say("  splash " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " at " +
        std::to_string(r.left) + "," + std::to_string(r.top) + " on " + std::to_string(sw) + "x" + std::to_string(sh));
    Check(r.left == want.x && r.top == want.y, "splash centred on the screen");
    // The modeless splash stays up in RunMessageLoop until WM_QUIT arrives, for example from the
    // ArmSeconds timer.
    RunMessageLoop();
  } else {
    Say("unknown mode");
    return 2;
  }
  // Among the display modes, only splash runs a check, so only it can make this return 1.
  return failures ? 1 : 0;
}
