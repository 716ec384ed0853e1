#pragma once
// The window layer that stands in for MFC: a C++ object bound to a window, one dispatch point for
// its messages (OnMessage), subclassing of existing windows (dialog controls) onto our classes,
// reflection of owner-draw and colour messages from the parent to the control object, and
// pre-translation of queued messages. Windows only.
#include <windows.h>

#include <functional>
#include <string>

namespace vlm::ui {

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return hwnd_; }
  // The object bound to a window, or null.
  static CWnd* FromHandle(HWND hwnd);

  // Binds an existing window to this object (its messages then reach OnMessage). False when the
  // window is null, or this object or the window is already bound.
  bool SubclassWindow(HWND hwnd);
  bool SubclassDlgItem(int id, const CWnd& parent);
  HWND UnsubclassWindow();

  // Offered every queued message for this window or a child before it is dispatched; true
  // swallows it.
  virtual bool PreTranslateMessage(MSG* msg) { return false; }

  // Owner-draw and colour messages that the parent hands on to the control they concern.
  virtual bool OnReflectedMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) { return false; }

  int GetDlgCtrlID() const { return ::GetDlgCtrlID(hwnd_); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(hwnd_, id); }
  HWND GetParentHwnd() const { return ::GetParent(hwnd_); }
  RECT GetClientRect() const;
  RECT GetRectInParent() const;  // window rectangle in the parent's client coordinates
  void MoveWindow(const RECT& r, bool repaint = true);
  void Invalidate(bool erase = true);
  void UpdateWindow() { ::UpdateWindow(hwnd_); }
  bool ShowWindow(int cmd) { return ::ShowWindow(hwnd_, cmd) != FALSE; }
  bool IsWindowVisible() const { return ::IsWindowVisible(hwnd_) != FALSE; }
  bool IsWindowEnabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }
  void EnableWindow(bool enable) { ::EnableWindow(hwnd_, enable ? TRUE : FALSE); }
  bool IsIconic() const { return ::IsIconic(hwnd_) != FALSE; }
  void SetWindowText(const std::u16string& text);
  std::u16string GetWindowText() const;
  UINT_PTR SetTimer(UINT_PTR id, UINT ms) { return ::SetTimer(hwnd_, id, ms, nullptr); }
  bool KillTimer(UINT_PTR id) { return ::KillTimer(hwnd_, id) != FALSE; }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(hwnd_, WM_GETFONT, 0, 0)); }
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(hwnd_, msg, wp, lp); }
  bool PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::PostMessageW(hwnd_, msg, wp, lp) != FALSE;
  }

 protected:
  // The one dispatch point: every message of the window arrives here. Return true with `result`
  // set when handled; false runs the default handling (the previous window procedure).
  virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) { return false; }
  // The previous window procedure for the message being dispatched (subclassed windows).
  LRESULT Default();
  // After the window is gone (WM_NCDESTROY); the object is unbound by then.
  virtual void OnWindowGone() {}

  void Bind(HWND hwnd);
  void Unbind();

  HWND hwnd_ = nullptr;

 private:
  struct Current {
    UINT msg = 0;
    WPARAM wp = 0;
    LPARAM lp = 0;
  };
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  Current current_;
  bool subclassed_ = false;
  friend class CDialog;
};

// Hands WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM and WM_CTLCOLOR* that a parent received to the
// object bound to the control concerned. True with `result` when that object handled it.
bool ReflectToChild(HWND parent, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// Offers a queued message to PreTranslateMessage of the objects bound to its window and the
// window's parents up to the top-level window; messages without a window go to the thread
// message handler. True when one of them took it.
bool PreTranslateQueued(MSG& msg);

// Thread messages (posted with PostThreadMessage) seen by the window layer's message loops.
void SetThreadMessageHandler(std::function<bool(MSG&)> handler);

// Runs the message loop of a modeless-only program until WM_QUIT; returns its exit code.
int RunMessageLoop();

}  // namespace vlm::ui
