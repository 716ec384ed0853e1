#pragma once
// The login area before its browser is made: keeps what the window asks of the area, in order,
// and hands it to the browser once there is one.

#include <functional>
#include <string>
#include <vector>

#include "ui/main_window/BrowserPort.h"

namespace vlm {

class WaitingBrowser final : public MainWindowBrowser {
 public:
  void Navigate(PageKind kind, int loginFlag, const std::string& query, const std::string& body) override;
  // A browser is made hidden; the area answers as it would.
  void Show(bool show) override;
  bool IsVisible() override { return visible_; }
  void OpenExternal(const std::u16string& url) override;

  // Whether a page was asked for while waiting.
  bool Navigated() const { return navigated_; }
  // Replays the calls on `browser` in the order they came, and forgets them.
  void HandOver(MainWindowBrowser& browser);

 private:
  std::vector<std::function<void(MainWindowBrowser&)>> calls_;
  bool visible_ = false;
  bool navigated_ = false;
};

}  // namespace vlm
