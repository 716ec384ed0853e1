/*
 * Binds C++ objects to windows. A window property maps a handle to its object, and comctl32
 * subclassing routes the window's messages through SubclassProc into the virtual OnMessage,
 * falling back to the previous window procedure. ReflectToChild lets a parent pass owner-draw and
 * colour messages to the object bound to the control concerned. PreTranslateQueued offers each
 * queued message to the bound objects from its window up to the top-level window before dispatch;
 * both RunMessageLoop and CDialog::DoModal rely on it. Messages without a window go to one handler
 * kept in a plain static.
 */
#include "ui/framework/Wnd_win.h"

#include <commctrl.h>

#include "ui/framework/WinText_win.h"

namespace vlm::ui {

namespace {
// Name of the window property that holds the object pointer. Bind, Unbind and FromHandle all go
// through it, so dialogs, which are not subclassed, can be found as well.
constexpr wchar_t kObjectProp[] = L"VLM.UiObject";
// A single fixed id, so SetWindowSubclass with the same procedure replaces an existing entry
// rather than stacking a second one.
constexpr UINT_PTR kSubclassId = 0x564C4D;  // one subclass of ours per window
// A plain static, not a per-thread one, so SetThreadMessageHandler sets one handler for the whole
// process.
std::function<bool(MSG&)>& ThreadHandler() {
  static std::function<bool(MSG&)> handler;
  return handler;
}
}  // namespace

// Removes the subclass so that later messages for the window no longer reach a destroyed object.
CWnd::~CWnd() {
  if (hwnd_) UnsubclassWindow();
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  return static_cast<CWnd*>(::GetPropW(hwnd, kObjectProp));
}

void CWnd::Bind(HWND hwnd) {
  hwnd_ = hwnd;
  ::SetPropW(hwnd, kObjectProp, this);
}

// The property is removed only if it still points to this object, so it does not cut off another
// object bound to the same handle.
void CWnd::Unbind() {
  if (hwnd_ && ::GetPropW(hwnd_, kObjectProp) == this) ::RemovePropW(hwnd_, kObjectProp);
  hwnd_ = nullptr;
}

bool CWnd::SubclassWindow(HWND hwnd) {
  // The check refuses a window that any object already owns, including a dialog bound by
  // DialogProc.
  if (!hwnd || hwnd_ || FromHandle(hwnd)) return false;
  if (!::SetWindowSubclass(hwnd, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  subclassed_ = true;
  Bind(hwnd);
  return true;
}

bool CWnd::SubclassDlgItem(int id, const CWnd& parent) {
  // GetDlgItem returns null for an unknown id, which SubclassWindow rejects.
  return SubclassWindow(::GetDlgItem(parent.GetSafeHwnd(), id));
}

// Returns the handle that was bound, or null when nothing was.
HWND CWnd::UnsubclassWindow() {
  HWND h = hwnd_;
  if (!h) return nullptr;
  if (subclassed_) ::RemoveWindowSubclass(h, &CWnd::SubclassProc, kSubclassId);
  subclassed_ = false;
  Unbind();
  return h;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<CWnd*>(ref);
  try {
    // WM_NCDESTROY is passed on first so the control's own cleanup runs while the subclass is
    // still in place. The object is then unbound before OnWindowGone runs.
    if (msg == WM_NCDESTROY) {
      const LRESULT r = ::DefSubclassProc(hwnd, msg, wp, lp);
      self->UnsubclassWindow();
      self->OnWindowGone();
      return r;
    }
    const Current saved = self->current_;
    self->current_ = {msg, wp, lp};
    // The guard restores current_ even when OnMessage throws. A nested message sent to the same
    // window therefore leaves Default with the outer message's values.
    struct Restore {
      CWnd* w;
      Current c;
      ~Restore() { w->current_ = c; }
    } restore{self, saved};
    LRESULT result = 0;
    if (self->OnMessage(msg, wp, lp, result)) return result;
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  } catch (...) {
    // Nothing may unwind into the system; the control falls back to its default handling.
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  }
}

// Replays the message now being dispatched to the previous window procedure. It returns 0 for
// objects that are not subclassed, such as dialogs.
LRESULT CWnd::Default() {
  if (!hwnd_ || !subclassed_) return 0;
  return ::DefSubclassProc(hwnd_, current_.msg, current_.wp, current_.lp);
}

RECT CWnd::GetClientRect() const {
  RECT r{};
  ::GetClientRect(hwnd_, &r);
  return r;
}

RECT CWnd::GetRectInParent() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  HWND parent = ::GetParent(hwnd_);
  // Only child windows are mapped into the parent's client coordinates; other windows keep screen
  // coordinates.
  if (parent && (::GetWindowLongW(hwnd_, GWL_STYLE) & WS_CHILD))
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CWnd::MoveWindow(const RECT& r, bool repaint) {
  ::MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint ? TRUE : FALSE);
}

void CWnd::Invalidate(bool erase) { ::InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE); }

void CWnd::SetWindowText(const std::u16string& text) { ::SetWindowTextW(hwnd_, W(text)); }

std::u16string CWnd::GetWindowText() const { return WindowText(hwnd_); }

bool ReflectToChild(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  HWND child = nullptr;
  switch (msg) {
    case WM_DRAWITEM:
      // wParam 0 marks a menu item, which no control object handles.
      if (wp == 0) return false;  // menus
      child = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem;
      break;
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (mis->CtlType == ODT_MENU) return false;
      // WM_MEASUREITEM carries only the control id, so the control is looked up in the parent by
      // that id.
      child = ::GetDlgItem(parent, static_cast<int>(mis->CtlID));
      break;
    }
    case WM_DELETEITEM:
      child = reinterpret_cast<DELETEITEMSTRUCT*>(lp)->hwndItem;
      break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      child = reinterpret_cast<HWND>(lp);
      break;
    default:
      return false;
  }
  CWnd* obj = CWnd::FromHandle(child);
  // False when the control has no bound object, so the parent does its default handling.
  return obj && obj->OnReflectedMessage(msg, wp, lp, result);
}

bool PreTranslateQueued(MSG& msg) {
  if (!msg.hwnd) {
    auto& handler = ThreadHandler();
    return handler && handler(msg);
  }
  // The walk goes from the message's own window upwards, for example a focused child control and
  // then the dialog. It stops after the first window without WS_CHILD, so owners of a popup are
  // not asked.
  for (HWND w = msg.hwnd; w; w = ::GetParent(w)) {
    if (CWnd* obj = CWnd::FromHandle(w); obj && obj->PreTranslateMessage(&msg)) return true;
    if (!(::GetWindowLongW(w, GWL_STYLE) & WS_CHILD)) break;
  }
  return false;
}

void SetThreadMessageHandler(std::function<bool(MSG&)> handler) { ThreadHandler() = std::move(handler); }

// Returns WM_QUIT's exit code, or -1 when GetMessage fails.
int RunMessageLoop() {
  MSG msg;
  for (;;) {
    const BOOL r = ::GetMessageW(&msg, nullptr, 0, 0);
    if (r == 0) return static_cast<int>(msg.wParam);
    if (r == -1) return -1;
    if (!PreTranslateQueued(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

}  // namespace vlm::ui
