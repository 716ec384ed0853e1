// The WebView2 browser: a child window, the loader's environment and, once configured, the
// controller and web view with the launcher's settings, its User-Agent, the "user" host object
// and the page events. Its creation is asynchronous; every failure ends in the completion
// callback with the state failed, and the host falls back to the Internet Explorer browser.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "platform/Handles_win.h"
#include "web/BrowserRules.h"
#include "web/ComponentParts_win.h"
#include "web/Components_win.h"
#include "web/OpenExternal.h"
#include "web/UserAgent.h"
#include "web/WebView2Events.h"
#include "web/WebView2Flow.h"
#include "web/WebView2Interfaces_win.h"
#include "web/WebView2Loader_win.h"

namespace vlm {
namespace {

using win::ComRef;

using namespace webview2;

// The name under which page script finds the ScriptObject among the host objects.
constexpr wchar_t kHostObjectName[] = L"user";
// Run on each DOMContentLoaded to hide the page body's scroll bars.
constexpr wchar_t kHideOverflowScript[] = L"window.document.querySelector('body').style.overflow='hidden'";
constexpr COREWEBVIEW2_COLOR kBackground = {0xFF, 0x21, 0x1A, 0x14};
// Cap on the context menu items read, so a reported count cannot size the name list without limit.
constexpr UINT32 kMaxMenuItems = 1024;

// Relies on wchar_t being 16 bits, as on Windows. The pointer lives only as long as text does.
const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// Copies a null-terminated wide string; a null pointer gives an empty string.
std::u16string FromWide(const wchar_t* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

// A string the runtime allocated (CoTaskMemAlloc), taken and freed.
std::u16string TakeCoTaskString(LPWSTR text) {
  // Copies before freeing, so the result never refers to the freed buffer.
  std::u16string copy = FromWide(text);
  if (text) ::CoTaskMemFree(text);
  return copy;
}


// A completion or event handler whose Invoke calls a function. Made with one reference, which
// the maker releases once it has handed the handler to the runtime.
template <typename Interface, typename... Args>
class Callback final : public Interface {
 public:
  using Fn = std::function<HRESULT(Args...)>;
  static Callback* Make(const IID& iid, Fn fn) { return new Callback(iid, std::move(fn)); }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // Answers only IUnknown and the one interface id given to Make, which is the id the runtime
    // asks for.
    if (riid == IID_IUnknown || riid == iid_) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    // Interlocked counting; the object deletes itself when the last reference is released.
    const LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP Invoke(Args... args) override {
    // No exception may cross the COM boundary, so anything thrown by fn_ becomes E_FAIL.
    try {
      return fn_(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

 private:
  // The constructor and destructor are private, so handlers exist only on the heap through Make
  // and end only through Release.
  Callback(const IID& iid, Fn fn) : iid_(iid), fn_(std::move(fn)) {}
  ~Callback() = default;

  IID iid_;
  Fn fn_;
  LONG refs_ = 1;
};

// The object page script reaches as the host object "user": a call whose text holds "link="
// opens the rest of the text in the user's browser.
class ScriptObject final : public IDispatch {
 public:
  // Holds a plain pointer to its owner, not a reference. The component's destructor calls Detach
  // before that pointer could dangle.
  explicit ScriptObject(IBrowser* owner) : owner_(owner) {}
  // The component is going away; later calls from the page do nothing.
  void Detach() { owner_ = nullptr; }

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Every call, whatever its DISPID, passes its arguments to HandleScriptCall while an owner is
  // attached. Exceptions are dropped so that none cross into the runtime.
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    try {
      if (owner_) HandleScriptCall(params, *owner_);
    } catch (...) {
    }
    return E_NOTIMPL;
  }

 private:
  ~ScriptObject() = default;

  IBrowser* owner_;
  LONG refs_ = 1;
};

// The whole content of a response stream; nullopt when it cannot be read or is too long.
std::optional<std::string> ReadStream(IStream* stream) {
  // The reader returns -1 when a Read fails, else the byte count. ReadWholeStream decides where
  // the stream ends and what is too long.
  return ReadWholeStream([stream](char* buffer, size_t capacity) -> int64_t {
    ULONG got = 0;
    if (FAILED(stream->Read(buffer, static_cast<ULONG>(capacity), &got))) return -1;
    return got;
  });
}

// A stream over a copy of the bytes, positioned at its start.
IStream* MemoryStream(const std::string& bytes) {
  IStream* stream = nullptr;
  // TRUE makes the stream free its memory block on its last Release.
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) return nullptr;
  ULONG written = 0;
  LARGE_INTEGER start = {};
  // A short write or a failed rewind releases the stream and returns null. The rewind lets the
  // runtime read the body from its first byte.
  if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) || written != bytes.size() ||
      FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr))) {
    stream->Release();
    return nullptr;
  }
  return stream;
}

std::optional<std::u16string> ResponseHeader(ICoreWebView2WebResourceResponseView* response, const wchar_t* name) {
  ComRef<ICoreWebView2HttpResponseHeaders> headers;
  if (FAILED(response->get_Headers(headers.Out())) || !headers) return std::nullopt;
  BOOL has = FALSE;
  // Checks Contains first, so a missing header gives nullopt rather than an error from GetHeader.
  if (FAILED(headers->Contains(name, &has)) || !has) return std::nullopt;
  LPWSTR value = nullptr;
  // A string handed back despite the failure is still freed.
  if (FAILED(headers->GetHeader(name, &value))) {
    if (value) ::CoTaskMemFree(value);
    return std::nullopt;
  }
  return TakeCoTaskString(value);
}

// Owned through a shared_ptr. Each runtime callback holds a weak pointer and locks it, so a
// callback that arrives after the host dropped the browser finds nothing and does nothing.
class WebView2Component final : public WebView2Browser, public std::enable_shared_from_this<WebView2Component> {
 public:
  explicit WebView2Component(std::function<void()> onCreated)
      : script_(new ScriptObject(this)), flow_(std::move(onCreated)) {}

  // Order matters: the controller is closed before its host window is destroyed, and the script
  // object is detached so later page calls do nothing. Only then are the component's own
  // references released.
  ~WebView2Component() override {
    if (controller_) controller_->Close();
    if (ownWindow_) ::DestroyWindow(ownWindow_);
    script_->Detach();
    script_->Release();
    if (webView_) webView_->Release();
    if (controller_) controller_->Release();
  }

  bool Create(const BrowserCreateParams& p) override {
    // Asks whether any WebView2 runtime is installed. Without one, creation fails at once, before
    // any window is made.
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
    // Created without WS_VISIBLE at the requested place. If creation fails, ownWindow_ stays null,
    // and the later steps check for that.
    ownWindow_ = ::CreateWindowExA(0, kAxHostClassA, "", WS_CHILD, p.x, p.y, p.width, p.height, p.parent, nullptr,
                                   p.instance, nullptr);
    zoomPercent_ = p.zoomPercent;
    // Stays hidden until a navigation completes.
    Show(0);
    if (ownWindow_) ::UpdateWindow(ownWindow_);
    SetNotifyWindow(p.parent);
    if (p.focus == 1 && ownWindow_) ::SetFocus(ownWindow_);

    // The runtime keeps its user data in the game's local folder.
    const std::u16string dataFolder = GameLocalFolder();
    // weak_from_this works only on an object already owned by a shared_ptr, which
    // MakeWebView2Component ensures. The handler keeps only this weak pointer.
    std::weak_ptr<WebView2Component> weak = weak_from_this();
    auto* handler = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                             ICoreWebView2Environment*>::Make(kIID_EnvironmentCompletedHandler,
                                                              [weak](HRESULT result, ICoreWebView2Environment* env) {
                                                                auto self = weak.lock();
                                                                return self ? self->EnvironmentReady(result, env)
                                                                            : E_FAIL;
                                                              });
    // On success the environment arrives later in EnvironmentReady, so true here means only that
    // creation is under way.
    const HRESULT hr = webview2::CreateCoreWebView2EnvironmentWithOptions(nullptr, W(dataFolder), nullptr, handler);
    // Drops the maker's reference, leaving the handler's lifetime to the runtime.
    handler->Release();
    if (FAILED(hr)) {
      flow_.FailAtOnce();
      return false;
    }
    return true;
  }

  const BrowserRequest& LastRequest() const override { return flow_.request(); }

  void Navigate(int32_t pageKind, int32_t loginFlag, const char* query, const char* postBody) override {
    // Loading happens only when flow_ returns a navigation for this request.
    if (auto nav = flow_.Navigate(pageKind, loginFlag, query, postBody)) Perform(*nav);
  }
  void Show(int32_t show) override {
    // A value of 1 shows the view and any other value hides it; the web view and its window follow
    // together.
    if (controller_) controller_->put_IsVisible(show == 1 ? TRUE : FALSE);
    if (ownWindow_) ::ShowWindow(ownWindow_, show == 1 ? SW_SHOWDEFAULT : SW_HIDE);
  }
  bool IsVisible() override {
    BOOL visible = FALSE;
    // False while no controller exists, that is, before creation has succeeded.
    return controller_ && SUCCEEDED(controller_->get_IsVisible(&visible)) && visible;
  }
  void SetNotifyWindow(BrowserWindow window) override { notifyWindow_ = window; }
  bool TranslateAccelerator(tagMSG*) override { return false; }  // keys go through the accelerator event
  bool OpenExternal(std::u16string_view url) override { return OpenExternalUrl(url); }
  bool IsReady() override { return flow_.IsReady(); }

 private:
  HRESULT EnvironmentReady(HRESULT result, ICoreWebView2Environment* environment) {
    auto keepAlive = shared_from_this();  // the completion callback may drop this browser from the host
    // A result arriving after creation has already failed or finished is refused.
    if (flow_.state() != WebView2State::Creating) return E_FAIL;
    if (FAILED(result) || !environment) {
      flow_.Fail();
      return E_FAIL;
    }
    std::weak_ptr<WebView2Component> weak = weak_from_this();
    auto* handler = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                             ICoreWebView2Controller*>::Make(kIID_ControllerCompletedHandler,
                                                             [weak](HRESULT r, ICoreWebView2Controller* controller) {
                                                               auto self = weak.lock();
                                                               return self ? self->ControllerReady(r, controller)
                                                                           : E_FAIL;
                                                             });
    // The controller is parented to the own window, and its result arrives in ControllerReady.
    const HRESULT hr = environment->CreateCoreWebView2Controller(ownWindow_, handler);
    handler->Release();
    // A refused request would leave the browser creating for ever: it counts as a failure.
    if (FAILED(hr)) flow_.Fail();
    return hr;
  }

  HRESULT ControllerReady(HRESULT result, ICoreWebView2Controller* created) {
    auto keepAlive = shared_from_this();
    if (flow_.state() != WebView2State::Creating) return E_FAIL;
    ComRef<ICoreWebView2Controller4> controller;
    ComRef<ICoreWebView2> core;
    ComRef<ICoreWebView2_11> webView;
    // Needs Controller4 and ICoreWebView2_11; a runtime that lacks either interface fails creation
    // here.
    if (FAILED(result) || !created || FAILED(created->QueryInterface(kIID_Controller4, controller.OutVoid())) ||
        !controller || FAILED(controller->get_CoreWebView2(core.Out())) || !core ||
        FAILED(core->QueryInterface(kIID_WebView11, webView.OutVoid())) || !webView) {
      flow_.Fail();
      return E_FAIL;
    }
    // Detach hands the references over to raw members, which the destructor releases.
    controller_ = controller.Detach();
    webView_ = webView.Detach();
    if (!Configure()) {
      flow_.Fail();
      return E_FAIL;
    }
    // Events are registered only after configuration. flow_.Succeed may then return a navigation,
    // which is performed at once.
    RegisterEvents();
    if (auto nav = flow_.Succeed()) Perform(*nav);
    return S_OK;
  }

  bool Configure() {
    ComRef<ICoreWebView2Settings> base;
    ComRef<ICoreWebView2Settings7> settings;
    if (FAILED(webView_->get_Settings(base.Out())) || !base ||
        FAILED(base->QueryInterface(kIID_Settings7, settings.OutVoid())) || !settings) {
      return false;
    }
    // Failures of single settings are ignored: the page still works without them.
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(FALSE);
    settings->put_AreDefaultScriptDialogsEnabled(FALSE);
    settings->put_IsBuiltInErrorPageEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    settings->put_IsGeneralAutofillEnabled(FALSE);
    settings->put_IsPasswordAutosaveEnabled(FALSE);
    settings->put_IsPinchZoomEnabled(FALSE);
    settings->put_IsSwipeNavigationEnabled(FALSE);

    controller_->put_DefaultBackgroundColor(kBackground);
    controller_->put_ShouldDetectMonitorScaleChanges(FALSE);
    // 96 DPI is used when no screen DC can be had. The scale comes from the screen's horizontal
    // DPI alone, as monitor scale detection is turned off.
    int dpi = 96;
    if (HDC screen = ::GetDC(nullptr)) {
      dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
      ::ReleaseDC(nullptr, screen);
    }
    controller_->put_RasterizationScale(WebView2RasterizationScale(dpi));

    // The runtime setting gets WebView2UserAgentSetting's form of the text. POST requests in
    // Perform instead set the header to the plain SystemUserAgent.
    const std::u16string userAgent = WebView2UserAgentSetting(SystemUserAgent());
    settings->put_UserAgent(W(userAgent));

    controller_->put_AllowExternalDrop(FALSE);
    RECT client = {};
    if (ownWindow_) ::GetClientRect(ownWindow_, &client);
    // Fills the own window's client area; the rectangle is empty if the window was not created.
    controller_->put_Bounds(client);
    controller_->put_ParentWindow(ownWindow_);
    controller_->put_IsVisible(TRUE);

    VARIANT object;
    ::VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = script_;  // the runtime takes its own reference
    // From here on, page script can reach the object, and its calls arrive in
    // ScriptObject::Invoke.
    webView_->AddHostObjectToScript(kHostObjectName, &object);
    // After put_IsVisible(TRUE) above, this leaves the view hidden until the first navigation
    // completes.
    Show(0);
    return true;
  }

  // The page events, registered in this order. Each handler holds the browser weakly.
  void RegisterEvents() {
    std::weak_ptr<WebView2Component> weak = weak_from_this();
    EventRegistrationToken token = {};

    auto* response = Callback<ICoreWebView2WebResourceResponseReceivedEventHandler, ICoreWebView2*,
                              ICoreWebView2WebResourceResponseReceivedEventArgs*>::
        Make(kIID_ResponseReceivedHandler, [weak](ICoreWebView2*, ICoreWebView2WebResourceResponseReceivedEventArgs* args) {
          // Once the browser is gone the lock fails, and S_OK is returned either way.
          if (auto self = weak.lock()) self->OnResponseReceived(args);
          return S_OK;
        });
    webView_->add_WebResourceResponseReceived(response, &token);
    response->Release();

    auto* domLoaded = Callback<ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2*,
                               ICoreWebView2DOMContentLoadedEventArgs*>::
        Make(kIID_DOMContentLoadedHandler, [](ICoreWebView2* sender, ICoreWebView2DOMContentLoadedEventArgs*) {
          // Needs no browser state: the sending web view runs the script, with no completion
          // handler.
          if (sender) sender->ExecuteScript(kHideOverflowScript, nullptr);
          return S_OK;
        });
    webView_->add_DOMContentLoaded(domLoaded, &token);
    domLoaded->Release();

    auto* completed = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                               ICoreWebView2NavigationCompletedEventArgs*>::
        Make(kIID_NavigationCompletedHandler, [weak](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
          if (auto self = weak.lock()) self->OnNavigationCompleted();
          return S_OK;
        });
    webView_->add_NavigationCompleted(completed, &token);
    completed->Release();

    auto* keys = Callback<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                          ICoreWebView2AcceleratorKeyPressedEventArgs*>::
        Make(kIID_AcceleratorKeyPressedHandler,
             [](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
               // Static handlers like this one use only the event arguments, never the browser
               // object.
               OnAcceleratorKey(args);
               return S_OK;
             });
    controller_->add_AcceleratorKeyPressed(keys, &token);
    keys->Release();

    auto* focus = Callback<ICoreWebView2MoveFocusRequestedEventHandler, ICoreWebView2Controller*,
                           ICoreWebView2MoveFocusRequestedEventArgs*>::
        Make(kIID_MoveFocusRequestedHandler,
             [](ICoreWebView2Controller* sender, ICoreWebView2MoveFocusRequestedEventArgs* args) {
               OnMoveFocus(sender, args);
               return S_OK;
             });
    controller_->add_MoveFocusRequested(focus, &token);
    focus->Release();

    auto* menu = Callback<ICoreWebView2ContextMenuRequestedEventHandler, ICoreWebView2*,
                          ICoreWebView2ContextMenuRequestedEventArgs*>::
        Make(kIID_ContextMenuRequestedHandler, [](ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args) {
          return OnContextMenu(sender, args);
        });
    webView_->add_ContextMenuRequested(menu, &token);
    menu->Release();

    // A page's window.open or target=_blank link: the request is marked handled and given no
    // window, as the Internet Explorer browser cancels NewWindow2. Left unhandled, the runtime would
    // open a bare browser window of its own, outside the launcher's kiosk settings.
    auto* newWindow = Callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                               ICoreWebView2NewWindowRequestedEventArgs*>::
        Make(kIID_NewWindowRequestedHandler, [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
          if (args) args->put_Handled(TRUE);
          return S_OK;
        });
    webView_->add_NewWindowRequested(newWindow, &token);
    newWindow->Release();
  }

  // Every response of the page, whatever kind of resource: HTML goes to the login reader.
  void OnResponseReceived(ICoreWebView2WebResourceResponseReceivedEventArgs* args) {
    // Both the request and the response must be readable, or the event is ignored.
    if (!args) return;
    ComRef<ICoreWebView2WebResourceRequest> request;
    ComRef<ICoreWebView2WebResourceResponseView> response;
    if (FAILED(args->get_Request(request.Out())) || !request || FAILED(args->get_Response(response.Out())) ||
        !response) {
      return;
    }
    LPWSTR uri = nullptr;
    const HRESULT uriResult = request->get_Uri(&uri);
    // The string is taken before the result is checked, so any string the call returned is freed.
    std::u16string requestUri = TakeCoTaskString(uri);
    if (FAILED(uriResult)) return;
    std::optional<std::u16string> contentType = ResponseHeader(response.get(), L"Content-Type");
    if (!IsWebView2HtmlResponse(contentType)) return;  // the content of other responses is not needed

    std::weak_ptr<WebView2Component> weak = weak_from_this();
    auto* handler = Callback<ICoreWebView2WebResourceResponseViewGetContentCompletedHandler, HRESULT, IStream*>::Make(
        kIID_GetContentCompletedHandler,
        [weak, requestUri, contentType](HRESULT result, IStream* content) {
          auto self = weak.lock();
          if (!self || FAILED(result) || !content) return S_OK;
          const auto text = ReadStream(content);
          if (!text) return S_OK;
          // Notifications go to the notify window that is current when the content arrives, not
          // the one current when the response started.
          WindowNotifier notifier(self->notifyWindow_);
          HandleWebView2Response(requestUri, contentType, *text, notifier);
          return S_OK;
        });
    response->GetContent(handler);
    handler->Release();
  }

  void OnNavigationCompleted() {
    auto keepAlive = shared_from_this();  // the notify window may act on the browser
    // Every completed navigation shows the view again, including the POST navigations that Perform
    // hid.
    Show(1);
    const int32_t loginFlag = flow_.loginFlag();
    // A login flag of 1 also gives the own window the keyboard focus.
    if (loginFlag == 1 && ownWindow_) ::SetFocus(ownWindow_);
    // The address as the bytes of its UTF-16 text, which converts back to the address as a string.
    const std::u16string address = flow_.TakeSavedAddress();
    VARIANT addressVariant;
    ::VariantInit(&addressVariant);
    // Example: a 20-unit address gives a 40-byte array. An empty address gives a zero-length array
    // with nothing to copy.
    const ULONG bytes = static_cast<ULONG>(address.size() * sizeof(char16_t));
    if (SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, bytes)) {
      void* data = nullptr;
      // A zero-length array is not accessed. If access fails, the array is destroyed and the
      // variant stays VT_EMPTY.
      if (bytes == 0 || SUCCEEDED(::SafeArrayAccessData(array, &data))) {
        if (bytes) {
          std::memcpy(data, address.data(), bytes);
          ::SafeArrayUnaccessData(array);
        }
        addressVariant.vt = VT_ARRAY | VT_UI1;
        addressVariant.parray = array;
      } else {
        ::SafeArrayDestroy(array);
      }
    }
    // SendMessageW waits until the window has handled the message, so the variant stays valid for
    // the whole call. VariantClear then frees the array.
    if (notifyWindow_) {
      ::SendMessageW(notifyWindow_, WM_NAVIGATION_COMPLETE, reinterpret_cast<WPARAM>(&addressVariant),
                     NavigationLParam(loginFlag));
    }
    ::VariantClear(&addressVariant);
  }

  static void OnAcceleratorKey(ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
    if (!args) return;
    COREWEBVIEW2_KEY_EVENT_KIND kind = kKeyUp;
    UINT key = 0;
    // Only key-down and system key-down events are looked at.
    if (FAILED(args->get_KeyEventKind(&kind)) || (kind != kKeyDown && kind != kSystemKeyDown)) return;
    if (FAILED(args->get_VirtualKey(&key))) return;
    // GetKeyState is negative when the key's high bit is set, that is, while Ctrl is held.
    const bool ctrlHeld = ::GetKeyState(VK_CONTROL) < 0;
    if (WebView2KeyHandled(kind, ctrlHeld, key)) args->put_Handled(TRUE);
  }

  static void OnMoveFocus(ICoreWebView2Controller* sender, ICoreWebView2MoveFocusRequestedEventArgs* args) {
    if (!args) return;
    COREWEBVIEW2_MOVE_FOCUS_REASON reason = kFocusProgrammatic;
    if (SUCCEEDED(args->get_Reason(&reason)) && sender) {
      if (const auto move = WebView2FocusMove(reason)) sender->MoveFocus(*move);  // Tab cycles inside the page
    }
    // Marked handled in every case, including when no move was made or the reason could not be
    // read.
    args->put_Handled(TRUE);
  }

  static HRESULT OnContextMenu(ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args) {
    // A missing sender or argument gives E_FAIL. Every later failure returns S_OK and leaves the
    // menu as the runtime built it.
    if (!sender || !args) return E_FAIL;
    ComRef<ICoreWebView2ContextMenuItemCollection> items;
    if (FAILED(args->get_MenuItems(items.Out())) || !items) return S_OK;
    COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind = kTargetPage;
    ComRef<ICoreWebView2ContextMenuTarget> target;
    // If the target cannot be read, the kind stays kTargetPage.
    if (SUCCEEDED(args->get_ContextMenuTarget(target.Out())) && target) target->get_Kind(&kind);
    UINT32 count = 0;
    if (FAILED(items->get_Count(&count))) return S_OK;
    // Items past 1024 are neither named nor offered for removal.
    if (count > kMaxMenuItems) count = kMaxMenuItems;
    std::vector<std::u16string> names(count);
    for (UINT32 i = 0; i < count; ++i) {
      ComRef<ICoreWebView2ContextMenuItem> item;
      LPWSTR name = nullptr;
      if (SUCCEEDED(items->GetValueAtIndex(i, item.Out())) && item && SUCCEEDED(item->get_Name(&name))) {
        // A name returned along with a failure is still freed, and its slot stays empty.
        names[i] = TakeCoTaskString(name);
      } else if (name) {
        ::CoTaskMemFree(name);
      }
    }
    // Each removal shifts the later items down, so the indexes are used in exactly the order
    // WebView2MenuRemovals returns them.
    for (UINT32 index : WebView2MenuRemovals(kind, names)) items->RemoveValueAtIndex(index);
    return S_OK;
  }

  // Loads the page: a POST through a web resource request (hidden until it completes), anything
  // else by address.
  void Perform(const WebView2Navigation& nav) {
    // Nothing loads before the controller is ready, because until then webView_ is null.
    if (!webView_) return;
    if (!nav.post) {
      webView_->Navigate(W(nav.address));
      return;
    }
    ComRef<ICoreWebView2Environment> environment;
    ComRef<ICoreWebView2Environment2> environment2;
    // Building a request needs Environment2; without it, the POST is not sent at all.
    if (FAILED(webView_->get_Environment(environment.Out())) || !environment ||
        FAILED(environment->QueryInterface(kIID_Environment2, environment2.OutVoid())) || !environment2) {
      return;
    }
    ComRef<IStream> body;
    *body.Out() = MemoryStream(nav.body);
    if (!body) return;
    ComRef<ICoreWebView2WebResourceRequest> request;
    if (FAILED(environment2->CreateWebResourceRequest(W(nav.address), L"POST", body.get(),
                                                      reinterpret_cast<const wchar_t*>(kFormContentTypeHeader),
                                                      request.Out())) ||
        !request) {
      return;
    }
    ComRef<ICoreWebView2HttpRequestHeaders> headers;
    if (SUCCEEDED(request->get_Headers(headers.Out())) && headers) {
      const std::u16string userAgent = SystemUserAgent();
      // Only this request carries the plain User-Agent header.
      headers->SetHeader(L"User-Agent", W(userAgent));
    }
    webView_->NavigateWithWebResourceRequest(request.get());
    Show(0);  // shown again when the page has loaded
  }

  ICoreWebView2Controller4* controller_ = nullptr;
  ICoreWebView2_11* webView_ = nullptr;
  // Created with one reference in the constructor, and released in the destructor after Detach.
  ScriptObject* script_;
  HWND ownWindow_ = nullptr;
  // Receives WM_NAVIGATION_COMPLETE and the notifications from HTML responses.
  HWND notifyWindow_ = nullptr;
  int32_t zoomPercent_ = 100;  // kept from the creation parameters; this browser does not zoom
  // Holds the creation state, the last request, the login flag and the saved address; the
  // component reads these and performs the navigations it returns.
  WebView2Flow flow_;
};

}  // namespace

std::shared_ptr<WebView2Browser> MakeWebView2Component(std::function<void()> onCreated) {
  // Must be make_shared: Create calls weak_from_this, which needs shared_ptr ownership already in
  // place.
  return std::make_shared<WebView2Component>(std::move(onCreated));
}

}  // namespace vlm
