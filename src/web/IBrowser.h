#pragma once
// The embedded browser as the main window sees it: the login area and the news area each hold
// one behind this interface (WebView2 by default, Internet Explorer as the fallback).
//
// The seven operations keep their slot order; the interface has no virtual destructor because a
// browser is always destroyed through the shared-ownership control block that knows its type.
#include <cstdint>
#include <string>
#include <string_view>

// The Win32 handle and message types, declared here so that this header stays portable (with
// STRICT, HWND is HWND__* and HINSTANCE is HINSTANCE__*; MSG is struct tagMSG).
struct HWND__;
struct HINSTANCE__;
struct tagMSG;

namespace vlm {

using BrowserWindow = HWND__*;
using BrowserInstance = HINSTANCE__*;

// Index into the page table (PageTable.h).
enum PageKind : int32_t {
  PageBlank = 0,
  PageLocalLoginBox = 1,
  PagePortalTop = 2,
  PageLogin = 3,
  PageBridgeLoginGate = 4,
  PageRotationBanner = 5,
  PageSupportRule = 6,
  PageNone = 7,  // no page: the pending page of a browser that has not been asked for one
};

// Notifications a browser sends (SendMessageW, synchronous) to its notify window.
inline constexpr uint32_t WM_LOGIN_RESULT = 0x1500;         // wParam: const LoginResult*
inline constexpr uint32_t WM_MAKE_CHARACTER = 0x1501;
inline constexpr uint32_t WM_NAVIGATION_COMPLETE = 0x1502;  // wParam: VARIANT* address; lParam: 0 login
inline constexpr uint32_t WM_NAVIGATION_ERROR = 0x1503;     // wParam: status; lParam as above
inline constexpr uint32_t WM_SERVER_MESSAGE = 0x1504;       // lParam: const wchar_t* text

// lParam of WM_NAVIGATION_COMPLETE and WM_NAVIGATION_ERROR: 0 when the last Navigate was a login.
inline constexpr intptr_t NavigationLParam(int loginFlag) { return loginFlag ? 0 : 1; }

// All values 32-bit; the rectangle is in the parent's client coordinates, already DPI-scaled.
struct BrowserCreateParams {
  BrowserWindow parent = nullptr;
  BrowserInstance instance = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t zoomPercent = 100;  // 100 scaled by the DPI factor; only the IE browser uses it
  int32_t focus = 0;          // 1: take the keyboard focus when created
};

// One Navigate request as a browser remembers it (the host replays it on a fallback browser).
struct BrowserRequest {
  int32_t pageKind = PageNone;
  int32_t loginFlag = 0;
  bool hasQuery = false;
  std::string query;  // ASCII
  bool hasPostBody = false;
  std::string postBody;  // ASCII, form-encoded

  void Set(int32_t kind, int32_t login, const char* q, const char* body) {
    pageKind = kind;
    loginFlag = login;
    hasQuery = q != nullptr;
    query = q ? q : "";
    hasPostBody = body != nullptr;
    postBody = body ? body : "";
  }
  const char* Query() const { return hasQuery ? query.c_str() : nullptr; }
  const char* PostBody() const { return hasPostBody ? postBody.c_str() : nullptr; }
};

class IBrowser {
 public:
  // Remembers the request and, once the browser is ready, loads the page; kinds above 6 are
  // ignored. query and postBody may be null.
  virtual void Navigate(int32_t pageKind, int32_t loginFlag, const char* query, const char* postBody) = 0;
  virtual void Show(int32_t show) = 0;  // 1 shows, anything else hides
  virtual bool IsVisible() = 0;
  virtual void SetNotifyWindow(BrowserWindow window) = 0;
  // A key-down message offered before normal dispatch; true when the browser consumed it.
  virtual bool TranslateAccelerator(tagMSG* msg) = 0;
  // Opens an absolute http or https address in the user's default browser (OpenExternal.h).
  virtual bool OpenExternal(std::u16string_view url) = 0;
  virtual bool IsReady() = 0;

 protected:
  IBrowser() = default;
  ~IBrowser() = default;
  IBrowser(const IBrowser&) = default;
  IBrowser& operator=(const IBrowser&) = default;
};

}  // namespace vlm
