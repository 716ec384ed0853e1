#include "web/BrowserHost.h"

namespace vlm {

BrowserHost::BrowserHost(const BrowserCreateParams& params, bool useIE, BrowserFactory& factory)
    : factory_(factory), params_(params), self_(std::make_shared<BrowserHost*>(this)) {
  if (!useIE) {
    std::weak_ptr<BrowserHost*> self = self_;
    // The identity of the browser the callback belongs to, filled once it exists.
    auto owner = std::make_shared<const WebView2Browser*>(nullptr);
    auto webView2 = factory_.MakeWebView2([self, owner] {
      if (auto host = self.lock()) (*host)->OnWebView2Created(*owner);
    });
    if (webView2) {
      *owner = webView2.get();
      webView2_ = webView2;
      browser_ = webView2;
      if (webView2->Create(params_)) return;
      // Refused at once. A completion that arrived during Create has already replaced it.
      if (browser_ != webView2) return;
      webView2_.reset();
      browser_.reset();
    }
  }
  browser_ = factory_.MakeIE(params_);
}

BrowserHost::~BrowserHost() = default;

void BrowserHost::OnWebView2Created(const WebView2Browser* which) {
  if (!webView2_ || webView2_.get() != which) return;  // not the current browser any more
  if (webView2_->IsReady()) return;
  std::shared_ptr<IBrowser> fallback = factory_.MakeIE(params_);
  const BrowserRequest& pending = webView2_->LastRequest();
  if (fallback && pending.pageKind != PageNone) {
    fallback->Navigate(pending.pageKind, pending.loginFlag, pending.Query(), pending.PostBody());
  }
  // The WebView2 browser keeps itself alive until its own completion handler has returned.
  browser_ = std::move(fallback);
  webView2_.reset();
}

}  // namespace vlm
