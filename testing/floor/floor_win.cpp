// vlmfloor: the least a launcher has to do before its window is up. It sends the start-up's
// requests to the game service exactly as the launcher does (the maintenance check, a POST with
// the hash of "player.ini" or a GET without it; then the special information and its banner in
// one session) and shows an empty dialog of class "VLMFloor.Window". It draws nothing else, loads
// no configuration and starts neither COM nor GDI+. WM_CLOSE ends it. The exit code is 0 when
// the service answered both requests, 1 when the maintenance check failed, 2 when the special
// information or its banner could not be had (the window is shown in every case).
//
// Two variants are built from this file and differ in nothing else: vlmfloor-concurrent.exe
// sends both requests at once (the true floor of a launcher that overlaps them), and
// vlmfloor-bare.exe sends none (the time to an empty dialog, against the launcher's splash).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "net/ServerState.h"

namespace {

constexpr wchar_t kClassName[] = L"VLMFloor.Window";

INT_PTR CALLBACK FloorProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDOK) {
        ::DestroyWindow(hwnd);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      ::DestroyWindow(hwnd);
      return TRUE;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return TRUE;
    default:
      return FALSE;
  }
}

// A dialog class of our own built on the system dialog class, as the launcher registers its
// main window class, so the window can be found by class name.
bool RegisterFloorClass(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!::GetClassInfoExW(nullptr, L"#32770", &wc)) return false;
  wc.lpszClassName = kClassName;
  wc.hInstance = instance;
  return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// An in-memory template: DLGTEMPLATE, then menu, class and title as zero-terminated wide strings,
// with no controls. 533 x 400 dialog units is about 800 x 600 pixels at 96 DPI.
std::vector<WORD> EmptyDialogTemplate() {
  std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
  DLGTEMPLATE head{};
  head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER | DS_SETFONT;
  head.cdit = 0;
  head.cx = 533;
  head.cy = 400;
  std::memcpy(t.data(), &head, sizeof head);
  auto append = [&t](const wchar_t* s) {
    for (; *s; ++s) t.push_back(static_cast<WORD>(*s));
    t.push_back(0);
  };
  t.push_back(0);  // no menu
  append(kClassName);
  append(L"VLM floor");
  t.push_back(9);  // DS_SETFONT: point size, then the face name
  append(L"MS UI Gothic");
  return t;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int result = 0;
#if defined(VLM_FLOOR_BARE)
  // vlmfloor-bare.exe: no requests at all, only the empty dialog.
#elif defined(VLM_FLOOR_CONCURRENT)
  // vlmfloor-concurrent.exe: the same requests through the same code, both sent at once; the
  // special information counts only when the check answered, as start-up uses it.
  vlm::ServerStateChecker checker;
  vlm::SpecialInformation info;
  checker.Start(vlm::ReadIdHash("player.ini"));
  info.Start();
  if (!checker.Finish()) {
    result = 1;
  } else if (!info.Finish()) {
    result = 2;
  }
#else
  // The start-up's service requests, in its order and through its code.
  vlm::ServerStateChecker checker;
  if (!checker.Check(vlm::ReadIdHash("player.ini"))) {
    result = 1;
  } else {
    vlm::SpecialInformation info;
    if (!info.Fetch()) result = 2;
  }
#endif

  if (!RegisterFloorClass(instance)) return 3;
  const std::vector<WORD> tmpl = EmptyDialogTemplate();
  HWND dialog = ::CreateDialogIndirectParamW(instance, reinterpret_cast<const DLGTEMPLATE*>(tmpl.data()), nullptr,
                                             &FloorProc, 0);
  if (!dialog) return 4;
  ::ShowWindow(dialog, SW_SHOW);
  ::UpdateWindow(dialog);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(dialog, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return result;
}
