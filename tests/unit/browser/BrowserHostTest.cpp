// The choice between the WebView2 and the Internet Explorer browser and the fallback, with fake
// browsers in place of the real components.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "web/BrowserHost.h"
#include "web/OpenExternal.h"

namespace vlm {
namespace {

// Records one Navigate call. A null query or body is kept as nullopt, so it stays distinct from an
// empty string.
struct Call {
  int32_t kind;
  int32_t login;
  std::optional<std::string> query, body;
};

// Records navigations and reports the readiness it was built with. Every other browser call does
// nothing.
class FakeIE final : public IBrowser {
 public:
  explicit FakeIE(bool ready) : ready_(ready) {}
  std::vector<Call> navigations;
  void Navigate(int32_t kind, int32_t login, const char* q, const char* b) override {
    navigations.push_back({kind, login, q ? std::optional<std::string>(q) : std::nullopt,
                           b ? std::optional<std::string>(b) : std::nullopt});
  }
  void Show(int32_t) override {}
  bool IsVisible() override { return false; }
  void SetNotifyWindow(BrowserWindow) override {}
  bool TranslateAccelerator(tagMSG*) override { return false; }
  bool OpenExternal(std::u16string_view) override { return false; }
  bool IsReady() override { return ready_; }

 private:
  bool ready_;
};

// Create counts its calls and can run onCreated before it returns. This lets a test reproduce a
// completion reported during creation. Navigate stores into request, and LastRequest returns it,
// which is what the host replays on a fallback.
class FakeWebView2 final : public WebView2Browser {
 public:
  explicit FakeWebView2(std::function<void()> onCreated) : onCreated(std::move(onCreated)) {}
  std::function<void()> onCreated;
  bool createResult = true;
  bool completeDuringCreate = false;
  bool ready = false;
  BrowserRequest request;
  int creates = 0;

  bool Create(const BrowserCreateParams&) override {
    ++creates;
    if (completeDuringCreate) onCreated();
    return createResult;
  }
  const BrowserRequest& LastRequest() const override { return request; }
  void Navigate(int32_t kind, int32_t login, const char* q, const char* b) override { request.Set(kind, login, q, b); }
  void Show(int32_t) override {}
  bool IsVisible() override { return false; }
  void SetNotifyWindow(BrowserWindow) override {}
  bool TranslateAccelerator(tagMSG*) override { return false; }
  bool OpenExternal(std::u16string_view) override { return false; }
  bool IsReady() override { return ready; }
};

// Records the parameters and the instance of every Internet Explorer browser it makes. It holds
// the WebView2 browser only through a weak_ptr, so a test can tell from expired() whether the host
// let it go. MakeWebView2 returns nullptr when haveWebView2 is false.
class FakeFactory final : public BrowserFactory {
 public:
  bool haveWebView2 = true;
  bool webView2CreateResult = true;
  bool completeDuringCreate = false;
  bool ieReady = true;
  std::vector<BrowserCreateParams> ieParams;
  std::vector<std::shared_ptr<FakeIE>> ies;
  std::weak_ptr<FakeWebView2> webView2;

  std::shared_ptr<IBrowser> MakeIE(const BrowserCreateParams& params) override {
    ieParams.push_back(params);
    ies.push_back(std::make_shared<FakeIE>(ieReady));
    return ies.back();
  }
  std::shared_ptr<WebView2Browser> MakeWebView2(std::function<void()> onCreated) override {
    if (!haveWebView2) return nullptr;
    auto made = std::make_shared<FakeWebView2>(std::move(onCreated));
    made->createResult = webView2CreateResult;
    made->completeDuringCreate = completeDuringCreate;
    webView2 = made;
    return made;
  }
};

// The fixed rectangle and zoom let tests check that the fallback receives the same parameters as
// the first browser.
BrowserCreateParams LoginArea() {
  BrowserCreateParams p;
  p.x = 255;
  p.y = 229;
  p.width = 401;
  p.height = 344;
  p.zoomPercent = 125;
  p.focus = 1;
  return p;
}

TEST(BrowserHost, UseIESettingMakesInternetExplorerOnly) {
  FakeFactory factory;
  // Even an Internet Explorer browser that is not ready is kept, because no WebView2 browser is
  // tried.
  factory.ieReady = false;  // used even when its creation failed
  BrowserHost host(LoginArea(), true, factory);
  ASSERT_EQ(factory.ies.size(), 1u);
  EXPECT_EQ(host.browser(), factory.ies[0].get());
  EXPECT_TRUE(factory.webView2.expired());
  EXPECT_EQ(factory.ieParams[0].zoomPercent, 125);
}

TEST(BrowserHost, WithoutRuntimeFallsBackAtOnceAndNavigatesTheFallback) {
  // A missing WebView2 object and a Create that returns false must both fall back inside the
  // constructor.
  for (bool noObject : {false, true}) {
    FakeFactory factory;
    factory.haveWebView2 = !noObject;
    factory.webView2CreateResult = false;
    BrowserHost host(LoginArea(), false, factory);
    ASSERT_EQ(factory.ies.size(), 1u);
    EXPECT_EQ(host.browser(), factory.ies[0].get());
    EXPECT_TRUE(factory.webView2.expired());  // the refused WebView2 browser is gone
    host.browser()->Navigate(PageLogin, 1, "q=1", "vlmmode=2");
    ASSERT_EQ(factory.ies[0]->navigations.size(), 1u);
    EXPECT_EQ(factory.ies[0]->navigations[0].body, "vlmmode=2");
  }
}

TEST(BrowserHost, ReadyWebView2StaysAndMakesNoFallback) {
  FakeFactory factory;
  BrowserHost host(LoginArea(), false, factory);
  auto webView2 = factory.webView2.lock();
  ASSERT_TRUE(webView2);
  EXPECT_EQ(host.browser(), webView2.get());
  webView2->ready = true;
  // The completion arrives while ready is true, which counts as success, so no fallback is made.
  webView2->onCreated();
  EXPECT_TRUE(factory.ies.empty());
  EXPECT_EQ(host.browser(), webView2.get());
}

TEST(BrowserHost, LaterFailureReplaysThePendingRequestOnInternetExplorer) {
  struct Case {
    const char* query;
    const char* body;
  };
  // The cases cover a query with a body, neither, and a query alone. Each null must reach the
  // fallback as nullopt.
  for (const Case c : {Case{"client_id=vlm_win", "vlmmode=1"}, Case{nullptr, nullptr}, Case{"a=b", nullptr}}) {
    FakeFactory factory;
    BrowserHost host(LoginArea(), false, factory);
    host.browser()->Navigate(PageBridgeLoginGate, 1, c.query, c.body);
    // A completion while ready is still false is treated as a failed creation.
    factory.webView2.lock()->onCreated();  // not ready: the creation failed
    ASSERT_EQ(factory.ies.size(), 1u);
    EXPECT_EQ(host.browser(), factory.ies[0].get());
    EXPECT_TRUE(factory.webView2.expired());
    EXPECT_EQ(factory.ieParams[0].width, 401);
    ASSERT_EQ(factory.ies[0]->navigations.size(), 1u);
    const Call& call = factory.ies[0]->navigations[0];
    EXPECT_EQ(call.kind, PageBridgeLoginGate);
    EXPECT_EQ(call.login, 1);
    EXPECT_EQ(call.query, c.query ? std::optional<std::string>(c.query) : std::nullopt);
    EXPECT_EQ(call.body, c.body ? std::optional<std::string>(c.body) : std::nullopt);
  }
}

TEST(BrowserHost, LaterFailureWithoutRequestLoadsNothing) {
  FakeFactory factory;
  BrowserHost host(LoginArea(), false, factory);
  // Nothing was navigated before the failure, so the fallback browser is made but loads nothing.
  factory.webView2.lock()->onCreated();
  ASSERT_EQ(factory.ies.size(), 1u);
  EXPECT_TRUE(factory.ies[0]->navigations.empty());
}

TEST(BrowserHost, FailureReportedDuringCreateMakesOneFallback) {
  // Whether Create then returns false or true, a completion reported during Create must lead to
  // exactly one fallback, not one from the callback and one from the return value.
  for (bool createResult : {false, true}) {
    FakeFactory factory;
    factory.completeDuringCreate = true;
    factory.webView2CreateResult = createResult;
    BrowserHost host(LoginArea(), false, factory);
    ASSERT_EQ(factory.ies.size(), 1u);
    EXPECT_EQ(host.browser(), factory.ies[0].get());
  }
}

TEST(BrowserHost, CompletionAfterHostIsGoneDoesNothing) {
  FakeFactory factory;
  std::shared_ptr<IBrowser> kept;
  std::shared_ptr<FakeWebView2> webView2;
  {
    BrowserHost host(LoginArea(), false, factory);
    // kept holds the browser beyond the host's life. webView2 keeps the fake alive so its callback
    // can still be run.
    kept = host.sharedBrowser();
    webView2 = factory.webView2.lock();
  }
  // The host is gone, so this late completion must not make a fallback.
  webView2->onCreated();
  EXPECT_TRUE(factory.ies.empty());
}

TEST(BrowserHost, SecondCompletionIsIgnored) {
  FakeFactory factory;
  BrowserHost host(LoginArea(), false, factory);
  auto webView2 = factory.webView2.lock();
  webView2->onCreated();
  // Only the first completion counts, and the second makes no further browser.
  webView2->onCreated();
  EXPECT_EQ(factory.ies.size(), 1u);
}

}  // namespace
}  // namespace vlm
