#pragma once
// What the main window needs of an embedded browser (login area and news area). The browser
// components live with the web code; the main window reaches them only through this port, so its
// decisions are testable with a fake.
#include <cstdint>
#include <string>

namespace vlm {

// The pages a browser can be asked for (fixed values: they index the browsers' page table).
enum PageKind : int32_t {
  PageBlank = 0,
  PageLocalLoginBox = 1,
  PagePortalTop = 2,
  PageLogin = 3,
  PageBridgeLoginGate = 4,
  PageRotationBanner = 5,
  PageSupportRule = 6,
  PageNone = 7,
};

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
};

}  // namespace vlm
