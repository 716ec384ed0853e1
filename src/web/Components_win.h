#pragma once
// The two Windows browser components, made by the system browser factory. Windows only.
#include <functional>
#include <memory>

#include "web/BrowserHost.h"

namespace vlm {

// An IEComponent after its synchronous creation (IsReady tells whether that succeeded).
std::shared_ptr<IBrowser> MakeIEComponent(const BrowserCreateParams& params);
// A WebView2Component before its creation.
std::shared_ptr<WebView2Browser> MakeWebView2Component(std::function<void()> onCreated);

// The window class of the control-host window and the message that hands out the hosted
// control's IUnknown (lParam: IUnknown** receiving an added reference; returns non-zero then).
inline constexpr char kAxHostClassA[] = "AtlAxWinLic140";
inline constexpr unsigned kAxGetControlMessage = 0x0400 + 0x1E0;  // WM_USER-based
// Registers the control-host class once per process; false when that fails.
bool RegisterAxHostClass(HINSTANCE__* instance);

}  // namespace vlm
