#pragma once
// What the main window needs of an embedded browser (login area and news area). The window holds
// each area's BrowserHost behind this port (HostedBrowser.h), so its decisions are testable with
// a fake.
#include <cstdint>
#include <string>

#include "web/IBrowser.h"

namespace vlm {

// Which browser a notification came from (the lParam of 0x1502 and 0x1503).
enum BrowserArea : int32_t { kLoginArea = 0, kNewsArea = 1 };

class MainWindowBrowser {
 public:
  virtual ~MainWindowBrowser() = default;
  virtual void Navigate(PageKind kind, int loginFlag, const std::string& query, const std::string& body) = 0;
  virtual void Show(bool show) = 0;
  virtual bool IsVisible() = 0;
  // Opens an address in the user's default browser.
  virtual void OpenExternal(const std::u16string& url) = 0;
  // The browser behind the port, for what only the Windows dialog does with it (key messages);
  // null when there is none.
  virtual IBrowser* Browser() { return nullptr; }
};

}  // namespace vlm
