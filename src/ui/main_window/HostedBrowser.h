#pragma once
// A browser area of the main window: its BrowserHost (WebView2, or Internet Explorer as the
// fallback) behind the window's browser port.
#include <memory>

#include "ui/main_window/BrowserPort.h"
#include "web/BrowserHost.h"

namespace vlm {

class HostedBrowser final : public MainWindowBrowser {
 public:
  HostedBrowser(const BrowserCreateParams& params, bool useIE, BrowserFactory& factory = SystemBrowserFactory());

  void Navigate(PageKind kind, int loginFlag, const std::string& query, const std::string& body) override;
  void Show(bool show) override;
  bool IsVisible() override;
  void OpenExternal(const std::u16string& url) override;
  IBrowser* Browser() override { return host_.browser(); }

 private:
  BrowserHost host_;
};

// The areas' creation parameters in 96-DPI design units; the window scales the rectangle and
// the zoom before it creates a browser.
struct BrowserArea96 {
  int x, y, width, height;
  int focus;
};
inline constexpr BrowserArea96 kLoginBrowserArea{255, 229, 401, 344, 1};
inline constexpr BrowserArea96 kNewsBrowserArea{4, 28, 652, 197, 0};

}  // namespace vlm
