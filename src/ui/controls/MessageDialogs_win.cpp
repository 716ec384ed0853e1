/*
 * The launcher's four small dialogs on the framework's CDialog: each binds controls and fields in
 * DoDataExchange and prepares them in OnInitDialog, and the countdown box and the movie selection
 * also override OnOK to decide whether, and with what, the dialog ends. The countdown box takes
 * its timing from Countdown, and the movie selection takes its rows and opening selection from the
 * table and row checks of the dialog logic.
 */
#include "ui/controls/MessageDialogs_win.h"

#include "core/Etp.h"
#include "ui/ResourceIds.h"
#include "ui/controls/Geometry.h"
#include "ui/framework/Gdi_win.h"
#include "ui/framework/WinText_win.h"

namespace vlm::ui {

// ---- countdown message box ----

CCountDownMessageBoxDlg::CCountDownMessageBoxDlg(const std::u16string& message, const std::u16string& caption,
                                                 CWnd* parent)
    : CDialog(IDD_COUNTDOWN, parent), caption_(caption), message_(message) {}

void CCountDownMessageBoxDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_COUNTDOWN_TEXT, editText_);
  DDX_Control(dx, IDOK, okButton_);
}

BOOL CCountDownMessageBoxDlg::OnInitDialog() {
  SetWindowText(caption_);
  editText_ = CountdownEditText(message_);
  CDialog::OnInitDialog();
  ::SendMessageW(GetDlgItem(IDC_COUNTDOWN_TEXT), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 10));
  okButton_.EnableWindow(false);
  // The button starts disabled and captioned with 5 in the catalogue pattern; each 1000 ms tick of
  // timer 104 then updates or ends it.
  okButton_.SetWindowText(FormatNumber(MessageText(kMsgCountdownCaption), countdown_.SecondsLeft()));
  CWnd::SetTimer(kCountdownTimerId, kCountdownTimerMs);
  return TRUE;
}

bool CCountDownMessageBoxDlg::OnTimer(UINT_PTR id) {
  // Other timer ids are reported as not handled here.
  if (id != kCountdownTimerId) return false;
  if (countdown_.OnTimer() == Countdown::Tick::Finished) {
    // The timer is killed at the end of the count so no further tick reaches this handler; focus
    // then moves to the enabled OK button.
    KillTimer(kCountdownTimerId);
    okButton_.EnableWindow(true);
    okButton_.SetWindowText(u"OK");
    GotoDlgCtrl(okButton_.GetSafeHwnd());
  } else {
    okButton_.SetWindowText(FormatNumber(MessageText(kMsgCountdownCaption), countdown_.SecondsLeft()));
  }
  return true;
}

void CCountDownMessageBoxDlg::OnOK() {
  if (!countdown_.CanClose()) return;  // refused while the count runs
  UpdateData(true);
  EndDialog(IDOK);
}

// ---- styled notice ----

CVMStyleDlg::CVMStyleDlg(CWnd* parent) : CDialog(IDD_VMSTYLE, parent) {}

void CVMStyleDlg::DoDataExchange(CDataExchange& dx) { DDX_Text(dx, IDC_VMSTYLE_TEXT, text_); }

BOOL CVMStyleDlg::OnInitDialog() {
  text_ = MessageText(kMsgGamepadNotice);
  return CDialog::OnInitDialog();
}

bool CVMStyleDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_PAINT: {
      PaintDc dc(hwnd_);
      RECT rc = GetClientRect();
      {
        SelectGuard brush(dc.Get(), ::GetStockObject(WHITE_BRUSH));
        ::RoundRect(dc.Get(), rc.left, rc.top, rc.right, rc.bottom, 10, 10);
      }
      {
        ::InflateRect(&rc, -4, -4);
        SelectGuard brush(dc.Get(), ::GetStockObject(BLACK_BRUSH));
        ::RoundRect(dc.Get(), rc.left, rc.top, rc.right, rc.bottom, 10, 10);
      }
      result = 0;
      return true;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      // White text on black, with the black stock brush returned as the background of the dialog
      // and its controls.
      HDC dc = reinterpret_cast<HDC>(wp);
      ::SetTextColor(dc, RGB(255, 255, 255));
      ::SetBkColor(dc, RGB(0, 0, 0));
      result = reinterpret_cast<LRESULT>(::GetStockObject(BLACK_BRUSH));
      return true;
    }
    default:
      return CDialog::OnMessage(msg, wp, lp, result);
  }
}

// ---- splash ----

CSplashDlg::CSplashDlg() : CDialog(IDD_SPLASH, nullptr) {}

void CSplashDlg::DoDataExchange(CDataExchange& dx) { DDX_Control(dx, IDC_SPLASH_PICTURE, picture_); }

BOOL CSplashDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const RECT pic = picture_.GetClientRect();
  const int w = pic.right - pic.left, h = pic.bottom - pic.top;
  // The window takes the picture control's client size and the position SplashPosition gives for
  // that size on the primary screen.
  const Point at = SplashPosition(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), w, h);
  ::MoveWindow(hwnd_, at.x, at.y, w, h, TRUE);
  return TRUE;
}

// ---- opening-movie selection ----

CMoviesSelectDlg::CMoviesSelectDlg(CWnd* parent) : CDialog(IDD_MOVIE_SELECT, parent) {}

void CMoviesSelectDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Control(dx, IDC_MOVIE_LIST, movieList_);
  DDX_CBIndex(dx, IDC_MOVIE_LIST, selection);
  DDX_Check(dx, IDC_MOVIE_REMEMBER, remember);
}

BOOL CMoviesSelectDlg::OnInitDialog() {
  movieList_.SubclassDlgItem(IDC_MOVIE_LIST, *this);
  const auto& table = MovieTable();
  // Without an installed check no rows are listed, and OpeningMovieSelection then turns any stored
  // selection into 0.
  const int rows = installed ? InstalledMovieRows(installed) : 0;
  for (int row = 0; row < rows; ++row) movieList_.AddString(table[static_cast<size_t>(row)].displayName);
  selection = OpeningMovieSelection(selection, rows);
  return CDialog::OnInitDialog();
}

void CMoviesSelectDlg::OnOK() {
  UpdateData(true);
  if (selection < 0) selection = 0;  // an empty list asks for the first movie
  EndDialog(IDOK);
}

}  // namespace vlm::ui
