#pragma once
// The two loader entries the WebView2 component calls. Windows only.
#include <windows.h>
#include <unknwn.h>

namespace vlm::webview2 {

// The environment-completed handler (Invoke(result, environment)).
struct ICoreWebView2Environment;
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};
inline constexpr IID kIID_EnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};

// browserExecutableFolder must be null here. On success *version is a CoTaskMemAlloc'ed string
// (free with CoTaskMemFree); without a runtime the call fails and *version is null.
HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* version);

// Only through WebView2Loader.dll beside the launcher; without it the call fails at once.
HRESULT CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                 IUnknown* options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace vlm::webview2
