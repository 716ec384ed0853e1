/*
 * Creates the tool tip window and subclasses it, registers child windows as tools by their handle,
 * and forwards mouse messages to it. AddTool and RelayEvent do nothing until Create has bound a
 * window.
 */
#include "ui/framework/Controls_win.h"

#include "ui/framework/WinText_win.h"

namespace vlm::ui {

bool CToolTipCtrl::Create(const CWnd& owner) {
  // A second Create on a bound control fails instead of replacing its window.
  if (hwnd_) return false;
  owner_ = owner.GetSafeHwnd();
  HWND tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner_, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
  return tip && SubclassWindow(tip);
}

bool CToolTipCtrl::AddTool(HWND tool, const std::u16string& text) {
  if (!hwnd_ || !tool) return false;
  TOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;  // mouse messages come through RelayEvent
  // Tools are registered under the owner window, with the tool's own handle as id, as TTF_IDISHWND
  // requires.
  ti.hwnd = owner_;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  std::u16string copy = text;  // the control copies the text during the call
  ti.lpszText = reinterpret_cast<wchar_t*>(copy.data());
  return SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != FALSE;
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
  if (!hwnd_) return;
  switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
      break;
    default:
      break;
  }
}

}  // namespace vlm::ui
