// The launcher process: CTesselLauncherApp runs the start-up routine once and the process ends
// when it returns. The exit code tells which start-up step ended the launcher (see StartupEnd).
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <shellapi.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Configuration.h"
#include "app/MainPhase.h"
#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "app/Startup.h"
#include "config/GameConfig.h"
#include "net/ServerState.h"
#include "platform/Handles_win.h"
#include "ui/controls/MessageDialogs_win.h"
#include "ui/framework/Gdi_win.h"
#include "MainWindowEntry.h"

namespace vlm {

// The service as start-up asks it: the maintenance check and the special information, started
// together on their workers and collected when start-up needs them.
class LauncherService final : public ServicePort {
 public:
  void StartRequests(const std::string& idHash) override {
    checker_.Start(idHash);
    info_.Start();
    started_ = true;
  }
  bool CheckServerState(const std::string& idHash, std::string& message, int32_t& status) override {
    if (!started_) checker_.Start(idHash);
    if (!checker_.Finish()) return false;
    message = checker_.text;
    status = checker_.status;
    return true;
  }
  bool FetchSpecialInformation(std::string& link, std::vector<uint8_t>& image) override {
    if (!started_) info_.Start();
    if (!info_.Finish() || !info_.image() || info_.imageSize < 1) return false;
    link = info_.link;
    const uint8_t* data = info_.image()->data();
    image.assign(data, data + std::min<size_t>(info_.image()->size(), static_cast<size_t>(info_.imageSize)));
    info_.ReleaseImage();
    return true;
  }
  void DiscardSpecialInformation() override {}  // a fetch never finished is let go with info_

 private:
  ServerStateChecker checker_;
  SpecialInformation info_;
  bool started_ = false;
};

// The Windows pieces of start-up after the command-line check.
class LauncherMainPhaseHost final : public MainPhaseHost {
 public:
  void CreateSystemInfoHolderAndComSecurity() override {
    static bool comSecured = false;
    if (!comSecured) {
      ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      ::CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT, RPC_C_IMP_LEVEL_IMPERSONATE,
                             nullptr, EOAC_NONE, nullptr);
      comSecured = true;
    }
  }
  void ShowSplash() override {
    splash_ = std::make_unique<ui::CSplashDlg>();
    if (splash_->Create(nullptr)) {
      ::ShowWindow(splash_->GetSafeHwnd(), SW_SHOW);
      ::UpdateWindow(splash_->GetSafeHwnd());
    }
  }
  void DestroySplash() override {
    if (splash_) splash_->DestroyWindow();
    splash_.reset();
  }
  bool StartGdiplus() override {
    gdiplus_ = std::make_unique<ui::GdiplusSession>();
    return gdiplus_->Ok();
  }
  void MakeProcessDpiUnaware() override {
    // The manifest declares per-monitor awareness and takes precedence; the call is kept for
    // systems that honour it, and its result does not matter.
    if (HMODULE shcore = ::LoadLibraryW(L"Shcore.dll")) {
      using SetAwareness = HRESULT(WINAPI*)(int);
      if (auto fn = reinterpret_cast<SetAwareness>(
              reinterpret_cast<void*>(::GetProcAddress(shcore, "SetProcessDpiAwareness"))))
        fn(0);
      ::FreeLibrary(shcore);
    }
  }
  void ShowFirstRunToolFailure() override {
    ::MessageBoxW(nullptr, L"初回コンフィグ起動に失敗しました。", L"Error!", MB_OK);
  }
  StartupEnd RunMainWindow(const MainWindowStart& start) override {
    const StartupEnd end = RunLauncherMainWindow(start, config_);
    DestroySplash();
    return end;
  }
  void DeleteSystemInfoHolder() override {}

  GameConfig config_;

 private:
  std::unique_ptr<ui::CSplashDlg> splash_;
  std::unique_ptr<ui::GdiplusSession> gdiplus_;
};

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
  // "Japanese_Japan.932" is the locale "jpn" resolves to, named in full: the C library then does
  // not look through every locale of the system (and load each one's code page table) to find it.
  void EnableControlContainmentAndLocale() override { std::setlocale(LC_CTYPE, "Japanese_Japan.932"); }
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
  StartupEnd RunMainPhase(StartupState& state) override {
    LauncherMainPhaseHost host;
    LauncherService service;
    LauncherConfiguration configuration(host.config_);
    return vlm::RunMainPhase(state, host, service, configuration);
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
