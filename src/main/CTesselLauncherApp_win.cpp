// The launcher process: CTesselLauncherApp runs the start-up routine once and the process ends
// when it returns. The exit code tells which start-up step ended the launcher (see StartupEnd).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <shellapi.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MessageBoxes.h"
#include "app/Startup.h"
#include "platform/Handles_win.h"

namespace vlm {

class CTesselLauncherApp final : public StartupShell {
 public:
  ~CTesselLauncherApp() override {
    if (oleStarted_) ::OleUninitialize();
    if (socketsStarted_) ::WSACleanup();
  }

  int InitInstance() {
    std::vector<std::u16string> args;
    int argc = 0;
    if (LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc)) {
      for (int i = 0; i < argc; ++i) args.push_back(win::U16(argv[i]));
      ::LocalFree(argv);
    }
    StartupState state;
    return static_cast<int>(RunStartup(*this, args, state));
  }

  void InitCommonControls() override {
    INITCOMMONCONTROLSEX icc{sizeof icc, 0xFF};
    ::InitCommonControlsEx(&icc);
  }
  bool StartSockets() override {
    WSADATA data{};
    socketsStarted_ = ::WSAStartup(MAKEWORD(1, 1), &data) == 0;
    return socketsStarted_;
  }
  bool InitOle() override {
    oleStarted_ = SUCCEEDED(::OleInitialize(nullptr));
    return oleStarted_;
  }
  void EnableControlContainmentAndLocale() override { std::setlocale(LC_CTYPE, "jpn"); }
  bool RegisterMainWindowClass() override {
    // The main dialog's template names this class, so other programs find the window by class.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!::GetClassInfoExW(nullptr, L"#32770", &wc)) return false;
    wc.lpszClassName = L"VLMLauncher.MainWindow";
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hIcon = ::LoadIconW(wc.hInstance, MAKEINTRESOURCEW(128));
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  void ShowStringTableMessage(int id) override {
    if (IsSilentMode()) return;
    wchar_t text[512] = {};
    ::LoadStringW(::GetModuleHandleW(nullptr), static_cast<UINT>(id), text, 512);
    ::MessageBoxW(nullptr, text, L"VLMLauncher", MB_OK | MB_ICONEXCLAMATION);
  }
  StartupEnd RunMainPhase(StartupState&) override {
    // The main window and the steps before it are not part of this build yet: the launcher ends
    // here as it does when its window closes.
    return StartupEnd::DialogEnded;
  }

 private:
  bool socketsStarted_ = false;
  bool oleStarted_ = false;
};

}  // namespace vlm

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    vlm::CTesselLauncherApp app;
    return app.InitInstance();
  } catch (...) {
    return 99;
  }
}
