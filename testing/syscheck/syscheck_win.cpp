// syscheck: a stand-in main window with the system-information button (1007), wired the way the
// launcher wires it, with the real collectors (WMI, IP Helper, DirectInput). The Wine tests click
// the button and the window's buttons with vlmdriver; this program reports what happens inside
// its own process, where the list control and the clipboard can be read. Output is UTF-8, one
// record a line, fields separated by tabs:
//
//   MAIN <hwnd>                      the stand-in main window is up
//   WAIT <text> <dx> <dy> <visible>  the wait dialog right after the press (offset of its centre
//                                    from the main window's centre)
//   NOWAIT                           the press opened no wait dialog
//   READY                            thread message 0x1603 arrived
//   BUTTON <enabled>                 state of 1007 after the report
//   INFO <hwnd> <count>              an information window appeared (count: how many are open)
//   COLUMN <title> <width>           the list's columns
//   ROW <key> <value>                the list's rows, then ROWS <n>
//   CLIP <hex>                       CF_TEXT bytes the clipboard received
//   CLOSED                           the information window went away; the program ends
//
//   syscheck [--seconds N]
//
//   syscheck deviceid [ID...]        prints DEVICEID <id>, SYSID <id>, one ADAPTER <address> line
//                                    per adapter in the system's order, and KNOWN <id> <0|1>
//                                    for each ID given, then ends
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "config/GameConfig.h"
#include "core/Etp.h"
#include "system/DeviceId.h"
#include "system/SystemInfoWindow.h"
#include "system/SystemPorts.h"
#include "system/SystemInfoWorker.h"
#include "ui/ResourceIds.h"
#include "ui/framework/Wnd_win.h"
#include "ui/framework/WinText_win.h"

using namespace vlm;

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT_PTR kEndTimer = 2;

GameConfig g_config;
HWND g_main = nullptr;
HWND g_info = nullptr;
DWORD g_clipSequence = 0;

void Say(const std::u16string& line) {
  const std::string utf8 = Utf16ToUtf8(line);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
std::u16string Num(long long v) { return AsciiToU16(std::to_string(v)); }
std::u16string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  return AsciiToU16(buf);
}
std::u16string Escape(const std::u16string& t) {
  std::u16string out;
  for (char16_t c : t) {
    if (c == u'\n') out += u"\\n";
    else if (c == u'\t') out += u"\\t";
    else if (c == u'\\') out += u"\\\\";
    else out.push_back(c);
  }
  return out;
}

// The windows of this thread that hold a control of the given id.
struct Search {
  int id;
  std::vector<HWND> found;
};
BOOL CALLBACK FindWithControl(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  if (::IsWindowVisible(h) && ::GetDlgItem(h, s->id)) s->found.push_back(h);
  return TRUE;
}
std::vector<HWND> ThreadWindowsWith(int id) {
  Search s{id, {}};
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindWithControl, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

std::u16string ListText(HWND list, int row, int column) {
  std::vector<wchar_t> buf(4096);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buf.data();
  item.cchTextMax = static_cast<int>(buf.size());
  const LRESULT n = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return ui::U16(buf.data(), static_cast<size_t>(n > 0 ? n : 0));
}

void ReportInfoWindow(HWND info, size_t open) {
  Say(u"INFO\t" + Hex(info) + u"\t" + Num(static_cast<long long>(open)));
  HWND list = ::GetDlgItem(info, IDC_SYSINFO_LIST);
  HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int c = 0; c < columns; ++c) {
    wchar_t title[64] = {};
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = title;
    col.cchTextMax = 64;
    ::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    Say(u"COLUMN\t" + ui::U16(title) + u"\t" + Num(col.cx));
  }
  const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) Say(u"ROW\t" + Escape(ListText(list, r, 0)) + u"\t" + Escape(ListText(list, r, 1)));
  Say(u"ROWS\t" + Num(rows));
}

void ReportClipboard() {
  const DWORD sequence = ::GetClipboardSequenceNumber();
  if (sequence == g_clipSequence) return;
  if (!::OpenClipboard(g_main)) return;  // try again at the next tick
  g_clipSequence = sequence;
  std::string hex;
  if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
    if (const char* text = static_cast<const char*>(::GlobalLock(data))) {
      static const char digits[] = "0123456789abcdef";
      for (const char* p = text; *p; ++p) {
        hex += digits[static_cast<unsigned char>(*p) >> 4];
        hex += digits[static_cast<unsigned char>(*p) & 15];
      }
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  Say(u"CLIP\t" + AsciiToU16(hex));
}

void Watch() {
  const std::vector<HWND> infos = ThreadWindowsWith(IDC_SYSINFO_COPY);
  if (!g_info && !infos.empty()) {
    g_info = infos.front();
    ReportInfoWindow(g_info, infos.size());
  } else if (g_info && infos.size() > 1) {
    Say(u"INFO\t" + Hex(infos.back()) + u"\t" + Num(static_cast<long long>(infos.size())));
  }
  ReportClipboard();
  if (g_info && !::IsWindow(g_info)) {
    Say(u"CLOSED");
    ::DestroyWindow(g_main);
  }
}

void AfterPress() {
  const std::vector<HWND> waits = ThreadWindowsWith(IDC_SYSINFO_WAIT_TEXT);
  if (waits.empty()) {
    Say(u"NOWAIT");
    return;
  }
  RECT w{}, m{};
  ::GetWindowRect(waits.front(), &w);
  ::GetWindowRect(g_main, &m);
  const long dx = (w.left + w.right) / 2 - (m.left + m.right) / 2;
  const long dy = (w.top + w.bottom) / 2 - (m.top + m.bottom) / 2;
  Say(u"WAIT\t" + ui::WindowText(::GetDlgItem(waits.front(), IDC_SYSINFO_WAIT_TEXT)) + u"\t" + Num(dx) + u"\t" +
      Num(dy) + u"\t" + Num(::IsWindowVisible(waits.front()) ? 1 : 0));
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == IDC_BTN_SYSINFO && HIWORD(wp) == BN_CLICKED) {
        OnSystemInfoButton(reinterpret_cast<uintptr_t>(hwnd), g_config);
        AfterPress();
        return 0;
      }
      break;
    case WM_TIMER:
      if (wp == kWatchTimer) Watch();
      if (wp == kEndTimer) {
        Say(u"TIMEOUT");
        ::DestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      EndSystemInfo();
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

int DeviceIds(const std::vector<std::u16string>& ids) {
  Say(u"DEVICEID\t" + AsciiToU16(DeviceId()));
  Say(u"SYSID\t" + AsciiToU16(MachineId()));
  if (auto adapters = SysPorts().adapters->Adapters()) {
    for (const NetworkAdapter& a : *adapters) Say(u"ADAPTER\t" + AsciiToU16(AdapterAddressHex(a)));
  }
  for (const std::u16string& id : ids)
    Say(u"KNOWN\t" + id + u"\t" + Num(IsKnownDeviceId(Utf16ToUtf8(id)) ? 1 : 0));
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int seconds = 120;
  std::vector<std::u16string> args;
  int argc = 0;
  if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) args.push_back(ui::U16(argv[i]));
    ::LocalFree(argv);
  }
  if (!args.empty() && args[0] == u"deviceid") return DeviceIds({args.begin() + 1, args.end()});
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == u"--seconds") seconds = static_cast<int>(std::strtol(Utf16ToUtf8(args[i + 1]).c_str(), nullptr, 10));
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  std::setlocale(LC_CTYPE, "jpn");
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  LoadMessageCatalogue({266});
  g_config.BuildProfileList({});

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &MainProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"VLM.SysCheck.Main";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  ::RegisterClassExW(&wc);
  g_main = ::CreateWindowExW(0, wc.lpszClassName, L"syscheck main", WS_OVERLAPPEDWINDOW, 100, 80, 700, 500, nullptr,
                             nullptr, instance, nullptr);
  ::CreateWindowExW(0, L"BUTTON", L"\u30B7\u30B9\u30C6\u30E0\u60C5\u5831", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20,
                    160, 30, g_main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_BTN_SYSINFO)), instance, nullptr);
  ::ShowWindow(g_main, SW_SHOWNORMAL);
  ::UpdateWindow(g_main);
  g_clipSequence = ::GetClipboardSequenceNumber();
  ui::SetThreadMessageHandler([](MSG& m) {
    if (m.message != kWmSysInfoReady) return false;
    Say(u"READY");
    HandleSystemInfoThreadMessage(m.message);
    Say(u"BUTTON\t" + Num(::IsWindowEnabled(::GetDlgItem(g_main, IDC_BTN_SYSINFO)) ? 1 : 0));
    return true;
  });
  ::SetTimer(g_main, kWatchTimer, 100, nullptr);
  ::SetTimer(g_main, kEndTimer, static_cast<UINT>(seconds) * 1000u, nullptr);
  Say(u"MAIN\t" + Hex(g_main));
  const int code = ui::RunMessageLoop();
  ::CoUninitialize();
  return code;
}
