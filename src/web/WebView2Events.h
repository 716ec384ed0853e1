#pragma once
// What the WebView2 browser does with the runtime's events, apart from the COM calls
// (WebView2Component_win.cpp asks these and performs the answers).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/LoginResult.h"

namespace vlm {

// Accelerator key events: kinds as the runtime numbers them (key down 0, key up 1, system key
// down 2, system key up 3). Only key-down and system-key-down events are looked at; with Ctrl
// held everything but Ctrl+C and Ctrl+V is marked handled (kept from the page).
bool WebView2KeyHandled(int32_t keyEventKind, bool ctrlHeld, uint32_t virtualKey);

// Move-focus requests: for next (1) and previous (2) the focus moves on in the same direction
// inside the page (the value to hand to MoveFocus); other reasons move nothing. The request is
// always marked handled.
std::optional<int32_t> WebView2FocusMove(int32_t reason);

// Context menus: the positions of the items to remove, last first. Image (1), audio (3) and video
// (4) targets lose every item; elsewhere only the editing commands stay.
std::vector<uint32_t> WebView2MenuRemovals(int32_t targetKind, const std::vector<std::u16string>& itemNames);

// The settings' User-Agent value: "User-Agent: " and the text (the POST request's own header
// carries the text alone).
std::u16string WebView2UserAgentSetting(std::u16string_view userAgent);

// The rasterization scale for the screen's horizontal pixels per inch (96 is 1.0); 1.0 when the
// screen reports nothing usable.
double WebView2RasterizationScale(int32_t logPixelsX);

// A response is read only when its Content-Type header is there and contains "text/html"
// (case-sensitive).
bool IsWebView2HtmlResponse(const std::optional<std::u16string>& contentType);

// Responses longer than this are not read (a login page is a few kilobytes).
inline constexpr size_t kMaxWebView2ResponseBytes = 8u << 20;

// Reads a stream to its end through read(buffer, capacity) → bytes read (0 at the end, negative
// on an error). nullopt on an error or when the stream holds more than limit bytes.
std::optional<std::string> ReadWholeStream(const std::function<int64_t(char*, size_t)>& read,
                                           size_t limit = kMaxWebView2ResponseBytes);

// One response of the web view: an HTML response goes to the page-text login reader, which only
// takes pages of the login server (requestUri).
void HandleWebView2Response(std::u16string_view requestUri, const std::optional<std::u16string>& contentType,
                            std::string_view content, LoginNotifier& notifier);

}  // namespace vlm
