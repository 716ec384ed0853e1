/*
 * Runs dialogs loaded from resource templates on top of CWnd. DialogProc finds the object that was
 * passed as the creation parameter and stored in DWLP_USER, sends each message to the virtual
 * OnMessage, and turns the answer into the dialog-procedure return convention. DoModal creates the
 * dialog modeless and runs its own GetMessage loop with the owner disabled, until EndDialog sets
 * ending_ or the window goes away; Create leaves the dialog modeless. UpdateData builds a
 * CDataExchange for DoDataExchange, where the DDX_ helpers bind controls and copy values in the
 * chosen direction.
 */
#include "ui/framework/Dialog_win.h"

#include "ui/framework/WinText_win.h"

namespace vlm::ui {

namespace {
// A function-local static, so one resource module is shared by every dialog and exists before the
// first one is created; null means none was set.
HINSTANCE& ModuleSlot() {
  static HINSTANCE module = nullptr;
  return module;
}
}  // namespace

void CDialog::SetResourceModule(HINSTANCE module) { ModuleSlot() = module; }
HINSTANCE CDialog::ResourceModule() {
  return ModuleSlot() ? ModuleSlot() : ::GetModuleHandleW(nullptr);
}

// Unbind comes first so FromHandle no longer finds this object. DWLP_USER is cleared so that
// WM_DESTROY and WM_NCDESTROY, sent during DestroyWindow, find null in DialogProc and return FALSE
// instead of reaching an object that is being destroyed.
CDialog::~CDialog() {
  if (hwnd_) {
    // Copied because Unbind clears hwnd_.
    HWND h = hwnd_;
    Unbind();
    ::SetWindowLongPtrW(h, DWLP_USER, 0);
    ::DestroyWindow(h);
  }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    CDialog* self = nullptr;
    if (msg == WM_INITDIALOG) {
      // On WM_INITDIALOG, lp is the `this` that DoModal or Create gave CreateDialogParamW. It is
      // stored in DWLP_USER before Bind so that every later message finds the object.
      self = reinterpret_cast<CDialog*>(lp);
      ::SetWindowLongPtrW(hwnd, DWLP_USER, lp);
      self->Bind(hwnd);
    } else {
      // Messages that come before WM_INITDIALOG find 0 here and fall to the FALSE return below.
      self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;
    // WM_NCDESTROY is the window's last message. DWLP_USER is cleared and the object is unbound
    // before OnWindowGone runs, so nothing reaches the object afterwards.
    if (msg == WM_NCDESTROY) {
      ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
      self->Unbind();
      self->OnWindowGone();
      return FALSE;
    }
    // OnMessage may send messages to this same dialog, which re-enter here and overwrite current_.
    // Saving and restoring gives the outer message its own values back.
    const Current saved = self->current_;
    self->current_ = {msg, wp, lp};
    LRESULT result = 0;
    const bool handled = self->OnMessage(msg, wp, lp, result);
    self->current_ = saved;
    if (!handled) return FALSE;
    // Only these messages return their value straight from the dialog procedure. Every other
    // handled message reports it through DWLP_MSGRESULT and returns TRUE. For example, a
    // WM_CTLCOLORSTATIC brush is returned as is, while HTCAPTION for WM_NCHITTEST goes through
    // DWLP_MSGRESULT.
    switch (msg) {
      case WM_INITDIALOG:
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
      case WM_COMPAREITEM:
      case WM_VKEYTOITEM:
      case WM_CHARTOITEM:
      case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(result);
      default:
        ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
  } catch (...) {
    // Nothing may unwind into the system: the message counts as not handled.
    return FALSE;
  }
}

// A derived OnCommand sees each command first. Only BN_CLICKED of IDOK and IDCANCEL falls through
// to OnOK and OnCancel. Returning false hands the message to the dialog manager's default
// handling.
bool CDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_INITDIALOG:
      result = OnInitDialog();
      return true;
    case WM_COMMAND: {
      const UINT id = LOWORD(wp), code = HIWORD(wp);
      HWND control = reinterpret_cast<HWND>(lp);
      if (OnCommand(id, code, control)) return true;
      // The dialog manager turns Enter into IDOK and Escape into IDCANCEL, each with the
      // BN_CLICKED code.
      if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return true;
      }
      if (code == BN_CLICKED && id == IDCANCEL) {
        OnCancel();
        return true;
      }
      return false;
    }
    case WM_TIMER:
      return OnTimer(wp);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ReflectToChild(hwnd_, msg, wp, lp, result);
    default:
      return false;
  }
}

// UpdateData(false) copies members into controls. Its DoDataExchange also runs DDX_Control, so
// overrides call this first, before touching their control objects.
BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void CDialog::OnOK() {
  // UpdateData fails only when there is no window. DoDataExchange cannot report invalid data, so
  // OnOK goes on to IDOK in every other case.
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::UpdateData(bool saveAndValidate) {
  if (!hwnd_) return false;
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return true;
}

// With lParam TRUE, wParam is taken as the control handle; the dialog manager then moves focus and
// the default-button state together.
void CDialog::GotoDlgCtrl(HWND control) {
  ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

INT_PTR CDialog::DoModal() {
  // A second DoModal on an object that already has a window returns -1.
  if (hwnd_) return -1;
  // The owner is lifted to its root window, so a whole top-level window is disabled rather than
  // only a child of it.
  HWND owner = parent_ ? parent_->GetSafeHwnd() : ::GetActiveWindow();
  if (owner) owner = ::GetAncestor(owner, GA_ROOT);
  // modal_ is set before creation because WM_INITDIALOG may already call EndDialog, which must
  // then take the modal path (flag only) instead of destroying the window.
  modal_ = true;
  ending_ = false;
  result_ = -1;
  // The dialog is created modeless so that the loop below is this code's own, and
  // PreTranslateQueued sees every message.
  HWND hwnd = ::CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(templateId_), owner, &CDialog::DialogProc,
                                   reinterpret_cast<LPARAM>(this));
  if (!hwnd) {
    modal_ = false;
    return -1;
  }
  // Only an owner that was enabled before is enabled again afterwards. A nested modal therefore
  // does not re-enable an owner that an outer modal disabled.
  const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
  if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
  // The window is shown here when its template lacks WS_VISIBLE. Showing is skipped if EndDialog
  // already ran during WM_INITDIALOG.
  if (!ending_ && hwnd_ && !::IsWindowVisible(hwnd_)) ::ShowWindow(hwnd_, SW_SHOWNORMAL);

  MSG msg;
  // The loop stops when EndDialog sets ending_, or when WM_NCDESTROY clears hwnd_ because the
  // window was destroyed some other way.
  while (!ending_ && hwnd_) {
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT. The quit is posted again with the same code, and the
    // dialog's result becomes -1.
    if (r == 0) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));  // the loops outside end too
      result_ = -1;
      break;
    }
    if (r == -1) break;
    if (!PreTranslateQueued(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
  if (hwnd_) {
    if (owner && ::GetActiveWindow() == hwnd_) ::SetActiveWindow(owner);
    ::DestroyWindow(hwnd_);
  }
  modal_ = false;
  // This is the value EndDialog stored, or the -1 set at the start.
  return result_;
}

// Returns whether the window was made. A null parent keeps the one given to the constructor.
bool CDialog::Create(CWnd* parent) {
  if (hwnd_) return false;
  if (parent) parent_ = parent;
  modal_ = false;
  HWND owner = parent_ ? parent_->GetSafeHwnd() : nullptr;
  return ::CreateDialogParamW(ResourceModule(), MAKEINTRESOURCEW(templateId_), owner, &CDialog::DialogProc,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

// A modal dialog is only hidden and flagged here; DoModal destroys it after its loop. The window
// therefore outlives the handler that called EndDialog. The posted WM_NULL wakes a GetMessage that
// has no other message waiting.
void CDialog::EndDialog(INT_PTR result) {
  result_ = result;
  if (modal_) {
    ending_ = true;
    if (hwnd_) ::ShowWindow(hwnd_, SW_HIDE);
    ::PostMessageW(hwnd_, WM_NULL, 0, 0);  // wakes the loop
  } else if (hwnd_) {
    ::DestroyWindow(hwnd_);
  }
}

// Returns false when there is no window.
bool CDialog::DestroyWindow() { return hwnd_ && ::DestroyWindow(hwnd_) != FALSE; }

// Only messages for the dialog or one of its descendants go to IsDialogMessageW, which handles
// Tab, arrow keys, Enter and Escape. A true result means the message was consumed.
bool CDialog::PreTranslateMessage(MSG* msg) {
  if (!hwnd_ || !msg->hwnd) return false;
  if (msg->hwnd != hwnd_ && !::IsChild(hwnd_, msg->hwnd)) return false;
  return ::IsDialogMessageW(hwnd_, msg) != FALSE;
}

// The control is bound only once. Later UpdateData calls find it already bound and skip it,
// whichever direction they run.
void DDX_Control(CDataExchange& dx, int id, CWnd& control) {
  if (control.GetSafeHwnd()) return;
  control.SubclassDlgItem(id, dx.dialog);
}

// A missing control leaves the value unchanged in both directions.
void DDX_Text(CDataExchange& dx, int id, std::u16string& value) {
  HWND h = dx.dialog.GetDlgItem(id);
  if (!h) return;
  if (dx.saveAndValidate)
    value = WindowText(h);
  else
    ::SetWindowTextW(h, W(value));
}

// Saving stores the raw BM_GETCHECK state. Loading maps 1 to checked, 2 to indeterminate and
// anything else to unchecked, so a value of 5 shows as unchecked.
void DDX_Check(CDataExchange& dx, int id, int& value) {
  HWND h = dx.dialog.GetDlgItem(id);
  if (!h) return;
  if (dx.saveAndValidate)
    value = static_cast<int>(::SendMessageW(h, BM_GETCHECK, 0, 0));
  else
    ::SendMessageW(h, BM_SETCHECK, value == 1 ? BST_CHECKED : value == 2 ? BST_INDETERMINATE : BST_UNCHECKED, 0);
}

// With no selection, CB_GETCURSEL yields CB_ERR (-1); loading -1 clears the selection.
void DDX_CBIndex(CDataExchange& dx, int id, int& index) {
  HWND h = dx.dialog.GetDlgItem(id);
  if (!h) return;
  if (dx.saveAndValidate)
    index = static_cast<int>(::SendMessageW(h, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Copies the system dialog class, including its window procedure, under a new name and the
// executable's module. A template that names this class then behaves like an ordinary dialog. An
// existing registration counts as success, so repeated calls do no harm.
bool RegisterDialogClass(const wchar_t* className, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A null instance tells GetClassInfoExW to read a system class.
  if (!::GetClassInfoExW(nullptr, L"#32770", &wc)) return false;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  if (icon) {
    wc.hIcon = icon;
    wc.hIconSm = icon;
  }
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace vlm::ui
