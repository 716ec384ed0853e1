#pragma once
// UTF-16 strings of the portable core handed to and taken from the W functions (wchar_t is
// 16 bits with MinGW and MSVC).
#include <windows.h>

#include <string>

namespace vlm::ui {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline const wchar_t* W(const char16_t* s) { return reinterpret_cast<const wchar_t*>(s); }
inline std::u16string U16(const wchar_t* s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string();
}
inline std::u16string U16(const wchar_t* s, size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

// The text of a window (WM_GETTEXT), whatever its length.
inline std::u16string WindowText(HWND hwnd) {
  const int n = ::GetWindowTextLengthW(hwnd);
  if (n <= 0) return {};
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, buf.data(), n + 1);
  return U16(buf.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

}  // namespace vlm::ui
