#pragma once
// The two loader entries the WebView2 component calls. Windows only.
#include "web/WebView2Interfaces_win.h"

namespace vlm::webview2 {

// browserExecutableFolder must be null here. On success *version is a CoTaskMemAlloc'ed string
// (free with CoTaskMemFree); without a runtime the call fails and *version is null.
HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* version);

// Only through WebView2Loader.dll beside the launcher; without it the call fails at once.
HRESULT CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                 IUnknown* options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// The runtime the two entries above reach. Tests put a fake in its place for the life of a
// ScopedRuntime; otherwise the entries use the installed runtime as described above.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual HRESULT GetVersion(LPWSTR* version) = 0;
  virtual HRESULT CreateEnvironment(PCWSTR userDataFolder,
                                    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) = 0;
};
class ScopedRuntime {
 public:
  explicit ScopedRuntime(Runtime& runtime);
  ~ScopedRuntime();
  ScopedRuntime(const ScopedRuntime&) = delete;
  ScopedRuntime& operator=(const ScopedRuntime&) = delete;

 private:
  Runtime* previous_;
};

}  // namespace vlm::webview2
