// The stand-in WebView2 runtime's objects: environment, controller, web view, settings, web
// resource requests and responses, event arguments, and the export the launcher's loader calls.
// Every completion and event is delivered later from the runtime's message window (Later), never
// inside the launcher's call that caused it.
#include "Runtime_win.h"

// Slots the launcher is not expected to call report themselves in the log.
#define VLM_WV2_UNEXPECTED_CALL(signature) ::webview2standin::NotImplemented(signature)
#include "web/WebView2Interfaces_win.h"

#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Fetch_win.h"
#include "PageMarkers.h"

namespace webview2standin {
namespace {

using namespace vlm::webview2;

// The default User-Agent when the launcher sets none.
constexpr char kDefaultUserAgent[] = "Mozilla/5.0 (Windows NT 10.0; Win32) VLM-WebView2-StandIn/130.0";
// Counts redirects followed per resource. The fetch loop runs hops 0 through 10, so at most 11
// requests go out, and an eleventh redirect response ends the resource as
// "failed=too-many-redirects".
constexpr int kMaxRedirects = 10;

// ---- COM plumbing ----

template <typename I>
class Object : public I {
 public:
  Object() = default;
  virtual ~Object() = default;
  // Hands back the same I* for IUnknown and for every IID the subclass's Answers accepts, adding a
  // reference the caller owns. Any other IID clears *out and gives E_NOINTERFACE.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid == IID_IUnknown || Answers(riid)) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  // The count is atomic because references are taken and dropped both on fetch worker threads and
  // on the runtime window's thread.
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
  // Returns the count after the decrement. The object deletes itself when that reaches zero, so
  // nothing may touch it after the Release that returns 0.
  STDMETHODIMP_(ULONG) Release() override {
    const long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  // Each subclass lists the IIDs it serves besides IUnknown. Most here return false, so those
  // objects answer only IUnknown and are used through the pointer they were created as.
  virtual bool Answers(REFIID riid) const = 0;

 private:
  // Starts at one, so a `new` of any Object yields one reference owned by the creator. The creator
  // must Release it or hand it to an adopting Ref.
  std::atomic<long> refs_{1};
};

// An owned COM reference.
template <typename T>
class Ref {
 public:
  Ref() = default;
  // With addRef false the Ref adopts a reference the caller already holds. An example is a freshly
  // made object whose starting count of one becomes this Ref's.
  explicit Ref(T* p, bool addRef = true) : p_(p) {
    if (p_ && addRef) p_->AddRef();
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  // The incoming pointer is AddRef'd before the old one is released. Assigning a Ref that points
  // at the same object therefore never lets its count touch zero in between.
  Ref& operator=(const Ref& o) {
    if (this != &o) {
      if (o.p_) o.p_->AddRef();
      if (p_) p_->Release();
      p_ = o.p_;
    }
    return *this;
  }
  ~Ref() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

// Pairs the token given to the launcher with a held reference to its handler. Nothing here removes
// an entry by token; the lists only empty when their owner closes.
template <typename H>
struct Registered {
  __int64 token;
  Ref<H> handler;
};

template <typename H>
HRESULT AddHandler(std::vector<Registered<H>>& list, H* handler, EventRegistrationToken* token, const char* name) {
  // A null handler or token gives E_INVALIDARG; nothing is registered or logged.
  if (!handler || !token) return E_INVALIDARG;
  // One counter serves every handler kind and every object in the process, so tokens never repeat:
  // the first registration gets 1, the next 2, and so on.
  static __int64 next = 1;
  token->value = next++;
  list.push_back({token->value, Ref<H>(handler)});
  Log(std::string("AddHandler ") + name);
  return S_OK;
}

// Copies the handler references before an event is raised. A handler that registers another
// handler, or closes the controller and so clears the list, then neither disturbs the loop nor
// frees a handler still inside Invoke.
template <typename H>
std::vector<Ref<H>> Snapshot(const std::vector<Registered<H>>& list) {
  std::vector<Ref<H>> out;
  for (const auto& r : list) out.push_back(r.handler);
  return out;
}

// Log form of a BOOL: any non-zero value prints "1".
std::string BoolText(BOOL value) { return value ? "1" : "0"; }

// ---- web resources ----

class RequestHeaders;

// One request's contents. A Request and every RequestHeaders made from it share this through
// shared_ptr, so a header set through get_Headers shows up in the data
// NavigateWithWebResourceRequest copies.
struct RequestData {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;
};

class RequestHeaders final : public Object<ICoreWebView2HttpRequestHeaders> {
 public:
  explicit RequestHeaders(std::shared_ptr<RequestData> data) : data_(std::move(data)) {}
  // Replaces the value of the first held header that HasHeader matches by name, keeping that
  // header's original name spelling; otherwise appends. With "Accept: a" held, SetHeader("Accept",
  // "b") leaves the single header "Accept: b".
  STDMETHODIMP SetHeader(LPCWSTR name, LPCWSTR value) override {
    if (!name || !value) return E_INVALIDARG;
    const std::string n = Utf8(name);
    for (auto& h : data_->headers) {
      if (HasHeader({h}, n)) {
        h.value = Utf8(value);
        return S_OK;
      }
    }
    data_->headers.push_back({n, Utf8(value)});
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  std::shared_ptr<RequestData> data_;
};

class Request final : public Object<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::shared_ptr<RequestData> data) : data_(std::move(data)) {}
  // Read by NavigateWithWebResourceRequest, which copies the data rather than keeping it.
  const RequestData& data() const { return *data_; }
  // The address comes back as CoTaskMem text the caller frees. A failed copy gives E_OUTOFMEMORY.
  STDMETHODIMP get_Uri(LPWSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = CoTaskCopy(Wide(data_->url));
    return *uri ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP get_Headers(ICoreWebView2HttpRequestHeaders** headers) override {
    // Each call makes a new headers object over the same shared data and hands the caller its
    // starting reference.
    if (!headers) return E_POINTER;
    *headers = new RequestHeaders(data_);
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  std::shared_ptr<RequestData> data_;
};

// Holds its own copy of one response's headers. ResponseView makes a fresh copy on each
// get_Headers, so changes cannot reach the response.
class ResponseHeaders final : public Object<ICoreWebView2HttpResponseHeaders> {
 public:
  explicit ResponseHeaders(std::vector<HttpHeader> headers) : headers_(std::move(headers)) {}
  STDMETHODIMP Contains(LPCWSTR name, BOOL* contains) override {
    if (!name || !contains) return E_POINTER;
    *contains = HasHeader(headers_, Utf8(name)) ? TRUE : FALSE;
    return S_OK;
  }
  STDMETHODIMP GetHeader(LPCWSTR name, LPWSTR* value) override {
    if (!name || !value) return E_POINTER;
    *value = nullptr;
    const std::string n = Utf8(name);
    // An absent header gives HRESULT_FROM_WIN32(ERROR_NOT_FOUND) with *value left null.
    if (!HasHeader(headers_, n)) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    *value = CoTaskCopy(Wide(HeaderValue(headers_, n)));
    return *value ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  std::vector<HttpHeader> headers_;
};

// Builds a memory stream whose HGLOBAL is freed on its final release. The bytes are written, then
// the stream seeks back so the reader starts at the first byte. Empty content gives an empty
// stream; nullptr comes only when no stream can be made. The caller owns the one reference
// returned.
IStream* StreamOver(const std::string& bytes) {
  IStream* stream = nullptr;
  if (FAILED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) return nullptr;
  ULONG written = 0;
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

class ResponseView final : public Object<ICoreWebView2WebResourceResponseView> {
 public:
  // One response of one hop. The address is kept only for the GetContent log line.
  ResponseView(std::string url, FetchResponse response) : url_(std::move(url)), response_(std::move(response)) {}
  STDMETHODIMP get_Headers(ICoreWebView2HttpResponseHeaders** headers) override {
    if (!headers) return E_POINTER;
    *headers = new ResponseHeaders(response_.headers);
    return S_OK;
  }
  // Logs at once, then completes later with a new stream over a copy of the content. The captured
  // Ref keeps the handler alive until the task runs. The stream reference is released right after
  // Invoke, so a handler that wants the stream afterwards must AddRef it.
  STDMETHODIMP GetContent(ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) override {
    if (!handler) return E_INVALIDARG;
    Log("GetContent " + url_ + " bytes=" + std::to_string(response_.content.size()));
    Ref<ICoreWebView2WebResourceResponseViewGetContentCompletedHandler> keep(handler);
    const std::string content = response_.content;
    Later([keep, content]() {
      IStream* stream = StreamOver(content);
      keep->Invoke(stream ? S_OK : E_OUTOFMEMORY, stream);
      if (stream) stream->Release();
    });
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  std::string url_;
  FetchResponse response_;
};

class ResponseReceivedArgs final : public Object<ICoreWebView2WebResourceResponseReceivedEventArgs> {
 public:
  // Adopts the references its caller made with `new`, so these two objects live exactly as long as
  // the args.
  ResponseReceivedArgs(Request* request, ResponseView* response) : request_(request, false), response_(response, false) {}
  STDMETHODIMP get_Request(ICoreWebView2WebResourceRequest** request) override {
    if (!request) return E_POINTER;
    // Each getter adds a reference for the caller before handing out the held object.
    request_->AddRef();
    *request = request_.get();
    return S_OK;
  }
  STDMETHODIMP get_Response(ICoreWebView2WebResourceResponseView** response) override {
    if (!response) return E_POINTER;
    response_->AddRef();
    *response = response_.get();
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  Ref<Request> request_;
  Ref<ResponseView> response_;
};

// These arguments carry nothing; handlers only learn that the event happened.
class NavigationCompletedArgs final : public Object<ICoreWebView2NavigationCompletedEventArgs> {
 protected:
  bool Answers(REFIID) const override { return false; }
};
class DOMContentLoadedArgs final : public Object<ICoreWebView2DOMContentLoadedEventArgs> {
 protected:
  bool Answers(REFIID) const override { return false; }
};

class NewWindowArgs final : public Object<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string url) : url_(std::move(url)) {}
  bool handled() const { return handled_; }
  STDMETHODIMP get_Uri(LPWSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = CoTaskCopy(Wide(url_));
    return *uri ? S_OK : E_OUTOFMEMORY;
  }
  // Any non-zero BOOL counts as handled. All handlers share one args object, so the last
  // put_Handled call decides.
  STDMETHODIMP put_Handled(BOOL handled) override {
    handled_ = handled != FALSE;
    return S_OK;
  }

 protected:
  // It also answers its own IID, so a handler that queries for it gets the same object back.
  bool Answers(REFIID riid) const override { return riid == kIID_NewWindowRequestedEventArgs; }

 private:
  std::string url_;
  bool handled_ = false;
};

class KeyArgs final : public Object<ICoreWebView2AcceleratorKeyPressedEventArgs> {
 public:
  // The runtime raises only key-down events here, with the virtual key as given to RaiseKey.
  KeyArgs(COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key) : kind_(kind), key_(key) {}
  bool handled() const { return handled_; }
  STDMETHODIMP get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }
  STDMETHODIMP get_VirtualKey(UINT* key) override {
    if (!key) return E_POINTER;
    *key = key_;
    return S_OK;
  }
  STDMETHODIMP put_Handled(BOOL handled) override {
    handled_ = handled != FALSE;
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  COREWEBVIEW2_KEY_EVENT_KIND kind_;
  UINT key_;
  bool handled_ = false;
};

class FocusArgs final : public Object<ICoreWebView2MoveFocusRequestedEventArgs> {
 public:
  explicit FocusArgs(COREWEBVIEW2_MOVE_FOCUS_REASON reason) : reason_(reason) {}
  bool handled() const { return handled_; }
  STDMETHODIMP get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) override {
    if (!reason) return E_POINTER;
    *reason = reason_;
    return S_OK;
  }
  // As with the key arguments, every handler sees one object and the last put_Handled wins.
  STDMETHODIMP put_Handled(BOOL handled) override {
    handled_ = handled != FALSE;
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  COREWEBVIEW2_MOVE_FOCUS_REASON reason_;
  bool handled_ = false;
};

class MenuItem final : public Object<ICoreWebView2ContextMenuItem> {
 public:
  explicit MenuItem(std::string name) : name_(std::move(name)) {}
  STDMETHODIMP get_Name(LPWSTR* name) override {
    if (!name) return E_POINTER;
    *name = CoTaskCopy(Wide(name_));
    return *name ? S_OK : E_OUTOFMEMORY;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  std::string name_;
};

// Holds the names of context-menu items. Handlers may remove entries, and RaiseContextMenu reads
// names() afterwards to log what is left.
class MenuItems final : public Object<ICoreWebView2ContextMenuItemCollection> {
 public:
  explicit MenuItems(std::vector<std::string> names) : names_(std::move(names)) {}
  const std::vector<std::string>& names() const { return names_; }
  STDMETHODIMP get_Count(UINT32* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<UINT32>(names_.size());
    return S_OK;
  }
  // Makes a new MenuItem copying the name on each call, so two calls for one index give two
  // distinct objects.
  STDMETHODIMP GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    // An index equal to the count or above gives E_INVALIDARG with *item left null.
    if (index >= names_.size()) return E_INVALIDARG;
    *item = new MenuItem(names_[index]);
    return S_OK;
  }
  // Later items shift down: removing index 0 from {"back", "forward"} leaves "forward" at index 0.
  STDMETHODIMP RemoveValueAtIndex(UINT32 index) override {
    if (index >= names_.size()) return E_INVALIDARG;
    names_.erase(names_.begin() + index);
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  std::vector<std::string> names_;
};

class MenuTarget final : public Object<ICoreWebView2ContextMenuTarget> {
 public:
  explicit MenuTarget(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind) : kind_(kind) {}
  STDMETHODIMP get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* kind) override {
    if (!kind) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind_;
};

class MenuArgs final : public Object<ICoreWebView2ContextMenuRequestedEventArgs> {
 public:
  // These Refs use the AddRef-ing constructor, so the args hold their own references to the items
  // and the target.
  MenuArgs(MenuItems* items, MenuTarget* target) : items_(items), target_(target) {}
  STDMETHODIMP get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) override {
    if (!items) return E_POINTER;
    items_->AddRef();
    *items = items_.get();
    return S_OK;
  }
  STDMETHODIMP get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** target) override {
    if (!target) return E_POINTER;
    target_->AddRef();
    *target = target_.get();
    return S_OK;
  }

 protected:
  bool Answers(REFIID) const override { return false; }

 private:
  Ref<MenuItems> items_;
  Ref<MenuTarget> target_;
};

// ---- settings ----

class Settings final : public Object<ICoreWebView2Settings7> {
 public:
  // Read by StartNavigation when a navigation begins. A change applies to navigations started
  // afterwards, not to one already fetching.
  std::string userAgent = kDefaultUserAgent;

  // The boolean setters only log "Setting <Name> 1" or "0"; nothing reads their values back.
  STDMETHODIMP put_AreDefaultScriptDialogsEnabled(BOOL v) override { return Set("AreDefaultScriptDialogsEnabled", v); }
  STDMETHODIMP put_IsStatusBarEnabled(BOOL v) override { return Set("IsStatusBarEnabled", v); }
  STDMETHODIMP put_AreDevToolsEnabled(BOOL v) override { return Set("AreDevToolsEnabled", v); }
  STDMETHODIMP put_IsZoomControlEnabled(BOOL v) override { return Set("IsZoomControlEnabled", v); }
  STDMETHODIMP put_IsBuiltInErrorPageEnabled(BOOL v) override { return Set("IsBuiltInErrorPageEnabled", v); }
  // A null value gives E_INVALIDARG and leaves the User-Agent unchanged.
  STDMETHODIMP put_UserAgent(LPCWSTR value) override {
    if (!value) return E_INVALIDARG;
    userAgent = Utf8(value);
    Log("Setting UserAgent " + userAgent);
    return S_OK;
  }
  STDMETHODIMP put_AreBrowserAcceleratorKeysEnabled(BOOL v) override { return Set("AreBrowserAcceleratorKeysEnabled", v); }
  STDMETHODIMP put_IsPasswordAutosaveEnabled(BOOL v) override { return Set("IsPasswordAutosaveEnabled", v); }
  STDMETHODIMP put_IsGeneralAutofillEnabled(BOOL v) override { return Set("IsGeneralAutofillEnabled", v); }
  STDMETHODIMP put_IsPinchZoomEnabled(BOOL v) override { return Set("IsPinchZoomEnabled", v); }
  STDMETHODIMP put_IsSwipeNavigationEnabled(BOOL v) override { return Set("IsSwipeNavigationEnabled", v); }

 protected:
  bool Answers(REFIID riid) const override {
    // ICoreWebView2Settings is answered always. Settings7 is answered unless behaviour.ini's
    // settings7 key is "0". The IIDs between them are never answered.
    return riid == kIID_Settings || (riid == kIID_Settings7 && Behaviour("settings7") != "0");
  }

 private:
  HRESULT Set(const char* name, BOOL value) {
    Log(std::string("Setting ") + name + " " + BoolText(value));
    return S_OK;
  }
};

// ---- the page window ----

class WebView;

// The current page. It is set by DeliverDocument or by an about:blank navigation, and read by
// Redraw and by the forms, links and address RunCommand works with.
struct PageState {
  bool loaded = false;
  std::string url;
  std::string html;
  PageMarkers markers;
};

LRESULT CALLBACK PageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Finds the module that contains PageWindowProc, which is this DLL rather than the host program.
// No module reference is added, so nothing has to free it. Window classes, windows and the logged
// DLL path all use it.
HINSTANCE ThisModule() {
  HINSTANCE instance = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&PageWindowProc), &instance);
  return instance;
}

// The text a page or pop-up window draws (UTF-16), kept as a window property-like map.
struct WindowText {
  std::wstring text;
  // Fill colour of the client area, applied on each paint.
  COLORREF background;
  // Set true for a controller's page window and false for pop-ups.
  bool page;
};

void RegisterWindowClasses() {
  // The flag is set before registering, so a failed registration is not tried again. Both classes
  // run PageWindowProc. No background brush is set, since WM_PAINT fills the whole client area
  // itself.
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PageWindowProc;
  wc.hInstance = ThisModule();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"VLMWebView2Page";
  ::RegisterClassExW(&wc);
  // The same structure is reused with only the class name changed.
  wc.lpszClassName = L"VLMWebView2Popup";
  ::RegisterClassExW(&wc);
}

// The WindowText held in GWLP_USERDATA. It is null before WM_NCCREATE and after WM_NCDESTROY.
WindowText* TextOf(HWND hwnd) { return reinterpret_cast<WindowText*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT CALLBACK PageWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The earliest message that carries the creation parameter. Storing the WindowText pointer
    // here lets every later message find it, and from then on the window owns that memory.
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    // Erasing is skipped because WM_PAINT fills every client pixel, which avoids a flash of an
    // empty background before the text is drawn.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc;
      ::GetClientRect(hwnd, &rc);
      WindowText* text = TextOf(hwnd);
      // Without a WindowText the client area is simply painted white.
      HBRUSH brush = ::CreateSolidBrush(text ? text->background : RGB(255, 255, 255));
      ::FillRect(dc, &rc, brush);
      ::DeleteObject(brush);
      if (text && !text->text.empty()) {
        // The negative height asks for a 13-pixel character height. MS UI Gothic with the
        // Shift-JIS character set is used, and the font is made and deleted on every paint.
        HFONT font = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS UI Gothic");
        HGDIOBJ old = ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        // 8-pixel margin on each side. DT_WORDBREAK wraps long lines, DT_NOPREFIX shows '&' as
        // written, and DT_EDITCONTROL leaves out a partly visible last line.
        RECT inner = {rc.left + 8, rc.top + 8, rc.right - 8, rc.bottom - 8};
        ::DrawTextW(dc, text->text.c_str(), static_cast<int>(text->text.size()), &inner,
                    DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        ::SelectObject(dc, old);
        ::DeleteObject(font);
      }
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    // The last message a window gets. Its WindowText is freed and the slot cleared, so later
    // lookups see null rather than freed memory.
    case WM_NCDESTROY: {
      delete TextOf(hwnd);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// Converts UTF-8 to UTF-16 and widens each LF to CR LF: "a\nb" becomes L"a\r\nb". A CR LF already
// in the text becomes CR CR LF.
std::wstring DrawnText(const std::string& utf8) {
  std::wstring text = Wide(utf8);
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\n') out += L"\r\n";
    else out.push_back(c);
  }
  return out;
}

// Opens a visible, unowned top-level window at 60,60, sized 640 by 480 and titled with the
// address. It draws a fixed heading and the address. The window owns its text once created, and
// the log line is written whether or not a window was made.
void OpenPopup(const std::string& url) {
  RegisterWindowClasses();
  auto* text = new WindowText{DrawnText("WebView2 pop-up window\n" + url), RGB(255, 255, 255), false};
  HWND popup = ::CreateWindowExW(0, L"VLMWebView2Popup", Wide(url).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                                 640, 480, nullptr, nullptr, ThisModule(), text);
  if (!popup) delete text;
  Log("PopupWindow " + url);
}

// ---- environment, controller, web view ----

class Environment;
class Controller;

// RunCommand's view=N picks the Nth entry, counting from 1. Entries join in the WebView
// constructor and leave in its destructor, so a closed view keeps its place while anything still
// holds a reference to it.
std::vector<WebView*> g_views;  // alive web views, in creation order

// Holds the page, the current navigation's number and the handler lists. Its events all run as
// Later tasks on the runtime window's thread.
class WebView final : public Object<ICoreWebView2_11> {
 public:
  WebView(Environment* environment, Settings* settings);
  ~WebView() override;

  // Set by the Controller constructor. Closed clears the window, and the Controller destructor
  // clears the controller pointer.
  void SetWindow(HWND window) { window_ = window; }
  void SetController(Controller* controller) { controller_ = controller; }
  Controller* controller() const { return controller_; }
  void RaiseContextMenu(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind);
  HWND window() const { return window_; }
  const PageState& page() const { return page_; }
  Settings* settings() const { return settings_.get(); }
  void Closed();

  // A navigation of the top level: by the launcher or by the page itself.
  void StartNavigation(RequestData request, std::vector<HttpHeader> extra = {});
  void RaiseNewWindow(const std::string& url);
  void CallHostObject(const std::string& name, const std::vector<std::string>& arguments);

  // ICoreWebView2
  STDMETHODIMP get_Settings(ICoreWebView2Settings** settings) override {
    if (!settings) return E_POINTER;
    settings_->AddRef();
    *settings = settings_.get();
    return S_OK;
  }
  // A plain GET for the address, taking the same path as navigations started by commands.
  STDMETHODIMP Navigate(LPCWSTR uri) override {
    if (!uri) return E_INVALIDARG;
    const std::string url = Utf8(uri);
    Log("Navigate " + url);
    RequestData request;
    request.url = url;
    StartNavigation(std::move(request));
    return S_OK;
  }
  STDMETHODIMP add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                       EventRegistrationToken* token) override {
    return AddHandler(completed_, h, token, "NavigationCompleted");
  }
  // The script is only logged; nothing runs it. A given handler is called later with S_OK and the
  // JSON text "null".
  STDMETHODIMP ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    Log("ExecuteScript " + Utf8(script));
    if (handler) {
      // Its Invoke (slot 3) takes the error code and the result as JSON.
      struct Completed : IUnknown {
        virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, LPCWSTR json) = 0;
      };
      // The task holds the handler alive as an IUnknown and calls it through Completed, whose
      // first slot after IUnknown's three is Invoke.
      Ref<IUnknown> keep(reinterpret_cast<IUnknown*>(handler));
      Later([keep]() { reinterpret_cast<Completed*>(keep.get())->Invoke(S_OK, L"null"); });
    }
    return S_OK;
  }
  STDMETHODIMP add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                      EventRegistrationToken* token) override {
    return AddHandler(newWindow_, h, token, "NewWindowRequested");
  }
  // The name is logged even when the object is then rejected. Only a non-null VT_DISPATCH VARIANT
  // is kept. A name added twice keeps both entries, and CallHostObject uses the later one.
  STDMETHODIMP AddHostObjectToScript(LPCWSTR name, VARIANT* object) override {
    if (!name || !object) return E_INVALIDARG;
    Log("AddHostObjectToScript " + Utf8(name));
    if (object->vt != VT_DISPATCH || !object->pdispVal) return E_INVALIDARG;
    hostObjects_.push_back({Utf8(name), Ref<IDispatch>(object->pdispVal)});
    return S_OK;
  }
  // ICoreWebView2_2
  STDMETHODIMP add_WebResourceResponseReceived(ICoreWebView2WebResourceResponseReceivedEventHandler* h,
                                               EventRegistrationToken* token) override {
    return AddHandler(responses_, h, token, "WebResourceResponseReceived");
  }
  STDMETHODIMP NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) override;
  STDMETHODIMP add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* h,
                                    EventRegistrationToken* token) override {
    return AddHandler(domLoaded_, h, token, "DOMContentLoaded");
  }
  STDMETHODIMP get_Environment(ICoreWebView2Environment** environment) override;
  // ICoreWebView2_11
  STDMETHODIMP add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* h,
                                        EventRegistrationToken* token) override {
    return AddHandler(contextMenu_, h, token, "ContextMenuRequested");
  }

 protected:
  bool Answers(REFIID riid) const override {
    // ICoreWebView2 and ICoreWebView2_2 are answered always. ICoreWebView2_11, which carries
    // ContextMenuRequested, is answered unless behaviour.ini's webview11 key is "0".
    return riid == kIID_WebView || riid == kIID_WebView2 || (riid == kIID_WebView11 && Behaviour("webview11") != "0");
  }

 private:
  struct HostObject {
    std::string name;
    Ref<IDispatch> object;
  };

  void Redraw();
  void DeliverResponse(const std::string& url, const std::string& method, const FetchResponse& response);
  void DeliverDocument(long id, const std::string& url, const FetchResponse& response);
  void DeliverCompleted(long id, const std::string& url, const std::string& outcome);

  // Keeps the Environment alive for get_Environment as long as the view lives.
  Ref<ICoreWebView2Environment> environment_;
  Ref<Settings> settings_;
  Controller* controller_ = nullptr;  // the controller that owns this view, while it lives
  HWND window_ = nullptr;
  PageState page_;
  long navigation_ = 0;     // the current top-level navigation
  // True from StartNavigation until the current navigation's completion is delivered. A navigation
  // started while it is true first queues a canceled completion for the one it replaces.
  bool navigating_ = false;
  // The address the current navigation started at. It is reported with a canceled completion if
  // the navigation is replaced.
  std::string navigatingUrl_;
  // Set by Closed. StartNavigation and every event delivery check it and do nothing once it is
  // set.
  bool closed_ = false;
  std::vector<Registered<ICoreWebView2NavigationCompletedEventHandler>> completed_;
  std::vector<Registered<ICoreWebView2NewWindowRequestedEventHandler>> newWindow_;
  std::vector<Registered<ICoreWebView2WebResourceResponseReceivedEventHandler>> responses_;
  std::vector<Registered<ICoreWebView2DOMContentLoadedEventHandler>> domLoaded_;
  std::vector<Registered<ICoreWebView2ContextMenuRequestedEventHandler>> contextMenu_;
  std::vector<HostObject> hostObjects_;
};

class Controller final : public Object<ICoreWebView2Controller4> {
 public:
  // Adopts the view's starting reference, so the controller alone keeps the view alive. The child
  // page window fills the parent's client area at the time of creation, and the view is told both
  // its window and its controller.
  Controller(WebView* view, HWND parent) : view_(view, false), parent_(parent) {
    RegisterWindowClasses();
    RECT rc = {};
    if (parent) ::GetClientRect(parent, &rc);
    bounds_ = rc;
    auto* text = new WindowText{L"", RGB(255, 255, 255), true};
    window_ = ::CreateWindowExW(0, L"VLMWebView2Page", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE, rc.left, rc.top,
                                rc.right - rc.left, rc.bottom - rc.top, parent, nullptr, ThisModule(), text);
    // When creation fails the text is freed here, and the view gets a null window, so Redraw and
    // the window calls below do nothing.
    if (!window_) delete text;
    view_->SetWindow(window_);
    view_->SetController(this);
  }
  ~Controller() override {
    // Clears the view's back pointer, so RunCommand's key and tab commands report no controller
    // once this controller is gone.
    view_->SetController(nullptr);
    if (window_ && ::IsWindow(window_)) ::DestroyWindow(window_);
  }

  // A key pressed in the page, with Ctrl held or not (the thread's keyboard state says so while
  // the handlers run, as it does for a real key).
  void RaiseKey(UINT key, bool ctrl) {
    // The task keeps the controller alive and checks closed_, because Close may run before it.
    Ref<Controller> self(this);
    Later([self, key, ctrl]() {
      if (self->closed_) return;
      // Ctrl is forced down (0x80) or up in both VK_CONTROL and VK_LCONTROL for the handlers, and
      // the saved state is put back afterwards. "key 70 ctrl" therefore shows Ctrl down only while
      // the handlers run.
      BYTE saved[256] = {};
      ::GetKeyboardState(saved);
      BYTE state[256];
      std::memcpy(state, saved, sizeof state);
      state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
      ::SetKeyboardState(state);
      // One args object serves all handlers, so the logged handled flag is the last put_Handled
      // value.
      auto* args = new KeyArgs(kKeyDown, key);
      for (const auto& h : Snapshot(self->keys_)) h->Invoke(self.get(), args);
      const bool handled = args->handled();
      args->Release();
      ::SetKeyboardState(saved);
      Log("AcceleratorKeyPressed " + std::to_string(key) + " ctrl=" + (ctrl ? "1" : "0") +
          " handled=" + (handled ? "1" : "0"));
    });
  }
  // Tab (next) or Shift+Tab (previous) at the page's last or first element.
  void RaiseMoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    Ref<Controller> self(this);
    // Like RaiseKey, the task holds the controller and drops the event if Close ran first.
    Later([self, reason]() {
      if (self->closed_) return;
      auto* args = new FocusArgs(reason);
      for (const auto& h : Snapshot(self->moveFocus_)) h->Invoke(self.get(), args);
      const bool handled = args->handled();
      args->Release();
      Log("MoveFocusRequested " + std::to_string(reason) + " handled=" + (handled ? "1" : "0"));
    });
  }

  STDMETHODIMP get_IsVisible(BOOL* visible) override {
    if (!visible) return E_POINTER;
    *visible = visible_ ? TRUE : FALSE;
    return S_OK;
  }
  // SW_SHOWNA shows the page window without activating it, so keyboard focus stays where it was.
  STDMETHODIMP put_IsVisible(BOOL visible) override {
    visible_ = visible != FALSE;
    Log("Setting IsVisible " + BoolText(visible));
    if (window_) ::ShowWindow(window_, visible_ ? SW_SHOWNA : SW_HIDE);
    return S_OK;
  }
  // The rectangle holds edges, not sizes: Bounds 10,20,810,620 moves the window to 10,20 with a
  // size of 800 by 600.
  STDMETHODIMP put_Bounds(RECT bounds) override {
    bounds_ = bounds;
    Log("Setting Bounds " + std::to_string(bounds.left) + "," + std::to_string(bounds.top) + "," +
        std::to_string(bounds.right) + "," + std::to_string(bounds.bottom));
    if (window_) {
      ::MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
    }
    return S_OK;
  }
  // The reason is only logged. Focus goes to the page window when there is one.
  STDMETHODIMP MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    Log("MoveFocus " + std::to_string(reason));
    if (window_) ::SetFocus(window_);
    return S_OK;
  }
  STDMETHODIMP add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* h,
                                      EventRegistrationToken* token) override {
    return AddHandler(moveFocus_, h, token, "MoveFocusRequested");
  }
  STDMETHODIMP add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                         EventRegistrationToken* token) override {
    return AddHandler(keys_, h, token, "AcceleratorKeyPressed");
  }
  STDMETHODIMP put_ParentWindow(HWND parent) override {
    // Only the low 32 bits of the handle are logged. The page window is reparented at once.
    Log("Setting ParentWindow " + Hex32(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent))));
    parent_ = parent;
    if (window_) ::SetParent(window_, parent);
    return S_OK;
  }
  STDMETHODIMP Close() override {
    // A second Close returns S_OK and does nothing.
    if (closed_) return S_OK;
    closed_ = true;
    Log("Close");
    // The window is destroyed first, then the view drops its handlers and pending results. Last,
    // this controller's handler references are released. The view itself stays referenced until
    // the controller is released.
    if (window_ && ::IsWindow(window_)) ::DestroyWindow(window_);
    window_ = nullptr;
    view_->Closed();
    moveFocus_.clear();
    keys_.clear();
    return S_OK;
  }
  STDMETHODIMP get_CoreWebView2(ICoreWebView2** webView) override {
    if (!webView) return E_POINTER;
    *webView = nullptr;
    // After Close the view is not handed out: E_FAIL with *webView null.
    if (closed_) return E_FAIL;
    view_->AddRef();
    *webView = view_.get();
    return S_OK;
  }
  STDMETHODIMP put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
    char text[16];
    // Logged as eight hex digits in A, R, G, B order: A=255, R=0, G=128, B=255 gives "FF0080FF".
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", color.A, color.R, color.G, color.B);
    Log(std::string("Setting DefaultBackgroundColor ") + text);
    if (window_) {
      // The colour only changes the fill while no page has loaded, and alpha is ignored. Redraw
      // later sets white again.
      if (WindowText* t = TextOf(window_); t && !view_->page().loaded) {
        t->background = RGB(color.R, color.G, color.B);
        ::InvalidateRect(window_, nullptr, TRUE);
      }
    }
    return S_OK;
  }
  STDMETHODIMP put_RasterizationScale(double scale) override {
    char text[32];
    // Four decimals: 1.25 is logged as "1.2500".
    std::snprintf(text, sizeof text, "%.4f", scale);
    Log(std::string("Setting RasterizationScale ") + text);
    return S_OK;
  }
  STDMETHODIMP put_ShouldDetectMonitorScaleChanges(BOOL value) override {
    Log("Setting ShouldDetectMonitorScaleChanges " + BoolText(value));
    return S_OK;
  }
  STDMETHODIMP put_AllowExternalDrop(BOOL value) override {
    Log("Setting AllowExternalDrop " + BoolText(value));
    return S_OK;
  }

 protected:
  bool Answers(REFIID riid) const override {
    return riid == kIID_Controller || riid == kIID_Controller2 || riid == kIID_Controller3 || riid == kIID_Controller4;
  }

 private:
  Ref<WebView> view_;
  HWND parent_;
  HWND window_ = nullptr;
  RECT bounds_ = {};
  bool visible_ = true;
  bool closed_ = false;
  std::vector<Registered<ICoreWebView2MoveFocusRequestedEventHandler>> moveFocus_;
  std::vector<Registered<ICoreWebView2AcceleratorKeyPressedEventHandler>> keys_;
};

class Environment final : public Object<ICoreWebView2Environment2> {
 public:
  STDMETHODIMP CreateCoreWebView2Controller(HWND parent,
                                            ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    // The call is logged before its arguments are checked. A null handler or parent gives
    // E_INVALIDARG, and controller=refuse fails right away with nothing queued.
    Log("CreateController parent=" + Hex32(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent))));
    if (!handler || !parent) return E_INVALIDARG;
    const std::string behaviour = Behaviour("controller");
    if (behaviour == "refuse") {
      Log("ControllerRefused");
      return E_FAIL;
    }
    Ref<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
    Ref<Environment> self(this);
    Later([keep, self, parent, behaviour]() {
      // controller=fail, or a parent window destroyed before the task runs, completes with E_FAIL
      // and no controller.
      if (behaviour == "fail" || !::IsWindow(parent)) {
        Log("ControllerCompleted " + Hex32(E_FAIL));
        keep->Invoke(E_FAIL, nullptr);
        return;
      }
      // Ownership: the view takes its own references to the settings and the environment, so the
      // settings' starting reference is dropped at once.
      auto* settings = new Settings();
      auto* view = new WebView(self.get(), settings);
      settings->Release();
      auto* controller = new Controller(view, parent);  // takes the view's reference
      Log("ControllerCompleted " + Hex32(S_OK));
      keep->Invoke(S_OK, controller);
      // Drops the creator's reference. A handler that took none of its own sees the controller,
      // its page window and the view destroyed here.
      controller->Release();
    });
    return S_OK;
  }
  STDMETHODIMP CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                        ICoreWebView2WebResourceRequest** request) override {
    if (!uri || !method || !request) return E_INVALIDARG;
    auto data = std::make_shared<RequestData>();
    data->url = Utf8(uri);
    data->method = Utf8(method);
    // All post data is read in 4096-byte chunks until Read fails or returns no bytes. The body
    // keeps the raw bytes.
    if (postData) {
      char buffer[4096];
      ULONG got = 0;
      while (SUCCEEDED(postData->Read(buffer, sizeof buffer, &got)) && got > 0) data->body.append(buffer, got);
    }
    // Header lines "Name: value", separated by CR LF.
    const std::string text = headers ? Utf8(headers) : std::string();
    // "Accept: a\r\nX:b" gives {"Accept", "a"} and {"X", "b"}. Lines without a colon are skipped,
    // only spaces after the colon are trimmed, and the name is kept as written. Stepping two past
    // the end stops the loop.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        data->headers.push_back({line.substr(0, colon), value});
      }
      start = end + 2;
    }
    *request = new Request(data);
    return S_OK;
  }

 protected:
  bool Answers(REFIID riid) const override { return riid == kIID_Environment || riid == kIID_Environment2; }
};

WebView::WebView(Environment* environment, Settings* settings)
    : environment_(environment), settings_(settings) {
  // The view is listed from creation, before any controller holds it, so commands can reach it as
  // soon as it exists.
  g_views.push_back(this);
}

WebView::~WebView() {
  for (auto it = g_views.begin(); it != g_views.end(); ++it) {
    if (*it == this) {
      g_views.erase(it);
      break;
    }
  }
}

// Called by Controller::Close. Raising navigation_ makes every queued task whose number no longer
// matches drop its result. Clearing the lists releases every handler and host object.
void WebView::Closed() {
  closed_ = true;
  window_ = nullptr;
  ++navigation_;  // results still on their way are dropped
  navigating_ = false;
  completed_.clear();
  newWindow_.clear();
  responses_.clear();
  domLoaded_.clear();
  contextMenu_.clear();
  hostObjects_.clear();
}

STDMETHODIMP WebView::get_Environment(ICoreWebView2Environment** environment) {
  if (!environment) return E_POINTER;
  environment_->AddRef();
  *environment = environment_.get();
  return S_OK;
}

STDMETHODIMP WebView::NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) {
  if (!request) return E_INVALIDARG;
  // Only requests this runtime made can be navigated with.
  auto* ours = static_cast<Request*>(request);
  // Copies the data, so a later SetHeader on the launcher's request cannot change this navigation.
  // Headers are logged joined by "|": {"A: 1", "B: 2"} gives "A: 1|B: 2".
  RequestData data = ours->data();
  std::string headers;
  for (const auto& h : data.headers) headers += (headers.empty() ? "" : "|") + h.name + ": " + h.value;
  Log("NavigateWithWebResourceRequest " + data.method + " " + data.url + " headers=" + headers + " body=" + data.body);
  StartNavigation(std::move(data));
  return S_OK;
}

void WebView::Redraw() {
  if (!window_) return;
  if (WindowText* t = TextOf(window_)) {
    // Title, a blank line, then the text: title "T" and text "x" give "T\n\nx". Without a title
    // only the text is drawn, and the background goes back to white.
    std::string text = page_.markers.title.empty() ? std::string() : page_.markers.title + "\n\n";
    text += page_.markers.text;
    t->text = DrawnText(text);
    t->background = RGB(255, 255, 255);
  }
  ::InvalidateRect(window_, nullptr, TRUE);
}

// The events of one top-level navigation, from a worker thread that fetches; each result is
// posted to the runtime's window and delivered there, in order.
void WebView::StartNavigation(RequestData request, std::vector<HttpHeader> extra) {
  // A closed view ignores new navigations and raises no event.
  if (closed_) return;
  if (navigating_) {
    // The navigation it replaces ends as the real runtime ends it: completed, not successful.
    const long old = navigation_;
    const std::string oldUrl = navigatingUrl_;
    Ref<WebView> self(this);
    Later([self, old, oldUrl]() { self->DeliverCompleted(old, oldUrl, "failed=canceled"); });
  }
  // If navigation_ was 4, this navigation is 5. The old worker's tasks carry 4 and drop their
  // results, including its own completion, so the replaced navigation reports only the canceled
  // completion queued above.
  const long id = ++navigation_;
  navigating_ = true;
  navigatingUrl_ = request.url;
  // Extra headers go after the request's own. Form submissions pass Content-Type, Referer and
  // Origin this way.
  for (auto& h : extra) request.headers.push_back(std::move(h));
  // GETs carry the settings' User-Agent; a request of the launcher's own carries its own header.
  std::string agent = settings_->userAgent;
  // A request carrying "User-Agent: X" fetches with X rather than the settings' value.
  if (HasHeader(request.headers, "User-Agent")) agent = HeaderValue(request.headers, "User-Agent");

  // about:blank is handled without a fetch or a thread. The page is reset to loaded and empty,
  // then redrawn, and the navigation completes "ok". No DOMContentLoaded or response events are
  // raised.
  if (request.url == "about:blank") {
    Ref<WebView> self(this);
    const std::string url = request.url;
    Later([self, id, url]() {
      if (id != self->navigation_) return;
      // Empty markers, so submit and click find no form or link on this page.
      self->page_ = PageState{true, url, "", {}};
      self->Redraw();
    });
    Later([self, id, url]() {
      if (id == self->navigation_) self->DeliverCompleted(id, url, "ok");
    });
    return;
  }

  Ref<WebView> self(this);
  // The detached worker owns copies of the request and the User-Agent, plus a reference that keeps
  // the view alive while it fetches.
  std::thread([self, id, request, agent]() mutable {
    // One resource with its redirects; every hop's response is delivered as an event. Returns
    // the final response (nullopt: failed, outcome says why) and its address.
    auto fetchFollowing = [&](FetchRequest fetch, std::string& finalUrl,
                              std::string& outcome) -> std::optional<FetchResponse> {
      for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        Log(fetch.method + " " + fetch.url + " UA=" + agent + (fetch.method == "POST" ? " body=" + fetch.body : ""));
        FetchResponse response = Fetch(fetch, agent);
        // A transport failure ends the resource with Fetch's error number in the outcome: error 5
        // gives "failed=wininet5".
        if (!response.ok) {
          outcome = "failed=wininet" + std::to_string(response.error);
          return std::nullopt;
        }
        Log("Response " + std::to_string(response.status) + " " + fetch.url + " type=" +
            HeaderValue(response.headers, "Content-Type"));
        const std::string location = HeaderValue(response.headers, "Location");
        // Only these five statuses with a non-empty Location are followed. A 3xx without Location
        // is taken as the final response and becomes the document.
        const bool redirect = (response.status == 301 || response.status == 302 || response.status == 303 ||
                               response.status == 307 || response.status == 308) &&
                              !location.empty();
        if (!redirect) {
          finalUrl = fetch.url;
          return response;
        }
        const std::string url = fetch.url;
        const std::string method = fetch.method;
        // Each redirect hop is reported as a response event, but only while this navigation is
        // still current.
        Later([self, id, url, method, response]() {
          if (id == self->navigation_) self->DeliverResponse(url, method, response);
        });
        // A relative Location is resolved against the hop's own address. An address that cannot be
        // resolved ends the resource as "failed=bad-redirect".
        const std::optional<std::string> next = ResolveUrl(fetch.url, location);
        if (!next) {
          outcome = "failed=bad-redirect";
          return std::nullopt;
        }
        Log("Redirect " + std::to_string(response.status) + " " + fetch.url + " -> " + *next);
        // 301, 302 and 303 turn a POST into a GET, dropping the body and the Content-Type and
        // Origin headers. 307 and 308 keep the method, body and headers, and a GET is unchanged
        // either way. Referer and other headers always stay.
        if (response.status != 307 && response.status != 308 && fetch.method == "POST") {
          fetch.method = "GET";
          fetch.body.clear();
          std::vector<HttpHeader> kept;
          for (auto& h : fetch.headers) {
            if (!HasHeader({h}, "Content-Type") && !HasHeader({h}, "Origin")) kept.push_back(h);
          }
          fetch.headers = kept;
        }
        fetch.url = *next;
      }
      outcome = "failed=too-many-redirects";
      return std::nullopt;
    };

    FetchRequest top;
    top.method = request.method;
    top.url = request.url;
    top.headers = request.headers;
    top.body = request.body;
    std::string outcome = "ok";
    // finalUrl changes only on success, so a failed navigation's completion reports the address it
    // started at, not the last hop.
    std::string finalUrl = top.url;
    const std::optional<FetchResponse> document = fetchFollowing(top, finalUrl, outcome);
    if (document) {
      const FetchResponse response = *document;
      const std::string url = finalUrl;
      // DeliverDocument checks the navigation number and closed_ itself.
      Later([self, id, url, response]() { self->DeliverDocument(id, url, response); });
      // Queued after the document task, so by the time handlers run the page has been set and
      // redrawn. Each handler gets new args.
      Later([self, id, url]() {
        if (id != self->navigation_ || self->closed_) return;
        Log("DOMContentLoaded " + url);
        for (const auto& h : Snapshot(self->domLoaded_)) {
          auto* args = new DOMContentLoadedArgs();
          h->Invoke(self.get(), args);
          args->Release();
        }
      });
      // The page's iframes, in order, each with the settings' User-Agent. A frame that cannot be
      // loaded leaves the top-level navigation successful, as in a browser.
      for (const std::string& src : ReadPageMarkers(response.content).iframes) {
        // Each src is resolved against the document's final address. One that cannot be resolved
        // is skipped without a log line.
        const std::optional<std::string> frameUrl = ResolveUrl(finalUrl, src);
        if (!frameUrl) continue;
        FetchRequest frame;
        frame.url = *frameUrl;
        // Each frame request names the document's final address as its Referer.
        frame.headers = {{"Referer", finalUrl}};
        std::string frameFinal = frame.url;
        std::string frameOutcome;
        const std::optional<FetchResponse> frameResponse = fetchFollowing(frame, frameFinal, frameOutcome);
        if (!frameResponse) {
          Log("FrameFailed " + frame.url + " " + frameOutcome);
          continue;
        }
        const FetchResponse got = *frameResponse;
        // The frame's final response is reported under its final address. Its redirect hops were
        // already reported inside fetchFollowing.
        Later([self, id, frameFinal, got]() {
          if (id == self->navigation_) self->DeliverResponse(frameFinal, "GET", got);
        });
      }
    }
    // The worker's reference goes with the last event, so the web view is let go on its own thread.
    Later([self = std::move(self), id, finalUrl, outcome]() {
      // Queued last, after the document, DOMContentLoaded and every frame response, and delivered
      // only if the navigation is still current.
      if (id == self->navigation_) self->DeliverCompleted(id, finalUrl, outcome);
    });
  }).detach();
}

// Each handler gets its own Request and ResponseView. The Requests share one RequestData with no
// headers, so a header one handler sets is seen by the next. The navigation number is checked by
// the callers, not here.
void WebView::DeliverResponse(const std::string& url, const std::string& method, const FetchResponse& response) {
  if (closed_) return;
  Log("WebResourceResponseReceived " + url + " status=" + std::to_string(response.status));
  auto data = std::make_shared<RequestData>();
  data->url = url;
  data->method = method;
  for (const auto& h : Snapshot(responses_)) {
    auto* request = new Request(data);
    auto* view = new ResponseView(url, response);
    // The args adopt both starting references, so releasing the args frees the request and view
    // unless a handler kept them.
    auto* args = new ResponseReceivedArgs(request, view);  // takes both references
    h->Invoke(this, args);
    args->Release();
  }
}

void WebView::DeliverDocument(long id, const std::string& url, const FetchResponse& response) {
  // Dropped unless this is still the current navigation and the view is open.
  if (id != navigation_ || closed_) return;
  page_.loaded = true;
  page_.url = url;
  page_.html = response.content;
  page_.markers = ReadPageMarkers(response.content);
  Log("Page " + url + " title=" + page_.markers.title + " forms=" + std::to_string(page_.markers.forms.size()) +
      " links=" + std::to_string(page_.markers.blankLinks.size()) +
      " iframes=" + std::to_string(page_.markers.iframes.size()));
  Redraw();
  // After the page is set and redrawn, the document itself is reported under its final address
  // with method "GET", even when the navigation was a POST.
  DeliverResponse(url, "GET", response);
}

void WebView::DeliverCompleted(long id, const std::string& url, const std::string& outcome) {
  if (closed_) return;
  // No number filter here. Callers pass the current number, or the replaced one for a canceled
  // completion, which leaves navigating_ set for the new navigation. The outcome text is only
  // logged.
  if (id == navigation_) navigating_ = false;
  Log("NavigationCompleted " + url + " " + outcome);
  for (const auto& h : Snapshot(completed_)) {
    auto* args = new NavigationCompletedArgs();
    h->Invoke(this, args);
    args->Release();
  }
}

void WebView::RaiseNewWindow(const std::string& url) {
  if (closed_) return;
  Ref<WebView> self(this);
  Later([self, url]() {
    if (self->closed_) return;
    auto handlers = Snapshot(self->newWindow_);
    auto* args = new NewWindowArgs(url);
    for (const auto& h : handlers) h->Invoke(self.get(), args);
    const bool handled = args->handled();
    args->Release();
    Log("NewWindowRequested " + url + " handled=" + (handled ? "1" : "0") +
        " handlers=" + std::to_string(handlers.size()));
    // If no handler sets Handled, including when none is registered, the runtime opens its own
    // pop-up window for the address.
    if (!handled) OpenPopup(url);
  });
}

void WebView::CallHostObject(const std::string& name, const std::vector<std::string>& arguments) {
  Ref<IDispatch> object;
  for (const auto& h : hostObjects_) {
    // The loop keeps the last match, so a name registered twice calls its later object.
    if (h.name == name) object = h.object;
  }
  if (!object) {
    Log("CommandError no host object " + name);
    return;
  }
  std::vector<VARIANT> args(arguments.size());
  // COM's order: the last argument first.
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Arguments are passed as BSTRs in reverse: ["a", "b"] puts "b" in slot 0 and "a" in slot 1.
    VARIANT& v = args[arguments.size() - 1 - i];
    ::VariantInit(&v);
    v.vt = VT_BSTR;
    const std::wstring wide = Wide(arguments[i]);
    v.bstrVal = ::SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
  }
  DISPPARAMS params = {args.empty() ? nullptr : args.data(), nullptr, static_cast<UINT>(args.size()), 0};
  VARIANT result;
  ::VariantInit(&result);
  EXCEPINFO exception = {};
  UINT argError = 0;
  // Calls the object's default member as a method. The result is discarded, and only the HRESULT
  // is logged.
  const HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                                    &exception, &argError);
  ::VariantClear(&result);
  // Frees every BSTR made above.
  for (auto& v : args) ::VariantClear(&v);
  std::string joined;
  for (const auto& a : arguments) joined += (joined.empty() ? "" : "|") + a;
  Log("HostCall " + name + " " + joined + " -> " + Hex32(static_cast<unsigned long>(hr)));
}

void WebView::RaiseContextMenu(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind) {
  if (closed_) return;
  Ref<WebView> self(this);
  Later([self, kind]() {
    if (self->closed_) return;
    // The runtime's own items for the target, by their names.
    std::vector<std::string> names;
    // The names offered depend on the target kind. Every other kind gets the page list.
    if (kind == kTargetImage) {
      names = {"saveImageAs", "copyImage", "copyImageLocation", "print"};
    } else if (kind == kTargetAudio || kind == kTargetVideo) {
      names = {"loop", "showAllControls", "saveMediaAs", "copyVideoLink", "copyAudioLink"};
    } else if (kind == kTargetSelectedText) {
      names = {"emoji", "undo", "redo", "cut", "copy", "paste", "pasteAndMatchStyle", "selectAll", "webCapture",
               "print"};
    } else {
      names = {"back", "forward", "reload", "saveAs", "print", "selectAll", "share", "webCapture", "other"};
    }
    auto* items = new MenuItems(names);
    auto* target = new MenuTarget(kind);
    auto* args = new MenuArgs(items, target);
    for (const auto& h : Snapshot(self->contextMenu_)) h->Invoke(self.get(), args);
    std::string left;
    // Logs what handlers left: removing "share" and "other" from the page list logs
    // "back,forward,reload,saveAs,print,selectAll,webCapture".
    for (const auto& n : items->names()) left += (left.empty() ? "" : ",") + n;
    args->Release();
    Log("ContextMenuRequested " + std::to_string(kind) + " items=" + left);
  });
}

}  // namespace

// ---- the test commands ----

void RunCommand(const std::string& commandLine) {
  // A command is an optional "view=N" prefix, then a verb and the rest of the line. Every rejected
  // command is logged as CommandError and dropped.
  std::string line = commandLine;
  size_t viewIndex = 1;
  // "view=2 click 1" picks view 2 and leaves "click 1". Without the prefix, view 1 is used.
  if (line.rfind("view=", 0) == 0) {
    const size_t space = line.find(' ');
    viewIndex = static_cast<size_t>(std::atoi(line.substr(5, space == std::string::npos ? std::string::npos : space - 5).c_str()));
    line = space == std::string::npos ? std::string() : line.substr(space + 1);
  }
  // A number atoi cannot read gives 0 and is refused, as is any index while no view exists.
  if (viewIndex == 0 || viewIndex > g_views.size()) {
    Log("CommandError no web view " + std::to_string(viewIndex));
    return;
  }
  WebView* view = g_views[viewIndex - 1];
  const size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
  const PageState& page = view->page();
  if (verb == "submit") {
    if (page.markers.forms.empty()) {
      Log("CommandError the page has no form");
      return;
    }
    // Only the page's first form is ever submitted.
    const Form& form = page.markers.forms.front();
    auto [body, unknown] = FillForm(form, rest);
    // Fields the form lacks are logged, but the submission still goes ahead with the filled body.
    for (const auto& name : unknown) Log("CommandError the form has no field " + name);
    const std::optional<std::string> action = ResolveUrl(page.url, form.action);
    if (!action) {
      Log("CommandError the form's action cannot be resolved");
      return;
    }
    RequestData request;
    std::vector<HttpHeader> extra = {{"Referer", page.url}};
    // Only "post" gives a POST; any other method submits as a GET. A POST carries Content-Type,
    // Referer and the page's origin.
    if (form.method == "post") {
      request.method = "POST";
      request.url = *action;
      request.body = body;
      extra.insert(extra.begin(), {"Content-Type", "application/x-www-form-urlencoded"});
      extra.push_back({"Origin", UrlOrigin(page.url)});
    } else {
      const size_t q = action->find('?');
      request.url = action->substr(0, q) + "?" + body;
    }
    view->StartNavigation(std::move(request), std::move(extra));
  } else if (verb == "click") {
    // Links are counted from 1 among the page's target=_blank links.
    const int n = std::atoi(rest.c_str());
    if (n < 1 || static_cast<size_t>(n) > page.markers.blankLinks.size()) {
      Log("CommandError no target=_blank link " + rest);
      return;
    }
    const auto url = ResolveUrl(page.url, page.markers.blankLinks[static_cast<size_t>(n - 1)]);
    if (!url) {
      Log("CommandError the link cannot be resolved");
      return;
    }
    view->RaiseNewWindow(*url);
  } else if (verb == "windowopen") {
    const auto url = ResolveUrl(page.url, rest);
    // An address that cannot be resolved is passed on as written.
    view->RaiseNewWindow(url ? *url : rest);
  } else if (verb == "hostcall") {
    // "hostcall obj a\tb" calls obj with "a" and "b". A trailing space after the name gives one
    // empty argument.
    const size_t sp = rest.find(' ');
    const std::string name = rest.substr(0, sp);
    std::vector<std::string> arguments;
    if (sp != std::string::npos) {
      const std::string args = rest.substr(sp + 1);
      size_t start = 0;
      while (true) {
        const size_t tab = args.find('\t', start);
        arguments.push_back(args.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
    }
    view->CallHostObject(name, arguments);
  } else if (verb == "navigate") {
    // Resolved against the current page, or against itself when nothing has loaded yet. An address
    // that cannot be resolved is used as written.
    const auto url = ResolveUrl(page.url.empty() ? rest : page.url, rest);
    RequestData request;
    request.url = url ? *url : rest;
    view->StartNavigation(std::move(request));
  } else if (verb == "key") {
    // key <virtual key, decimal> [ctrl]
    Controller* controller = view->controller();
    const int key = std::atoi(rest.c_str());
    // Keys 1 to 255 only, and only while the view still has a controller.
    if (!controller || key <= 0 || key > 255) {
      Log("CommandError cannot press key " + rest);
      return;
    }
    // "ctrl" anywhere after the key presses Ctrl with it, as in "key 70 ctrl".
    controller->RaiseKey(static_cast<UINT>(key), rest.find("ctrl") != std::string::npos);
  } else if (verb == "tab") {
    Controller* controller = view->controller();
    if (!controller) {
      Log("CommandError no controller");
      return;
    }
    // Only the word "previous" moves focus backwards; anything else, including nothing, moves
    // forward.
    controller->RaiseMoveFocus(rest == "previous" ? kFocusPrevious : kFocusNext);
  } else if (verb == "contextmenu") {
    // Unrecognised or missing words mean the page itself.
    const COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kind = rest == "image" ? kTargetImage
                                                      : rest == "text"  ? kTargetSelectedText
                                                      : rest == "audio" ? kTargetAudio
                                                      : rest == "video" ? kTargetVideo
                                                                        : kTargetPage;
    view->RaiseContextMenu(kind);
  } else {
    Log("CommandError unknown command " + verb);
  }
}

}  // namespace webview2standin

// The client library's entry, as the loader calls it: (check for a running instance, runtime kind,
// user data folder, environment options, completion handler).
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    bool checkRunningInstance, int runtimeKind, PCWSTR userDataFolder, IUnknown* options,
    vlm::webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  using namespace webview2standin;
  // Exceptions become E_UNEXPECTED, so none cross this C-linkage entry into the loader.
  try {
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(ThisModule(), module, MAX_PATH);
    Log("CreateEnvironment folder=" + Utf8(userDataFolder) + " kind=" + std::to_string(runtimeKind) +
        " check=" + (checkRunningInstance ? "1" : "0") + " options=" + (options ? "1" : "0") + " dll=" + Utf8(module));
    // The null-handler check comes after the log line, so even a rejected call shows up in the
    // log.
    if (!handler) return E_POINTER;
    const std::string behaviour = Behaviour("environment");
    // environment=refuse fails right away: nothing is queued and no runtime window is made.
    if (behaviour == "refuse") {
      Log("EnvironmentRefused");
      return E_FAIL;
    }
    // The runtime window is made on the calling thread, so every Later task runs on the thread
    // that created the first environment.
    if (!StartRuntimeThread()) return E_FAIL;
    HRESULT result = S_OK;
    // environment=fail still completes later, with E_FAIL, and skips creating the profile folder.
    if (behaviour == "fail") result = E_FAIL;
    if (SUCCEEDED(result) && userDataFolder && *userDataFolder) {
      // The runtime keeps its profile below the user data folder; like any Windows program it
      // takes either separator, and a trailing one.
      std::wstring folder(userDataFolder);
      for (wchar_t& c : folder) {
        if (c == L'/') c = L'\\';
      }
      while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
      const std::wstring profile = folder + L"\\EBWebView";
      const int made = ::SHCreateDirectoryExW(nullptr, profile.c_str(), nullptr);
      if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
        result = HRESULT_FROM_WIN32(made);
      }
    }
    Ref<vlm::webview2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(handler);
    // The result is decided now and delivered later, from the runtime window.
    Later([keep, result]() {
      Log("EnvironmentCompleted " + Hex32(static_cast<unsigned long>(result)));
      if (FAILED(result)) {
        keep->Invoke(result, nullptr);
        return;
      }
      // An Environment exists only on success. The creator's reference is dropped after Invoke, so
      // a handler must AddRef to keep the environment.
      auto* environment = new Environment();
      keep->Invoke(S_OK, environment);
      environment->Release();
    });
    return S_OK;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
