#pragma once
// The WebView2 browser's creation states, its pending request and the shape of the requests it
// performs, apart from the runtime's COM calls (WebView2Component_win.cpp drives it).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "web/IBrowser.h"

namespace vlm {

enum class WebView2State : int32_t { Creating = 0, Failed = 1, Ready = 2 };

// One navigation to perform on the web view.
struct WebView2Navigation {
  std::u16string address;
  bool post = false;
  std::string body;  // the form body's bytes, sent unchanged
};

inline constexpr char16_t kFormContentTypeHeader[] = u"Content-Type: application/x-www-form-urlencoded";

class WebView2Flow {
 public:
  // onCreated: called exactly once when the asynchronous creation ends, unless the synchronous
  // part already failed.
  explicit WebView2Flow(std::function<void()> onCreated);

  WebView2State state() const { return state_; }
  bool IsReady() const { return state_ == WebView2State::Ready; }
  const BrowserRequest& request() const { return request_; }
  int32_t loginFlag() const { return request_.loginFlag; }

  // Stores the request (replacing a pending one); the navigation to perform now when ready.
  std::optional<WebView2Navigation> Navigate(int32_t pageKind, int32_t loginFlag, const char* query,
                                             const char* postBody);
  // The synchronous part failed: state failed, and the callback is never called.
  void FailAtOnce();
  // A step of the asynchronous creation failed: state failed and the callback, once. The owner
  // may be gone when this returns (the host drops a failed browser from the callback).
  void Fail();
  // The controller is configured: state ready and the callback, once. Returns the pending request
  // to perform, if any.
  std::optional<WebView2Navigation> Succeed();
  // A navigation completed: the address of the request performed last, taken (empty when none,
  // as for navigations the page started itself).
  std::u16string TakeSavedAddress();

 private:
  std::optional<WebView2Navigation> Perform();
  void Finish();

  std::function<void()> onCreated_;
  WebView2State state_ = WebView2State::Creating;
  BrowserRequest request_;
  std::optional<std::u16string> savedAddress_;
};

}  // namespace vlm
