// The WebView2 browser: a child window, the loader's environment and, once configured, the
// controller and web view. Its creation is asynchronous; every failure ends in the completion
// callback with the state failed, and the host falls back to the Internet Explorer browser.
#include <windows.h>

#include <memory>
#include <string>

#include "app/Paths.h"
#include "web/Components_win.h"
#include "web/OpenExternal.h"
#include "web/WebView2Flow.h"
#include "web/WebView2Loader_win.h"

namespace vlm {
namespace {

using webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
using webview2::ICoreWebView2Environment;

class WebView2Component;

// Receives the environment; holds the component weakly, since the host may drop it meanwhile.
class EnvironmentCompleted final : public ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler {
 public:
  explicit EnvironmentCompleted(std::weak_ptr<WebView2Component> owner) : owner_(std::move(owner)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == webview2::kIID_EnvironmentCompletedHandler) {
      *out = static_cast<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP Invoke(HRESULT result, ICoreWebView2Environment* environment) override;

 private:
  std::weak_ptr<WebView2Component> owner_;
  ULONG refs_ = 1;
};

class WebView2Component final : public WebView2Browser, public std::enable_shared_from_this<WebView2Component> {
 public:
  explicit WebView2Component(std::function<void()> onCreated) : flow_(std::move(onCreated)) {}
  ~WebView2Component() override {
    if (ownWindow_) ::DestroyWindow(ownWindow_);
  }

  bool Create(const BrowserCreateParams& p) override {
    LPWSTR version = nullptr;
    const HRESULT available = webview2::GetAvailableCoreWebView2BrowserVersionString(nullptr, &version);
    const bool haveRuntime = SUCCEEDED(available) && version;
    if (version) ::CoTaskMemFree(version);
    if (!haveRuntime) {
      flow_.FailAtOnce();
      return false;
    }
    // The own window only contains the browser; it hosts no control of its own.
    if (!RegisterAxHostClass(p.instance)) {
      flow_.FailAtOnce();
      return false;
    }
    ownWindow_ = ::CreateWindowExA(0, kAxHostClassA, "", WS_CHILD, p.x, p.y, p.width, p.height, p.parent, nullptr,
                                   p.instance, nullptr);
    zoomPercent_ = p.zoomPercent;
    Show(0);
    if (ownWindow_) ::UpdateWindow(ownWindow_);
    SetNotifyWindow(p.parent);
    if (p.focus == 1 && ownWindow_) ::SetFocus(ownWindow_);

    const std::u16string dataFolder = GameLocalFolder();
    auto* handler = new EnvironmentCompleted(weak_from_this());
    const HRESULT hr = webview2::CreateCoreWebView2EnvironmentWithOptions(
        nullptr, reinterpret_cast<const wchar_t*>(dataFolder.c_str()), nullptr, handler);
    handler->Release();
    if (FAILED(hr)) {
      flow_.FailAtOnce();
      return false;
    }
    return true;
  }

  void EnvironmentReady(HRESULT result, ICoreWebView2Environment* environment) {
    auto keepAlive = shared_from_this();  // the callback may drop this browser from the host
    if (FAILED(result) || !environment) {
      flow_.Fail();
      return;
    }
    // The controller, its settings and the page events are not configured in this build, so a
    // created environment is treated as a failed creation: the host shows the pages through the
    // Internet Explorer browser instead.
    ::OutputDebugStringW(L"VLMLauncher: WebView2 controller set-up unavailable; using Internet Explorer\n");
    flow_.Fail();
  }

  const BrowserRequest& LastRequest() const override { return flow_.request(); }

  void Navigate(int32_t pageKind, int32_t loginFlag, const char* query, const char* postBody) override {
    flow_.Navigate(pageKind, loginFlag, query, postBody);  // performed only once ready
  }
  void Show(int32_t show) override {
    if (ownWindow_) ::ShowWindow(ownWindow_, show == 1 ? SW_SHOWDEFAULT : SW_HIDE);
  }
  bool IsVisible() override { return false; }  // visible only through a controller
  void SetNotifyWindow(BrowserWindow window) override { notifyWindow_ = window; }
  bool TranslateAccelerator(tagMSG*) override { return false; }  // keys go through the accelerator event
  bool OpenExternal(std::u16string_view url) override { return OpenExternalUrl(url); }
  bool IsReady() override { return flow_.IsReady(); }

 private:
  HWND ownWindow_ = nullptr;
  HWND notifyWindow_ = nullptr;
  int32_t zoomPercent_ = 100;
  WebView2Flow flow_;
};

STDMETHODIMP EnvironmentCompleted::Invoke(HRESULT result, ICoreWebView2Environment* environment) {
  try {
    auto owner = owner_.lock();
    if (!owner) return E_FAIL;
    owner->EnvironmentReady(result, environment);
  } catch (...) {
  }
  return FAILED(result) ? E_FAIL : S_OK;
}

}  // namespace

std::shared_ptr<WebView2Browser> MakeWebView2Component(std::function<void()> onCreated) {
  return std::make_shared<WebView2Component>(std::move(onCreated));
}

}  // namespace vlm
