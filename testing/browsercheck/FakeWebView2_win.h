#pragma once
// A stand-in WebView2 runtime for browsercheck: it answers the launcher's WebView2 browser through
// the same interface declarations, prints every call it receives ("fake ...") and plays the page
// events (response, DOM loaded, navigation completed, two context menus) after each navigation.
#include <memory>
#include <string>

#include "web/WebView2Loader_win.h"

namespace browsercheck {

// mode: "ok", "env-fail" (the environment fails), "controller-fail" (the controller fails),
// "no-settings7" (the settings object lacks ICoreWebView2Settings7), "refuse" (the environment
// request is refused at once). page: the HTML text every response carries.
std::unique_ptr<vlm::webview2::Runtime> MakeFakeWebView2(const std::string& mode, const std::string& page,
                                                         void (*print)(const std::string&));

}  // namespace browsercheck
