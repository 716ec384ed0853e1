/*
 * Each wrapper sends its call to the bound control as a window message and passes the result back,
 * cast to int where an int is returned. CButton and CListBox turn reflected WM_DRAWITEM and
 * WM_MEASUREITEM into calls of virtual DrawItem and MeasureItem, which do nothing until
 * overridden, and report the message handled with TRUE.
 */
#pragma once
// Thin wrappers of the standard controls, bound to dialog controls by subclassing. Owner-drawn
// ones get DrawItem/MeasureItem through the parent's reflection. Windows only.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/framework/Wnd_win.h"

namespace vlm::ui {

class CButton : public CWnd {
 public:
  // Any reflected message other than WM_DRAWITEM is left unhandled (false).
  bool OnReflectedMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg != WM_DRAWITEM) return false;
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    result = TRUE;
    return true;
  }
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int state) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(state)); }

 protected:
  virtual void DrawItem(DRAWITEMSTRUCT* dis) {}
};

class CStatic : public CWnd {};

class CEdit : public CWnd {
 public:
  void SetMargins(int left, int right) {
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(left, right));
  }
};

class CListBox : public CWnd {
 public:
  bool OnReflectedMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
    if (msg == WM_DRAWITEM) {
      DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
      result = TRUE;
      return true;
    }
    if (msg == WM_MEASUREITEM) {
      MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
      result = TRUE;
      return true;
    }
    return false;
  }
  // The list box's own codes come back unchanged: GetCurSel gives LB_ERR (-1) when no row is
  // selected, and GetItemData gives LB_ERR for an index out of range, which callers compare
  // against.
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
  LPARAM GetItemData(int index) const { return SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)); }

 protected:
  virtual void DrawItem(DRAWITEMSTRUCT* dis) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT* mis) {}
};

class CComboBox : public CWnd {
 public:
  int AddString(const std::u16string& text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
  }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  void SetCurSel(int index) { SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)); }
};

class CProgressCtrl : public CWnd {
 public:
  // PBM_SETRANGE32 takes full 32-bit limits in wParam and lParam, not a pair packed into 16 bits
  // each.
  void SetRange(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  void GetRange(int& lower, int& upper) const {
    // Starts at 0..100 so that a failed message still leaves a range. With TRUE the message
    // returns the low limit, and both limits are written into r.
    PBRANGE r{0, 100};
    SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
    lower = r.iLow;
    upper = r.iHigh;
  }
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

// The tool tip control of a dialog: tools are child windows identified by their handle.
class CToolTipCtrl : public CWnd {
 public:
  bool Create(const CWnd& owner);
  void Activate(bool on) { SendMessage(TTM_ACTIVATE, on ? TRUE : FALSE); }
  void SetMaxTipWidth(int width) { SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
  // The delay goes in the low word only, so a value above 65535 ms is cut to 16 bits.
  void SetAutoPopDelay(int ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(ms, 0)); }
  bool AddTool(HWND tool, const std::u16string& text);
  // Hands the mouse messages of the owner's windows to the tool tip (from PreTranslateMessage).
  void RelayEvent(MSG* msg);

 private:
  // The window the tools are registered under, set by Create and used by AddTool.
  HWND owner_ = nullptr;
};

}  // namespace vlm::ui
