/*
 * Turns the WebView2 runtime's event values into plain answers: which keys the page never sees,
 * where a focus request sends focus, which context-menu positions to drop, the settings text and
 * scale to apply, and whether a response body goes on to the login reader. Every function is
 * stateless, so the COM side can call them in any order. The one streaming helper accumulates a
 * body under a byte cap before HandleWebView2Response trims and forwards it.
 */
#include "web/WebView2Events.h"

#include "web/BrowserRules.h"
#include "web/LoginPageReader.h"

namespace vlm {
namespace {

// These must stay equal to the runtime numbers declared in WebView2Interfaces_win.h (key kinds,
// focus reasons, menu target kinds).
constexpr int32_t kKeyDown = 0;
constexpr int32_t kSystemKeyDown = 2;
constexpr int32_t kFocusNext = 1;
constexpr int32_t kFocusPrevious = 2;
constexpr int32_t kTargetImage = 1;
constexpr int32_t kTargetAudio = 3;
constexpr int32_t kTargetVideo = 4;

}  // namespace

bool WebView2KeyHandled(int32_t keyEventKind, bool ctrlHeld, uint32_t virtualKey) {
  if (keyEventKind != kKeyDown && keyEventKind != kSystemKeyDown) return false;
  return WebView2SwallowsKey(ctrlHeld, virtualKey);
}

std::optional<int32_t> WebView2FocusMove(int32_t reason) {
  if (reason == kFocusNext || reason == kFocusPrevious) return reason;
  return std::nullopt;
}

std::vector<uint32_t> WebView2MenuRemovals(int32_t targetKind, const std::vector<std::u16string>& itemNames) {
  const bool removeAll = targetKind == kTargetImage || targetKind == kTargetAudio || targetKind == kTargetVideo;
  std::vector<uint32_t> removals;
  // Walks from the last index down, so each recorded position is still valid while the items
  // before it are removed in that order. For example, with three items where only the middle one
  // is dropped, the result is {1}; when all three are dropped, it is {2, 1, 0}. An empty list
  // yields nothing.
  for (size_t i = itemNames.size(); i-- > 0;) {
    if (removeAll || !KeepWebView2MenuItem(itemNames[i])) removals.push_back(static_cast<uint32_t>(i));
  }
  return removals;
}

std::u16string WebView2UserAgentSetting(std::u16string_view userAgent) {
  std::u16string value = u"User-Agent: ";
  value += userAgent;
  return value;
}

double WebView2RasterizationScale(int32_t logPixelsX) {
  if (logPixelsX <= 0) return 1.0;
  // For example, 120 pixels per inch gives 1.25 and 144 gives 1.5.
  return static_cast<double>(logPixelsX) / 96.0;
}

bool IsWebView2HtmlResponse(const std::optional<std::u16string>& contentType) {
  return contentType && contentType->find(u"text/html") != std::u16string::npos;
}

std::optional<std::string> ReadWholeStream(const std::function<int64_t(char*, size_t)>& read, size_t limit) {
  std::string text;
  char buffer[16384];
  for (;;) {
    const int64_t got = read(buffer, sizeof buffer);
    // A count larger than the buffer is rejected like a negative one, so append never reads past
    // the buffer.
    if (got < 0 || static_cast<uint64_t>(got) > sizeof buffer) return std::nullopt;
    if (got == 0) return text;
    // Checked before appending, so a stream of exactly limit bytes is still returned whole.
    if (text.size() + static_cast<size_t>(got) > limit) return std::nullopt;
    text.append(buffer, static_cast<size_t>(got));
  }
}

void HandleWebView2Response(std::u16string_view requestUri, const std::optional<std::u16string>& contentType,
                            std::string_view content, LoginNotifier& notifier) {
  if (!IsWebView2HtmlResponse(contentType)) return;
  // With no zero byte, find returns npos and substr keeps the whole content.
  content = content.substr(0, content.find('\0'));  // the page is read as a zero-terminated text
  ReadLoginResultFromPageText(requestUri, content, notifier);
}

}  // namespace vlm
