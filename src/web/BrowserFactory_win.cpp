/*
 * Windows browser factory that passes creation on to the Internet Explorer and WebView2 component
 * makers.
 */
#include "web/BrowserHost.h"
#include "web/Components_win.h"

namespace vlm {
namespace {

class SystemFactory final : public BrowserFactory {
 public:
  std::shared_ptr<IBrowser> MakeIE(const BrowserCreateParams& params) override { return MakeIEComponent(params); }
  std::shared_ptr<WebView2Browser> MakeWebView2(std::function<void()> onCreated) override {
    return MakeWebView2Component(std::move(onCreated));
  }
};

}  // namespace

BrowserFactory& SystemBrowserFactory() {
  // A function-local static: one factory per process, made on the first call.
  static SystemFactory factory;
  return factory;
}

}  // namespace vlm
