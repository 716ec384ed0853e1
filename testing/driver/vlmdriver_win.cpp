// vlmdriver: what the Wine tests use to act and look inside the prefix as a user or a peer
// program would: make startup tokens, hold the launcher's mutexes, stand in for a running
// launcher window, list windows and controls with their texts, read and answer message boxes,
// click controls and send messages. Output is UTF-8, one record a line.
//
//   vlmdriver token [--age MS]
//   vlmdriver hold [--window] [--seconds N] NAME...   (NAME: startlock, launcher, slot1..slot4 or a literal name)
//   vlmdriver windows
//   vlmdriver controls HWND
//   vlmdriver wait-window CLASS [TITLE] [--timeout S]
//   vlmdriver box [--timeout S] [--pid PID] [--no-press]  (prints caption and text of a message box, presses OK)
//   vlmdriver no-box SECONDS [--pid PID]             (exit 0 when no message box appears in that time)
//   vlmdriver click HWND ID
//   vlmdriver send HWND MSG WPARAM LPARAM
//   vlmdriver launch-and-wait CLASS [--timeout S] [--settle S] [--close] EXE [ARGS...]
//       starts EXE and waits for its visible top-level window of CLASS; prints shown_ms (from just
//       before the process is created, high-resolution), pid and hwnd. --settle S prints the
//       working set at that moment (ws_shown), waits S more seconds and prints it again (ws,
//       peak_ws; bytes); --close then sends WM_CLOSE and
//       waits for the end (exit CODE, or killed when it did not end within the timeout).
//   vlmdriver memory PID|CLASS                       (ws and peak_ws of a process, in bytes)
#include <windows.h>
#include <mmsystem.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "app/InstanceControl.h"
#include "app/StartupToken.h"
#include "base/Utf.h"
#include "platform/Handles_win.h"

namespace {
using vlm::win::U16;
using vlm::win::W;

void PrintLine(const std::u16string& line) {
  std::string utf8 = vlm::Utf16ToUtf8(line);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::u16string Hex(HWND h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(h)));
  return vlm::AsciiToU16(buf);
}

bool IsComboBox(HWND h) {
  wchar_t cls[64] = {};
  ::GetClassNameW(h, cls, 64);
  return ::lstrcmpiW(cls, L"ComboBox") == 0;
}

HWND ParseHwnd(const std::wstring& s) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoul(s.c_str(), nullptr, 0))); }

std::u16string TextOf(HWND h) {
  wchar_t buf[4096] = {};
  ::SendMessageTimeoutW(h, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, nullptr);
  return U16(buf);
}
std::u16string ClassOf(HWND h) {
  wchar_t buf[256] = {};
  ::GetClassNameW(h, buf, 256);
  return U16(buf);
}

std::u16string Escape(const std::u16string& t) {
  std::u16string out;
  for (char16_t c : t) {
    if (c == u'\n') out += u"\\n";
    else if (c == u'\r') continue;
    else if (c == u'\t') out += u"\\t";
    else out.push_back(c);
  }
  return out;
}

std::u16string MutexName(const std::wstring& n) {
  if (n == L"startlock") return vlm::kStartLockName;
  if (n == L"launcher") return vlm::kLauncherMutexName;
  if (n.size() == 5 && n.compare(0, 4, L"slot") == 0 && n[4] >= L'1' && n[4] <= L'4') return vlm::kInstanceSlotNames[n[4] - L'1'];
  return U16(n.c_str());
}

LRESULT CALLBACK StandInProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!(pos->flags & SWP_NOZORDER) && pos->hwndInsertAfter == HWND_TOPMOST) PrintLine(u"raised");
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

int Hold(const std::vector<std::wstring>& args) {
  bool window = false;
  DWORD seconds = 30;
  std::vector<std::unique_ptr<vlm::NamedMutex>> held;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--window") {
      window = true;
    } else if (args[i] == L"--seconds" && i + 1 < args.size()) {
      seconds = static_cast<DWORD>(std::wcstoul(args[++i].c_str(), nullptr, 10));
    } else {
      auto m = vlm::AcquireNamedMutex(MutexName(args[i]), vlm::MutexRetry::Once);
      if (!m) {
        PrintLine(u"busy " + U16(args[i].c_str()));
        return 1;
      }
      held.push_back(std::move(m));
    }
  }
  if (window) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &StandInProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VLMLauncher.MainWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassExW(&wc);
    HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"VLM stand-in launcher", WS_OVERLAPPEDWINDOW, 50, 50, 320,
                                  200, nullptr, nullptr, wc.hInstance, nullptr);
    ::ShowWindow(hwnd, SW_SHOWNORMAL);
  }
  PrintLine(u"ready");
  const DWORD end = ::GetTickCount() + seconds * 1000;
  while (::GetTickCount() < end) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  for (auto& m : held) vlm::ReleaseAndClose(m);
  return 0;
}

BOOL CALLBACK ListTop(HWND h, LPARAM) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  char buf[64];
  std::snprintf(buf, sizeof buf, "\t%lu\t%d\t", static_cast<unsigned long>(pid), ::IsWindowVisible(h) ? 1 : 0);
  PrintLine(Hex(h) + u"\t" + ClassOf(h) + vlm::AsciiToU16(buf) + Escape(TextOf(h)));
  return TRUE;
}

BOOL CALLBACK ListChild(HWND h, LPARAM) {
  RECT r{};
  ::GetWindowRect(h, &r);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%d\t", ::GetDlgCtrlID(h));
  char rect[96];
  std::snprintf(rect, sizeof rect, "\t%ld,%ld,%ld,%ld\t%d\t", r.left, r.top, r.right, r.bottom, ::IsWindowVisible(h) ? 1 : 0);
  PrintLine(Hex(h) + u"\t" + vlm::AsciiToU16(buf) + ClassOf(h) + vlm::AsciiToU16(rect) + Escape(TextOf(h)));
  return TRUE;
}

struct BoxSearch {
  DWORD pid;
  HWND found;
};
BOOL CALLBACK FindBox(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<BoxSearch*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if ((s->pid == 0 || pid == s->pid) && ClassOf(h) == u"#32770" && ::IsWindowVisible(h) &&
      ::GetDlgItem(h, 0xFFFF) != nullptr && (::GetDlgItem(h, IDOK) || ::GetDlgItem(h, IDCANCEL))) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForBox(DWORD pid, double seconds) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(seconds * 1000);
  do {
    BoxSearch s{pid, nullptr};
    ::EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&s));
    if (s.found) return s.found;
    ::Sleep(50);
  } while (::GetTickCount() < end);
  return nullptr;
}

int Box(const std::vector<std::wstring>& args, bool expectNone) {
  double timeout = 10;
  DWORD pid = 0;
  bool press = true;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--no-press") press = false;
    else if (args[i] == L"--timeout" && i + 1 < args.size()) timeout = std::wcstod(args[++i].c_str(), nullptr);
    else if (args[i] == L"--pid" && i + 1 < args.size()) pid = static_cast<DWORD>(std::wcstoul(args[++i].c_str(), nullptr, 10));
    else timeout = std::wcstod(args[i].c_str(), nullptr);
  }
  HWND box = WaitForBox(pid, timeout);
  if (expectNone) {
    if (box) PrintLine(u"box\t" + Escape(TextOf(box)) + u"\t" + Escape(TextOf(::GetDlgItem(box, 0xFFFF))));
    return box ? 1 : 0;
  }
  if (!box) {
    PrintLine(u"no box");
    return 1;
  }
  ::Sleep(200);  // let the box finish painting before it is read
  DWORD ownerPid = 0;
  ::GetWindowThreadProcessId(box, &ownerPid);
  PrintLine(u"caption\t" + Escape(TextOf(box)));
  PrintLine(u"text\t" + Escape(TextOf(::GetDlgItem(box, 0xFFFF))));
  HWND owner = ::GetWindow(box, GW_OWNER);
  PrintLine(u"owner\t" + (owner ? ClassOf(owner) : std::u16string(u"none")));
  HWND ok = ::GetDlgItem(box, IDOK);
  if (!ok) ok = ::GetDlgItem(box, IDCANCEL);
  if (ok && press) ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(ok), BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  return 0;
}

int WaitWindow(const std::vector<std::wstring>& args) {
  std::wstring cls, title;
  double timeout = 10;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == L"--timeout" && i + 1 < args.size()) timeout = std::wcstod(args[++i].c_str(), nullptr);
    else if (cls.empty()) cls = args[i];
    else title = args[i];
  }
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(timeout * 1000);
  do {
    HWND h = ::FindWindowW(cls.empty() ? nullptr : cls.c_str(), title.empty() ? nullptr : title.c_str());
    if (h) {
      PrintLine(Hex(h));
      return 0;
    }
    ::Sleep(50);
  } while (::GetTickCount() < end);
  PrintLine(u"no window");
  return 1;
}

// The working set of a process, now and at its peak, from its memory counters.
bool PrintMemory(HANDLE process) {
  PROCESS_MEMORY_COUNTERS pmc{};
  pmc.cb = sizeof pmc;
  if (!::GetProcessMemoryInfo(process, &pmc, sizeof pmc)) {
    PrintLine(u"no memory counters");
    return false;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "ws\t%lu", static_cast<unsigned long>(pmc.WorkingSetSize));
  PrintLine(vlm::AsciiToU16(buf));
  std::snprintf(buf, sizeof buf, "peak_ws\t%lu", static_cast<unsigned long>(pmc.PeakWorkingSetSize));
  PrintLine(vlm::AsciiToU16(buf));
  return true;
}

int Memory(const std::vector<std::wstring>& args) {
  if (args.size() != 1) return 2;
  DWORD pid = 0;
  wchar_t* end = nullptr;
  const unsigned long n = std::wcstoul(args[0].c_str(), &end, 0);
  if (end && *end == 0 && !args[0].empty()) {
    pid = static_cast<DWORD>(n);
  } else if (HWND h = ::FindWindowW(args[0].c_str(), nullptr)) {
    ::GetWindowThreadProcessId(h, &pid);
  }
  if (pid == 0) {
    PrintLine(u"no process");
    return 1;
  }
  vlm::win::UniqueKernelHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) {
    PrintLine(u"no process");
    return 1;
  }
  return PrintMemory(process.get()) ? 0 : 1;
}

struct OwnedWindowSearch {
  const wchar_t* cls;
  DWORD pid;
  HWND found;
};
BOOL CALLBACK FindOwnedWindow(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<OwnedWindowSearch*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (pid != s->pid || !::IsWindowVisible(h)) return TRUE;
  wchar_t cls[256] = {};
  ::GetClassNameW(h, cls, 256);
  if (std::wcscmp(cls, s->cls) != 0) return TRUE;
  s->found = h;
  return FALSE;
}

std::wstring QuoteArg(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out.push_back(c);
  }
  out.append(slashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

int LaunchAndWait(const std::vector<std::wstring>& args) {
  std::wstring cls;
  double timeout = 60, settle = -1;
  bool close = false;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == L"--timeout" && i + 1 < args.size()) timeout = std::wcstod(args[++i].c_str(), nullptr);
    else if (args[i] == L"--settle" && i + 1 < args.size()) settle = std::wcstod(args[++i].c_str(), nullptr);
    else if (args[i] == L"--close") close = true;
    else if (cls.empty()) cls = args[i];
    else break;
  }
  if (cls.empty() || i >= args.size()) return 2;
  std::wstring commandLine;
  for (size_t k = i; k < args.size(); ++k) commandLine += (k == i ? L"" : L" ") + QuoteArg(args[k]);

  LARGE_INTEGER frequency, started, now;
  ::QueryPerformanceFrequency(&frequency);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ::QueryPerformanceCounter(&started);
  if (!::CreateProcessW(args[i].c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    PrintLine(u"cannot start");
    return 1;
  }
  vlm::win::UniqueKernelHandle process(pi.hProcess);
  vlm::win::UniqueKernelHandle thread(pi.hThread);
  const auto elapsedMs = [&] {
    ::QueryPerformanceCounter(&now);
    return double(now.QuadPart - started.QuadPart) * 1000.0 / double(frequency.QuadPart);
  };
  char buf[96];
  HWND shown = nullptr;
  for (;;) {
    OwnedWindowSearch s{cls.c_str(), pi.dwProcessId, nullptr};
    ::EnumWindows(&FindOwnedWindow, reinterpret_cast<LPARAM>(&s));
    if (s.found) {
      shown = s.found;
      break;
    }
    const double ms = elapsedMs();
    if (::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
      DWORD code = 0;
      ::GetExitCodeProcess(process.get(), &code);
      std::snprintf(buf, sizeof buf, "ended\t%lu", static_cast<unsigned long>(code));
      PrintLine(vlm::AsciiToU16(buf));
      return 1;
    }
    if (ms > timeout * 1000) {
      PrintLine(u"no window");
      return 1;
    }
    ::Sleep(1);
  }
  std::snprintf(buf, sizeof buf, "shown_ms\t%.1f", elapsedMs());
  PrintLine(vlm::AsciiToU16(buf));
  std::snprintf(buf, sizeof buf, "pid\t%lu", static_cast<unsigned long>(pi.dwProcessId));
  PrintLine(vlm::AsciiToU16(buf));
  PrintLine(u"hwnd\t" + Hex(shown));
  if (settle >= 0) {
    PROCESS_MEMORY_COUNTERS atShow{};
    atShow.cb = sizeof atShow;
    if (::GetProcessMemoryInfo(process.get(), &atShow, sizeof atShow)) {
      std::snprintf(buf, sizeof buf, "ws_shown\t%lu", static_cast<unsigned long>(atShow.WorkingSetSize));
      PrintLine(vlm::AsciiToU16(buf));
    }
    ::Sleep(static_cast<DWORD>(settle * 1000));
    PrintMemory(process.get());
  }
  if (close) {
    ::PostMessageW(shown, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.get(), static_cast<DWORD>(timeout * 1000)) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.get(), 1);
      PrintLine(u"killed");
      return 1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    std::snprintf(buf, sizeof buf, "exit\t%lu", static_cast<unsigned long>(code));
    PrintLine(vlm::AsciiToU16(buf));
  }
  return 0;
}

}  // namespace

int Run(int argc, wchar_t** argv) {
  try {
    if (argc < 2) return 2;
    std::wstring cmd = argv[1];
    std::vector<std::wstring> args(argv + 2, argv + argc);
    if (cmd == L"token") {
      // --age MS: a token as it was made that many milliseconds ago
      DWORD age = 0;
      if (args.size() == 2 && args[0] == L"--age") age = static_cast<DWORD>(std::wcstoul(args[1].c_str(), nullptr, 10));
      std::printf("%s\n", vlm::MakeStartupToken(::timeGetTime() - age, ::GetTickCount()).c_str());
      return 0;
    }
    if (cmd == L"hold") return Hold(args);
    if (cmd == L"windows") {
      ::EnumWindows(&ListTop, 0);
      return 0;
    }
    if (cmd == L"controls" && args.size() == 1) {
      ::EnumChildWindows(ParseHwnd(args[0]), &ListChild, 0);
      return 0;
    }
    if (cmd == L"wait-window") return WaitWindow(args);
    if (cmd == L"launch-and-wait") return LaunchAndWait(args);
    if (cmd == L"memory") return Memory(args);
    if (cmd == L"box") return Box(args, false);
    if (cmd == L"no-box") return Box(args, true);
    if (cmd == L"click" && args.size() == 2) {
      HWND dlg = ParseHwnd(args[0]);
      const int id = static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 0));
      HWND ctl = ::GetDlgItem(dlg, id);
      ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(ctl));
      return 0;
    }
    if (cmd == L"items" && args.size() == 2) {
      // A list or combo box's row count and selection (the player list draws its rows itself, so
      // it keeps no texts to read; a combo box's row texts follow).
      HWND list = ::GetDlgItem(ParseHwnd(args[0]), static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 0)));
      if (!list) return 1;
      const bool combo = IsComboBox(list);
      DWORD_PTR count = 0, sel = 0;
      ::SendMessageTimeoutW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
      ::SendMessageTimeoutW(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &sel);
      std::printf("count\t%d\nselected\t%d\n", static_cast<int>(static_cast<LRESULT>(count)),
                  static_cast<int>(static_cast<LRESULT>(sel)));
      for (DWORD_PTR i = 0; combo && i < count && i < 64; ++i) {
        wchar_t text[512] = {};
        DWORD_PTR len = 0;
        ::SendMessageTimeoutW(list, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &len);
        if (static_cast<LRESULT>(len) < 0 || len >= 512) continue;
        ::SendMessageTimeoutW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
        char num[24];
        std::snprintf(num, sizeof num, "%d\t", static_cast<int>(i));
        PrintLine(vlm::AsciiToU16(num) + Escape(U16(text)));
      }
      return 0;
    }
    if (cmd == L"select" && args.size() == 3) {
      // A click on a list or combo box row: the row is selected and the box notifies its parent.
      HWND dlg = ParseHwnd(args[0]);
      const int id = static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 0));
      HWND list = ::GetDlgItem(dlg, id);
      if (!list) return 1;
      const bool combo = IsComboBox(list);
      const WPARAM row = std::wcstoul(args[2].c_str(), nullptr, 0);
      ::SendMessageTimeoutW(list, combo ? CB_SETCURSEL : LB_SETCURSEL, row, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
      ::PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      return 0;
    }
    if (cmd == L"check" && args.size() == 3) {
      // A check box set or cleared as a click would leave it.
      HWND box = ::GetDlgItem(ParseHwnd(args[0]), static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 0)));
      if (!box) return 1;
      const WPARAM state = std::wcstoul(args[2].c_str(), nullptr, 0) ? BST_CHECKED : BST_UNCHECKED;
      ::SendMessageTimeoutW(box, BM_SETCHECK, state, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
      return 0;
    }
    if (cmd == L"answers" && args.size() == 1) {
      // Whether the window's thread answers a message within a second, and how fast: "answered"
      // with the milliseconds (exit 0), or "no answer" (exit 1).
      const DWORD start = ::GetTickCount();
      DWORD_PTR ignored = 0;
      const LRESULT ok = ::SendMessageTimeoutW(ParseHwnd(args[0]), WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s\t%lu", ok ? "answered" : "no answer",
                    static_cast<unsigned long>(::GetTickCount() - start));
      PrintLine(vlm::AsciiToU16(buf));
      return ok ? 0 : 1;
    }
    if (cmd == L"styles" && args.size() == 1) {
      // The window's and its controls' styles as they run: id (0: the window), style, extended
      // style, class, screen rectangle.
      HWND top = ParseHwnd(args[0]);
      auto print = [](HWND h, int id) {
        RECT r{};
        ::GetWindowRect(h, &r);
        char buf[96], rect[96];
        std::snprintf(buf, sizeof buf, "%d\t0x%08lx\t0x%08lx\t", id, static_cast<unsigned long>(::GetWindowLongW(h, GWL_STYLE)),
                      static_cast<unsigned long>(::GetWindowLongW(h, GWL_EXSTYLE)));
        std::snprintf(rect, sizeof rect, "\t%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
        PrintLine(vlm::AsciiToU16(buf) + ClassOf(h) + vlm::AsciiToU16(rect));
      };
      print(top, 0);
      for (HWND c = ::GetWindow(top, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) print(c, ::GetDlgCtrlID(c));
      return 0;
    }
    if (cmd == L"text-width" && args.size() == 3) {
      // The width of a control's text in the dialog font ("MS UI Gothic", bold) of the given cell
      // height, and the control's client width: what a coloured static of that height needs.
      HWND ctl = ::GetDlgItem(ParseHwnd(args[0]), static_cast<int>(std::wcstol(args[1].c_str(), nullptr, 0)));
      if (!ctl) return 1;
      LOGFONTW lf{};
      lf.lfHeight = static_cast<LONG>(std::wcstol(args[2].c_str(), nullptr, 0));
      lf.lfWeight = FW_BOLD;
      lf.lfCharSet = SHIFTJIS_CHARSET;
      ::lstrcpynW(lf.lfFaceName, L"MS UI Gothic", LF_FACESIZE);
      HFONT font = ::CreateFontIndirectW(&lf);
      HDC dc = ::GetDC(nullptr);
      HGDIOBJ old = ::SelectObject(dc, font);
      const std::u16string text = TextOf(ctl);
      SIZE size{};
      ::GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
      wchar_t face[LF_FACESIZE] = {};
      ::GetTextFaceW(dc, LF_FACESIZE, face);
      ::SelectObject(dc, old);
      ::ReleaseDC(nullptr, dc);
      ::DeleteObject(font);
      RECT rc{};
      ::GetClientRect(ctl, &rc);
      std::printf("text\t%ld\nclient\t%ld\n", size.cx, rc.right);
      PrintLine(u"face\t" + U16(face));
      return 0;
    }
    if (cmd == L"send" && args.size() == 4) {
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(ParseHwnd(args[0]), static_cast<UINT>(std::wcstoul(args[1].c_str(), nullptr, 0)),
                            static_cast<WPARAM>(std::wcstoul(args[2].c_str(), nullptr, 0)),
                            static_cast<LPARAM>(std::wcstol(args[3].c_str(), nullptr, 0)), SMTO_ABORTIFHUNG, 5000,
                            &result);
      std::printf("%lu\n", static_cast<unsigned long>(result));
      return 0;
    }
    return 2;
  } catch (...) {
    return 3;
  }
}

// The last line names the exit code, so a caller whose driver run hangs while Wine ends the process
// still learns what the command did (and does not repeat a command that already acted).
int wmain(int argc, wchar_t** argv) {
  const int code = Run(argc, argv);
  std::printf("vlmdriver-exit %d\n", code);
  std::fflush(stdout);
  return code;
}
