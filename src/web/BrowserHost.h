#pragma once
// One browser area of the main window: the choice between the WebView2 and the Internet
// Explorer browser, and the fallback to Internet Explorer when WebView2 cannot be created, at
// once or later. Everything here runs on the user-interface thread.
#include <functional>
#include <memory>

#include "web/IBrowser.h"

namespace vlm {

// A WebView2 browser as the host drives it: created in two steps, and asked for its last request
// when its asynchronous creation fails. Adds its own virtual destructor after the seven slots.
class WebView2Browser : public IBrowser {
 public:
  virtual ~WebView2Browser() = default;
  // The synchronous part of creation. False: no runtime, or the environment request was refused
  // at once; the completion callback is then never called.
  virtual bool Create(const BrowserCreateParams& params) = 0;
  // The last Navigate request; page kind PageNone when there was none.
  virtual const BrowserRequest& LastRequest() const = 0;
};

// Makes the concrete browsers, each in one allocation with its reference counts (make_shared).
class BrowserFactory {
 public:
  virtual ~BrowserFactory() = default;
  // An Internet Explorer browser after its synchronous creation, whether or not that succeeded.
  virtual std::shared_ptr<IBrowser> MakeIE(const BrowserCreateParams& params) = 0;
  // A WebView2 browser before its creation. onCreated is called once, when the asynchronous
  // creation ends (success or failure). Null when there is none to make.
  virtual std::shared_ptr<WebView2Browser> MakeWebView2(std::function<void()> onCreated) = 0;
};

// The platform's browsers (Windows: WebView2Component and IEComponent; host: inert browsers).
BrowserFactory& SystemBrowserFactory();

class BrowserHost {
 public:
  // useIE: the launcher setting BrowserType of section General is non-zero.
  BrowserHost(const BrowserCreateParams& params, bool useIE, BrowserFactory& factory = SystemBrowserFactory());
  ~BrowserHost();
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // The current browser; it changes at most once, from WebView2 to Internet Explorer.
  IBrowser* browser() const { return browser_.get(); }
  std::shared_ptr<IBrowser> sharedBrowser() const { return browser_; }
  bool usesWebView2() const { return webView2_ != nullptr; }

 private:
  void OnWebView2Created(const WebView2Browser* which);

  BrowserFactory& factory_;
  BrowserCreateParams params_;  // kept for a fallback after the constructor has returned
  std::shared_ptr<IBrowser> browser_;
  std::shared_ptr<WebView2Browser> webView2_;  // the same object as browser_ while it is WebView2
  // The completion callback may outlive the host when someone else still holds the browser.
  std::shared_ptr<BrowserHost*> self_;
};

}  // namespace vlm
