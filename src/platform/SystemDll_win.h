#pragma once
// Optional system libraries (Direct3D 9, DirectSound, DirectInput 8, XInput) are loaded when
// first needed, by full path from the system folder (never from the program's own folder), and
// kept for the process. Null when the library or the entry point is not there: the caller then
// behaves as when the call itself fails.
#include <windows.h>

#include <string>

namespace vlm::win {

template <typename F>
F SystemDllEntry(const wchar_t* dll, const char* name) {
  wchar_t dir[MAX_PATH];
  const UINT n = ::GetSystemDirectoryW(dir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  std::wstring path(dir, n);
  path += L'\\';
  path += dll;
  HMODULE module = ::LoadLibraryW(path.c_str());
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

}  // namespace vlm::win
