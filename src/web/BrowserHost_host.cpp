/*
 * Host-build browser factory. It offers no WebView2, so BrowserHost always takes MakeIE and gets
 * an inert browser that loads nothing but can still open external links.
 */
#include "web/BrowserHost.h"
#include "web/OpenExternal.h"

namespace vlm {
namespace {

// The host build has no embedded browser: one that is never ready and shows nothing.
class InertBrowser final : public IBrowser {
 public:
  void Navigate(int32_t, int32_t, const char*, const char*) override {}
  void Show(int32_t) override {}
  bool IsVisible() override { return false; }
  void SetNotifyWindow(BrowserWindow) override {}
  bool TranslateAccelerator(tagMSG*) override { return false; }
  bool OpenExternal(std::u16string_view url) override { return OpenExternalUrl(url); }
  // Never ready, so callers that check IsReady see that no page will load.
  bool IsReady() override { return false; }
};

class InertFactory final : public BrowserFactory {
 public:
  std::shared_ptr<IBrowser> MakeIE(const BrowserCreateParams&) override { return std::make_shared<InertBrowser>(); }
  // Null makes BrowserHost's constructor go straight to MakeIE.
  std::shared_ptr<WebView2Browser> MakeWebView2(std::function<void()>) override { return nullptr; }
};

}  // namespace

BrowserFactory& SystemBrowserFactory() {
  static InertFactory factory;
  return factory;
}

}  // namespace vlm
