#pragma once
// The two loader entries the WebView2 component calls: our own loader, inside the launcher (no
// loader DLL ships beside it). Windows only.
#include "web/WebView2Interfaces_win.h"

namespace vlm::webview2 {

// browserExecutableFolder must be null here. Answers the version of the installed runtime the
// same search as environment creation finds (its versioned folder's name). On success *version is
// a CoTaskMemAlloc'ed string (free with CoTaskMemFree); without a runtime the call fails and
// *version is null.
HRESULT GetAvailableCoreWebView2BrowserVersionString(PCWSTR browserExecutableFolder, LPWSTR* version);

// Finds the installed runtime, loads its client library and asks it for an environment; the
// handler is called later by the runtime. Fails at once without a runtime, when the library does
// not load (tried again on the next call) or when the runtime refuses the request.
HRESULT CreateCoreWebView2EnvironmentWithOptions(PCWSTR browserExecutableFolder, PCWSTR userDataFolder,
                                                 IUnknown* options,
                                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace vlm::webview2
