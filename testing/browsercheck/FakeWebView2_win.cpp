#include "FakeWebView2_win.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

namespace browsercheck {
namespace {

using namespace vlm::webview2;

// With no print callback set, Say prints nothing.
void (*g_print)(const std::string&) = nullptr;
std::string g_mode;
std::string g_page;

void Say(const std::string& line) {
  if (g_print) g_print("fake " + line);
}

// A length of -1 makes the count include the terminator, which is popped afterwards; an explicit
// length converts exactly that many characters. A null pointer gives "(null)".
std::string Utf8(const wchar_t* text, int length = -1) {
  if (!text) return "(null)";
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
  if (length < 0 && !out.empty()) out.pop_back();
  return out;
}

// Returns null if allocation fails; the receiver frees the copy with CoTaskMemFree.
LPWSTR CoTaskCopy(const std::wstring& text) {
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

// Work done later from the message loop, as the runtime delivers its completions and events.
std::deque<std::function<void()>> g_tasks;
// Nonzero while a RunTasks timer is pending, so Later starts at most one timer at a time.
UINT_PTR g_timer = 0;

// The timer is killed first, so each batch fires once.
void CALLBACK RunTasks(HWND, UINT, UINT_PTR, DWORD) {
  ::KillTimer(nullptr, g_timer);
  g_timer = 0;
  // The queue is rechecked on every pass, so tasks queued by a running task (such as Load's nested
  // step) run in this same pass; the timer they started then fires on an empty queue.
  while (!g_tasks.empty()) {
    auto task = std::move(g_tasks.front());
    g_tasks.pop_front();
    task();
  }
}

void Later(std::function<void()> task) {
  g_tasks.push_back(std::move(task));
  // A 10 ms timer with no window, whose callback runs while this thread dispatches messages.
  if (!g_timer) g_timer = ::SetTimer(nullptr, 0, 10, RunTasks);
}

// Reference counting and QueryInterface for one fake, answering the identifiers it is given.
template <typename I>
class Fake : public I {
 public:
  // Besides IUnknown, QueryInterface answers only the listed identifiers, and always with the same
  // pointer; an empty list answers IUnknown alone.
  explicit Fake(std::initializer_list<IID> iids) : iids_(iids) {}
  virtual ~Fake() = default;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != IID_IUnknown) {
      bool known = false;
      for (const IID& iid : iids_) known = known || riid == iid;
      if (!known) return E_NOINTERFACE;
    }
    *out = static_cast<I*>(this);
    this->AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    // Deletion goes through the virtual destructor, so subclasses release what they hold.
    if (left == 0) delete this;
    return left;
  }

 private:
  std::vector<IID> iids_;
  // Starts at one, the creator's reference. Getters hand that reference straight to the caller,
  // while event code drops it with Release after Invoke.
  ULONG refs_ = 1;
};

// ---- settings ----

class FakeSettings final : public Fake<ICoreWebView2Settings7> {
 public:
  // "no-settings7" leaves Settings7 unlisted, so querying for it fails and a caller's fallback
  // path gets exercised.
  FakeSettings()
      : Fake(g_mode == "no-settings7" ? std::initializer_list<IID>{kIID_Settings}
                                      : std::initializer_list<IID>{kIID_Settings, kIID_Settings7}) {}
  // Every setter only logs the value and succeeds; nothing is stored.
  static HRESULT Put(const char* name, BOOL value) {
    Say(std::string("settings.") + name + "=" + (value ? "1" : "0"));
    return S_OK;
  }
  STDMETHODIMP put_AreDefaultScriptDialogsEnabled(BOOL v) override { return Put("AreDefaultScriptDialogsEnabled", v); }
  STDMETHODIMP put_IsStatusBarEnabled(BOOL v) override { return Put("IsStatusBarEnabled", v); }
  STDMETHODIMP put_AreDevToolsEnabled(BOOL v) override { return Put("AreDevToolsEnabled", v); }
  STDMETHODIMP put_IsZoomControlEnabled(BOOL v) override { return Put("IsZoomControlEnabled", v); }
  STDMETHODIMP put_IsBuiltInErrorPageEnabled(BOOL v) override { return Put("IsBuiltInErrorPageEnabled", v); }
  STDMETHODIMP put_UserAgent(LPCWSTR ua) override {
    Say("settings.UserAgent=" + Utf8(ua));
    return S_OK;
  }
  STDMETHODIMP put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
    return Put("AreBrowserAcceleratorKeysEnabled", v);
  }
  STDMETHODIMP put_IsPasswordAutosaveEnabled(BOOL v) override { return Put("IsPasswordAutosaveEnabled", v); }
  STDMETHODIMP put_IsGeneralAutofillEnabled(BOOL v) override { return Put("IsGeneralAutofillEnabled", v); }
  STDMETHODIMP put_IsPinchZoomEnabled(BOOL v) override { return Put("IsPinchZoomEnabled", v); }
  STDMETHODIMP put_IsSwipeNavigationEnabled(BOOL v) override { return Put("IsSwipeNavigationEnabled", v); }
};

// ---- web resources ----

class FakeRequest;
class FakeRequestHeaders final : public Fake<ICoreWebView2HttpRequestHeaders> {
 public:
  FakeRequestHeaders() : Fake({}) {}
  STDMETHODIMP SetHeader(LPCWSTR name, LPCWSTR value) override {
    Say("request.SetHeader " + Utf8(name) + ": " + Utf8(value));
    return S_OK;
  }
};

class FakeRequest final : public Fake<ICoreWebView2WebResourceRequest> {
 public:
  // The body is kept as raw bytes, and Describe logs it unchanged.
  FakeRequest(std::wstring uri, std::wstring method, std::string body, std::wstring headers)
      : Fake({}), uri_(std::move(uri)), method_(std::move(method)), body_(std::move(body)),
        headers_(std::move(headers)) {}
  STDMETHODIMP get_Uri(LPWSTR* uri) override {
    *uri = CoTaskCopy(uri_);
    return S_OK;
  }
  STDMETHODIMP get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    *headers = new FakeRequestHeaders();
    return S_OK;
  }
  const std::wstring& uri() const { return uri_; }
  void Describe() const {
    Say("request " + Utf8(method_.c_str()) + " " + Utf8(uri_.c_str()) + " body=" + body_ +
        " headers=" + Utf8(headers_.c_str()));
  }

 private:
  std::wstring uri_, method_;
  std::string body_;
  std::wstring headers_;
};

class FakeResponseHeaders final : public Fake<ICoreWebView2HttpResponseHeaders> {
 public:
  FakeResponseHeaders() : Fake({}) {}
  // Only Content-Type is reported, and it is matched case-insensitively.
  STDMETHODIMP Contains(LPCWSTR name, BOOL* has) override {
    *has = _wcsicmp(name, L"Content-Type") == 0;
    return S_OK;
  }
  STDMETHODIMP GetHeader(LPCWSTR name, LPWSTR* value) override {
    if (_wcsicmp(name, L"Content-Type") != 0) return E_INVALIDARG;
    *value = CoTaskCopy(L"text/html; charset=UTF-8");
    return S_OK;
  }
};

class FakeResponseView final : public Fake<ICoreWebView2WebResourceResponseView> {
 public:
  FakeResponseView() : Fake({}) {}
  STDMETHODIMP get_Headers(ICoreWebView2HttpResponseHeaders** headers) override {
    *headers = new FakeResponseHeaders();
    return S_OK;
  }
  // The handler gets its own reference so it survives until the queued task runs, which releases
  // it.
  STDMETHODIMP GetContent(ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) override {
    Say("response.GetContent");
    handler->AddRef();
    Later([handler] {
      // With TRUE, the stream frees its memory when released. It is filled with g_page and
      // rewound, so the handler reads the page from the start.
      IStream* stream = nullptr;
      ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
      ULONG written = 0;
      stream->Write(g_page.data(), static_cast<ULONG>(g_page.size()), &written);
      LARGE_INTEGER start = {};
      stream->Seek(start, STREAM_SEEK_SET, nullptr);
      handler->Invoke(S_OK, stream);
      stream->Release();
      handler->Release();
    });
    return S_OK;
  }
};

class FakeResponseArgs final : public Fake<ICoreWebView2WebResourceResponseReceivedEventArgs> {
 public:
  explicit FakeResponseArgs(std::wstring uri) : Fake({}), uri_(std::move(uri)) {}
  // Each call builds a fresh GET request with an empty body for the stored URI.
  STDMETHODIMP get_Request(ICoreWebView2WebResourceRequest** request) override {
    *request = new FakeRequest(uri_, L"GET", "", L"");
    return S_OK;
  }
  STDMETHODIMP get_Response(ICoreWebView2WebResourceResponseView** response) override {
    *response = new FakeResponseView();
    return S_OK;
  }

 private:
  std::wstring uri_;
};

// ---- context menus ----

class FakeMenuItem final : public Fake<ICoreWebView2ContextMenuItem> {
 public:
  explicit FakeMenuItem(std::wstring name) : Fake({}), name_(std::move(name)) {}
  STDMETHODIMP get_Name(LPWSTR* name) override {
    *name = CoTaskCopy(name_);
    return S_OK;
  }

 private:
  std::wstring name_;
};

class FakeMenuItems final : public Fake<ICoreWebView2ContextMenuItemCollection> {
 public:
  explicit FakeMenuItems(std::vector<std::wstring> names) : Fake({}), names_(std::move(names)) {}
  STDMETHODIMP get_Count(UINT32* count) override {
    *count = static_cast<UINT32>(names_.size());
    return S_OK;
  }
  STDMETHODIMP GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) override {
    if (index >= names_.size()) return E_INVALIDARG;
    *item = new FakeMenuItem(names_[index]);
    return S_OK;
  }
  STDMETHODIMP RemoveValueAtIndex(UINT32 index) override {
    if (index >= names_.size()) return E_INVALIDARG;
    // Erasing shifts later items down, so a handler that removes items while walking the
    // collection must account for the new indices.
    names_.erase(names_.begin() + index);
    return S_OK;
  }
  // Joins the remaining names with commas, e.g. "back,copy" after the other four were removed.
  std::string Left() const {
    std::string text;
    for (const auto& n : names_) {
      if (!text.empty()) text += ',';
      text += Utf8(n.c_str());
    }
    return text;
  }

 private:
  std::vector<std::wstring> names_;
};

class FakeMenuTarget final : public Fake<ICoreWebView2ContextMenuTarget> {
 public:
  explicit FakeMenuTarget(int kind) : Fake({}), kind_(kind) {}
  STDMETHODIMP get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* kind) override {
    *kind = kind_;
    return S_OK;
  }

 private:
  int kind_;
};

class FakeMenuArgs final : public Fake<ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  // items_ is held without its own reference; the event code keeps the collection alive until
  // after the args are released.
  FakeMenuArgs(int kind, FakeMenuItems* items) : Fake({}), kind_(kind), items_(items) {}
  STDMETHODIMP get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) override {
    items_->AddRef();
    *items = items_;
    return S_OK;
  }
  STDMETHODIMP get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** target) override {
    *target = new FakeMenuTarget(kind_);
    return S_OK;
  }

 private:
  int kind_;
  FakeMenuItems* items_;
};

// ---- web view, controller, environment ----

class FakeEnvironment;

class FakeWebView final : public Fake<ICoreWebView2_11> {
 public:
  explicit FakeWebView(FakeEnvironment* environment);
  ~FakeWebView() override;

  STDMETHODIMP get_Settings(ICoreWebView2Settings** settings) override {
    *settings = new FakeSettings();
    return S_OK;
  }
  STDMETHODIMP Navigate(LPCWSTR uri) override {
    Say("Navigate " + Utf8(uri));
    Load(uri);
    return S_OK;
  }
  STDMETHODIMP add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                       EventRegistrationToken* t) override {
    return Keep("NavigationCompleted", completed_, h, t);
  }
  STDMETHODIMP ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    Say("ExecuteScript " + Utf8(script) + (handler ? " with handler" : " without handler"));
    return S_OK;
  }
  STDMETHODIMP AddHostObjectToScript(LPCWSTR name, VARIANT* object) override {
    Say("AddHostObjectToScript " + Utf8(name) + " vt=" + std::to_string(object ? object->vt : -1));
    if (object && object->vt == VT_DISPATCH && object->pdispVal) {
      hostObject_ = object->pdispVal;
      hostObject_->AddRef();
    }
    return S_OK;
  }
  STDMETHODIMP add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler* h,
                                               EventRegistrationToken* t) override {
    return Keep("WebResourceResponseReceived", response_, h, t);
  }
  STDMETHODIMP NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override {
    // The request is cast straight to FakeRequest, so only requests made by
    // FakeEnvironment::CreateWebResourceRequest may be passed.
    auto* fake = static_cast<FakeRequest*>(request);
    fake->Describe();
    Load(fake->uri());
    return S_OK;
  }
  STDMETHODIMP add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* h, EventRegistrationToken* t) override {
    return Keep("DOMContentLoaded", domLoaded_, h, t);
  }
  STDMETHODIMP get_Environment(ICoreWebView2Environment** environment) override;
  STDMETHODIMP add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* h,
                                        EventRegistrationToken* t) override {
    return Keep("ContextMenuRequested", menu_, h, t);
  }

 private:
  // Replaces any earlier handler for the same event. Tokens count up from 1 across all
  // registrations of one view.
  template <typename H>
  HRESULT Keep(const char* name, H*& slot, H* handler, EventRegistrationToken* token) {
    Say(std::string("add_") + name);
    // The call is logged even when it is then refused for a null pointer.
    if (!handler || !token) return E_POINTER;
    handler->AddRef();
    if (slot) slot->Release();
    slot = handler;
    token->value = ++tokens_;
    return S_OK;
  }

  // The events of one page load, in the runtime's order, then two right-clicks and a script call.
  void Load(std::wstring uri) {
    // This reference keeps the view alive until the nested task's Release at the end of the load.
    AddRef();
    Later([this, uri] {
      if (response_) {
        auto* args = new FakeResponseArgs(uri);
        response_->Invoke(this, args);
        args->Release();
      }
      if (domLoaded_) domLoaded_->Invoke(this, nullptr);
      Later([this] {
        if (menu_) {
          // Each target kind gets a fresh six-item collection, so a removal made for one kind does
          // not carry over to the next.
          for (int kind : {kTargetSelectedText, kTargetImage}) {
            auto* items = new FakeMenuItems({L"back", L"copy", L"print", L"paste", L"selectAll", L"inspectElement"});
            auto* args = new FakeMenuArgs(kind, items);
            const HRESULT hr = menu_->Invoke(this, args);
            std::string line = "context menu kind=" + std::to_string(kind);
            line += " hr=" + std::to_string(hr);
            line += " left=";
            line += items->Left();
            Say(line);
            // Args are released before items because args borrows items without a reference.
            args->Release();
            items->Release();
          }
          // This last call passes null arguments, to show how the handler copes with them.
          Say("context menu without arguments hr=" + std::to_string(menu_->Invoke(this, nullptr)));
        }
        if (hostObject_) {
          // One string without a link and one starting with "link=" are passed as a single BSTR
          // argument to DISPID 0 as a method call.
          for (const wchar_t* text : {L"no link here", L"link=file:///C:/Windows/notepad.exe"}) {
            VARIANT arg;
            ::VariantInit(&arg);
            arg.vt = VT_BSTR;
            arg.bstrVal = ::SysAllocString(text);
            DISPPARAMS params = {&arg, nullptr, 1, 0};
            const HRESULT hr = hostObject_->Invoke(0, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
            Say("host object called with \"" + Utf8(text) + "\" hr=" + std::to_string(hr));
            ::VariantClear(&arg);
          }
        }
        // NavigationCompleted comes last, after the menus and host-object calls.
        if (completed_) completed_->Invoke(this, nullptr);
        // Drops the reference taken at the start of Load.
        Release();
      });
    });
  }

  FakeEnvironment* environment_;
  ICoreWebView2NavigationCompletedEventHandler* completed_ = nullptr;
  ICoreWebView2WebResourceResponseReceivedEventHandler* response_ = nullptr;
  ICoreWebView2DOMContentLoadedEventHandler* domLoaded_ = nullptr;
  ICoreWebView2ContextMenuRequestedEventHandler* menu_ = nullptr;
  IDispatch* hostObject_ = nullptr;
  __int64 tokens_ = 0;
};

class FakeController final : public Fake<ICoreWebView2Controller4> {
 public:
  explicit FakeController(FakeWebView* webView)
      : Fake({kIID_Controller, kIID_Controller2, kIID_Controller3, kIID_Controller4}), webView_(webView) {}
  // Owns the web view reference given at construction, along with the two handlers it kept.
  ~FakeController() override {
    webView_->Release();
    if (keys_) keys_->Release();
    if (focus_) focus_->Release();
  }
  STDMETHODIMP get_IsVisible(BOOL* visible) override {
    *visible = visible_;
    return S_OK;
  }
  STDMETHODIMP put_IsVisible(BOOL visible) override {
    // Only changes are logged; visible_ starts FALSE, so setting it to false first is silent.
    if (visible != visible_) Say(std::string("controller.IsVisible=") + (visible ? "1" : "0"));
    visible_ = visible;
    return S_OK;
  }
  STDMETHODIMP put_Bounds(RECT r) override {
    // Logged as width x height, e.g. {0, 0, 800, 600} gives "800x600".
    Say("controller.Bounds=" + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
    return S_OK;
  }
  STDMETHODIMP MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    Say("controller.MoveFocus " + std::to_string(reason));
    return S_OK;
  }
  STDMETHODIMP add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                      EventRegistrationToken* t) override {
    Say("add_MoveFocusRequested");
    // Tokens are fixed: 1 for MoveFocusRequested, 2 for AcceleratorKeyPressed.
    h->AddRef();
    focus_ = h;
    t->value = 1;
    return S_OK;
  }
  STDMETHODIMP add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                         EventRegistrationToken* t) override {
    Say("add_AcceleratorKeyPressed");
    h->AddRef();
    keys_ = h;
    t->value = 2;
    return S_OK;
  }
  STDMETHODIMP put_ParentWindow(HWND parent) override {
    Say(std::string("controller.ParentWindow ") + (parent ? "set" : "null"));
    return S_OK;
  }
  STDMETHODIMP Close() override {
    Say("controller.Close");
    return S_OK;
  }
  STDMETHODIMP get_CoreWebView2(ICoreWebView2** webView) override {
    webView_->AddRef();
    *webView = webView_;
    return S_OK;
  }
  STDMETHODIMP put_DefaultBackgroundColor(COREWEBVIEW2_COLOR c) override {
    char text[64];
    // Logged as ARGB hex, e.g. A=255 R=0 G=0 B=0 gives "FF000000".
    std::snprintf(text, sizeof text, "controller.DefaultBackgroundColor=%02X%02X%02X%02X", c.A, c.R, c.G, c.B);
    Say(text);
    return S_OK;
  }
  STDMETHODIMP put_RasterizationScale(double scale) override {
    char text[64];
    // Three decimals, e.g. 1.5 gives "1.500".
    std::snprintf(text, sizeof text, "controller.RasterizationScale=%.3f", scale);
    Say(text);
    return S_OK;
  }
  STDMETHODIMP put_ShouldDetectMonitorScaleChanges(BOOL v) override {
    Say(std::string("controller.ShouldDetectMonitorScaleChanges=") + (v ? "1" : "0"));
    return S_OK;
  }
  STDMETHODIMP put_AllowExternalDrop(BOOL v) override {
    Say(std::string("controller.AllowExternalDrop=") + (v ? "1" : "0"));
    return S_OK;
  }

 private:
  FakeWebView* webView_;
  ICoreWebView2AcceleratorKeyPressedEventHandler* keys_ = nullptr;
  ICoreWebView2MoveFocusRequestedEventHandler* focus_ = nullptr;
  BOOL visible_ = FALSE;
};

class FakeEnvironment final : public Fake<ICoreWebView2Environment2> {
 public:
  FakeEnvironment() : Fake({kIID_Environment, kIID_Environment2}) {}
  STDMETHODIMP CreateCoreWebView2Controller(HWND parent,
                                            ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    Say(std::string("CreateCoreWebView2Controller parent=") + (parent ? "set" : "null"));
    // The handler and the environment are both kept until the queued task runs and releases them.
    handler->AddRef();
    AddRef();
    Later([this, handler] {
      if (g_mode == "controller-fail") {
        handler->Invoke(E_FAIL, nullptr);
      } else {
        // The new view's first reference goes to the controller, and the view takes its own
        // reference on this environment.
        auto* controller = new FakeController(new FakeWebView(this));
        handler->Invoke(S_OK, controller);
        // Drops the creator's reference, so the handler must AddRef to keep the controller.
        controller->Release();
      }
      handler->Release();
      Release();
    });
    return S_OK;
  }
  STDMETHODIMP CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                        ICoreWebView2WebResourceRequest** request) override {
    std::string body;
    // Post data is read in 4096-byte chunks until a read fails or returns nothing, and null
    // strings become empty.
    if (postData) {
      char buffer[4096];
      ULONG got = 0;
      while (SUCCEEDED(postData->Read(buffer, sizeof buffer, &got)) && got > 0) body.append(buffer, got);
    }
    *request = new FakeRequest(uri ? uri : L"", method ? method : L"", body, headers ? headers : L"");
    return S_OK;
  }
};

FakeWebView::FakeWebView(FakeEnvironment* environment) : Fake({kIID_WebView, kIID_WebView2, kIID_WebView11}),
                                                         environment_(environment) {
  // Each view keeps its environment alive until the view is destroyed.
  environment_->AddRef();
}
FakeWebView::~FakeWebView() {
  // Releases every stored event handler and the host object, skipping slots that are still null.
  for (IUnknown* p : std::initializer_list<IUnknown*>{completed_, response_, domLoaded_, menu_, hostObject_}) {
    if (p) p->Release();
  }
  environment_->Release();
}
STDMETHODIMP FakeWebView::get_Environment(ICoreWebView2Environment** environment) {
  environment_->AddRef();
  *environment = environment_;
  return S_OK;
}

class FakeRuntime final : public Runtime {
 public:
  HRESULT GetVersion(LPWSTR* version) override {
    *version = CoTaskCopy(L"120.0.0.0");
    return S_OK;
  }
  HRESULT CreateEnvironment(PCWSTR userDataFolder,
                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) override {
    Say(std::string("CreateEnvironment userData=") + (userDataFolder && *userDataFolder ? "set" : "empty"));
    // "refuse" fails at once and never calls the handler.
    if (g_mode == "refuse") return E_ACCESSDENIED;
    handler->AddRef();
    // Success and "env-fail" both answer later, from the message loop.
    Later([handler] {
      if (g_mode == "env-fail") {
        handler->Invoke(E_FAIL, nullptr);
      } else {
        auto* environment = new FakeEnvironment();
        handler->Invoke(S_OK, environment);
        environment->Release();
      }
      handler->Release();
    });
    return S_OK;
  }
};

}  // namespace

// The globals are read when each call happens, not captured per object, so calling this again
// changes the behaviour of fakes that already exist.
std::unique_ptr<Runtime> MakeFakeWebView2(const std::string& mode, const std::string& page,
                                          void (*print)(const std::string&)) {
  g_mode = mode;
  g_page = page;
  g_print = print;
  return std::make_unique<FakeRuntime>();
}

}  // namespace browsercheck
