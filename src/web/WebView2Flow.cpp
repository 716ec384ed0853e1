/*
 * Tracks the browser's creation from Creating to Ready or Failed and keeps the latest request.
 * That request becomes a navigation only once the browser is ready. A Navigate call during
 * creation only stores the request, and Succeed performs it afterwards. Finish hands out the
 * creation callback at most once. Perform records each address it builds so that TakeSavedAddress
 * can give it back a single time.
 */
#include "web/WebView2Flow.h"

#include <utility>

#include "web/PageTable.h"

namespace vlm {

WebView2Flow::WebView2Flow(std::function<void()> onCreated) : onCreated_(std::move(onCreated)) {}

std::optional<WebView2Navigation> WebView2Flow::Navigate(int32_t pageKind, int32_t loginFlag, const char* query,
                                                         const char* postBody) {
  request_.Set(pageKind, loginFlag, query, postBody);
  if (!IsReady()) return std::nullopt;
  return Perform();
}

void WebView2Flow::FailAtOnce() {
  state_ = WebView2State::Failed;
  onCreated_ = nullptr;
}

void WebView2Flow::Fail() {
  // A failure reported after success is ignored. From Creating or Failed, the callback still runs
  // if it has not been taken yet.
  if (state_ == WebView2State::Ready) return;
  state_ = WebView2State::Failed;
  Finish();  // nothing of this object is touched after the callback
}

std::optional<WebView2Navigation> WebView2Flow::Succeed() {
  if (state_ != WebView2State::Creating) return std::nullopt;
  state_ = WebView2State::Ready;
  Finish();
  return Perform();
}

void WebView2Flow::Finish() {
  if (!onCreated_) return;
  // Moving the callback out before calling it means a re-entrant Fail or Succeed finds it empty.
  // It also means nothing here depends on the object surviving the call.
  auto callback = std::move(onCreated_);
  onCreated_ = nullptr;
  callback();
}

std::optional<WebView2Navigation> WebView2Flow::Perform() {
  if (!IsReady()) return std::nullopt;
  auto address = RequestAddress(request_.pageKind, request_.Query(), QuerySuffix::WebView2);
  // With no address for the page kind, no navigation results, and any previously saved address is
  // left as it was.
  if (!address) return std::nullopt;
  savedAddress_ = *address;
  WebView2Navigation nav;
  nav.address = std::move(*address);
  nav.post = request_.hasPostBody;
  if (nav.post) nav.body = request_.postBody;
  return nav;
}

std::u16string WebView2Flow::TakeSavedAddress() {
  std::u16string address = savedAddress_ ? std::move(*savedAddress_) : std::u16string();
  savedAddress_.reset();
  return address;
}

}  // namespace vlm
