// browsercheck.exe [--browser-type N] [--kind K] [--login 0|1] [--query TEXT] [--body TEXT]
//                  [--open URL]... [--timeout MS] [--linger MS]
// Creates a browser the way the main window does (BrowserType N: 0 WebView2 with the fallback,
// else Internet Explorer), navigates it to page kind K and prints, one line each:
//   browser ready=<0|1> webview2=<0|1>
//   open <accepted|refused> <url>          for each --open
//   notify 0x1502 lparam=<n> address=<text>
//   notify 0x1503 status=<n> lparam=<n>
//   notify 0x1500 sid=<...> | notify 0x1501 | notify 0x1504 text=<...>
//   done <completed|error|timeout>
//   final ready=<0|1> webview2=<0|1>        the browser the host holds at the end
// It ends after the first navigation notification (or --linger MS later, to see what follows it),
// or after the time-out (default 20 s).
// The WebView2 runtime is whatever is installed (the tests install the stand-in of
// testing/webview2, whose log tells what it was asked).
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "web/BrowserHost.h"
#include "web/LoginResult.h"

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
const char* g_outcome = "timeout";
int g_linger = 0;  // ms to go on after the first navigation notification

// The first navigation notification ends the run, at once or after the linger time.
void Finish(HWND hwnd, const char* outcome) {
  if (std::strcmp(g_outcome, "timeout") != 0) return;  // already finishing
  g_outcome = outcome;
  if (g_linger > 0) {
    ::SetTimer(hwnd, kTimeoutTimer, static_cast<UINT>(g_linger), nullptr);
  } else {
    ::PostQuitMessage(0);
  }
}

std::string Narrow(const wchar_t* text, int length = -1) {
  if (!text) return {};
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();
  return out;
}

std::string VariantText(const VARIANT* v) {
  if (!v) return "(null)";
  VARIANT copy;
  ::VariantInit(&copy);
  std::string text = "(not a string)";
  if (SUCCEEDED(::VariantChangeType(&copy, const_cast<VARIANT*>(v), 0, VT_BSTR))) {
    text = Narrow(copy.bstrVal, static_cast<int>(::SysStringLen(copy.bstrVal)));
  }
  ::VariantClear(&copy);
  return text;
}

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

LRESULT CALLBACK CheckWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case vlm::WM_LOGIN_RESULT: {
      const auto* result = reinterpret_cast<const vlm::LoginResult*>(wp);
      Print("notify 0x1500 sid=" + (result ? Narrow(reinterpret_cast<const wchar_t*>(result->sid.c_str())) : ""));
      return 0;
    }
    case vlm::WM_MAKE_CHARACTER:
      Print("notify 0x1501");
      return 0;
    case vlm::WM_NAVIGATION_COMPLETE:
      Print("notify 0x1502 lparam=" + std::to_string(lp) +
            " address=" + VariantText(reinterpret_cast<const VARIANT*>(wp)));
      Finish(hwnd, "completed");
      return 0;
    case vlm::WM_NAVIGATION_ERROR:
      Print("notify 0x1503 status=" + std::to_string(static_cast<long>(wp)) + " lparam=" + std::to_string(lp));
      Finish(hwnd, "error");
      return 0;
    case vlm::WM_SERVER_MESSAGE:
      Print("notify 0x1504 text=" + Narrow(reinterpret_cast<const wchar_t*>(lp)));
      return 0;
    case WM_TIMER:
      if (wp == kTimeoutTimer) ::PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int browserType = 0;
  int kind = vlm::PageLogin;
  int login = 1;
  const char* query = nullptr;
  const char* body = nullptr;
  int timeout = 20000;
  std::vector<std::string> opens;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--browser-type") browserType = std::atoi(value);
    else if (name == "--kind") kind = std::atoi(value);
    else if (name == "--login") login = std::atoi(value);
    else if (name == "--query") query = value;
    else if (name == "--body") body = value;
    else if (name == "--open") opens.emplace_back(value);
    else if (name == "--timeout") timeout = std::atoi(value);
    else if (name == "--linger") g_linger = std::atoi(value);
    else {
      std::fprintf(stderr, "unknown option %s\n", name.c_str());
      return 2;
    }
  }

  if (FAILED(::OleInitialize(nullptr))) {
    Print("ole initialisation failed");
    return 3;
  }
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = CheckWindowProc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VLMBrowserCheck";
  ::RegisterClassExW(&wc);
  HWND window = ::CreateWindowExW(0, L"VLMBrowserCheck", L"browsercheck", WS_OVERLAPPEDWINDOW, 0, 0, 700, 640,
                                  nullptr, nullptr, instance, nullptr);
  ::ShowWindow(window, SW_SHOW);

  int exitCode = 0;
  {
    vlm::BrowserCreateParams params;
    params.parent = window;
    params.instance = instance;
    params.x = 255;
    params.y = 229;
    params.width = 401;
    params.height = 344;
    params.zoomPercent = 100;
    params.focus = 1;
    vlm::BrowserHost host(params, browserType != 0);
    vlm::IBrowser* browser = host.browser();
    Print(std::string("browser ready=") + (browser && browser->IsReady() ? "1" : "0") +
          " webview2=" + (host.usesWebView2() ? "1" : "0"));
    for (const auto& url : opens) {
      const std::wstring wide(url.begin(), url.end());
      const bool accepted =
          browser && browser->OpenExternal(std::u16string_view(reinterpret_cast<const char16_t*>(wide.c_str()), wide.size()));
      Print(std::string("open ") + (accepted ? "accepted " : "refused ") + url);
    }
    if (browser) {
      browser->SetNotifyWindow(window);
      browser->Navigate(kind, login, query, body);
      host.browser()->Show(1);
    }
    ::SetTimer(window, kTimeoutTimer, static_cast<UINT>(timeout), nullptr);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    Print(std::string("done ") + g_outcome);
    Print(std::string("final ready=") + (host.browser() && host.browser()->IsReady() ? "1" : "0") +
          " webview2=" + (host.usesWebView2() ? "1" : "0"));
    if (!browser || !host.browser()->IsReady()) exitCode = 1;
  }
  ::DestroyWindow(window);
  ::OleUninitialize();
  return exitCode;
}
