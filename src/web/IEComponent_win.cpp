// The Internet Explorer browser: the WebBrowser control ("Shell.Explorer.2") in a control-host
// child window, with this component as its client site, in-place site and frame, document host
// (keys, context menu, host information, window.external) and, through WBEvent, the receiver of
// its DWebBrowserEvents2 events.
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <ole2.h>
#include <urlmon.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "platform/Handles_win.h"
#include "platform/Platform.h"
#include "web/BrowserRules.h"
#include "web/ComponentParts_win.h"
#include "web/Components_win.h"
#include "web/LoginPageReader.h"
#include "web/OpenExternal.h"
#include "web/PageTable.h"
#include "web/UserAgent.h"

namespace vlm {
namespace {

using win::ComRef;

// GetIDsOfNames hands out this DISPID for the name "user", and the client site's Invoke forwards
// only this id to OnExternalCall.
constexpr DISPID kExternalUserId = 112855;
// GetHostInfo copies this text into task memory as pchHostNS.
constexpr wchar_t kHostNamespace[] = L"IE;MyTags;MyTags2='urn:valmora-launcher:html'";

// Nulling after Release makes a second call on the same member do nothing.
template <typename T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}


// Owns one BSTR from construction to destruction and cannot be copied, so the string is freed
// once. The u16string_view constructor passes an explicit length, so the source needs no
// terminator; it relies on wchar_t and char16_t both being 16-bit on Windows.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : b_(::SysAllocString(text)) {}
  explicit Bstr(std::u16string_view text)
      : b_(::SysAllocStringLen(reinterpret_cast<const wchar_t*>(text.data()), static_cast<UINT>(text.size()))) {}
  ~Bstr() { ::SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }

 private:
  BSTR b_;
};

// The attributes of an x-nrvlauth element through MSHTML.
class ElementAttributes final : public LoginAttributeSource {
 public:
  // The element is held without AddRef. It must outlive this object, as it does in
  // ReadLoginElement, where the owning ComRef stays alive through the Read call.
  explicit ElementAttributes(IHTMLElement* element) : element_(element) {}
  // A missing attribute, or one that does not come back as VT_BSTR, gives nullopt. VariantClear
  // frees the BSTR only after FromBstr has turned it into text.
  std::optional<std::u16string> StringAttribute(std::u16string_view name) override {
    Bstr bname(name);
    VARIANT value;
    ::VariantInit(&value);
    std::optional<std::u16string> text;
    if (SUCCEEDED(element_->getAttribute(bname.get(), 0, &value)) && value.vt == VT_BSTR) {
      text = FromBstr(value.bstrVal);
    }
    ::VariantClear(&value);
    return text;
  }

 private:
  IHTMLElement* element_;
};

// The DWebBrowserEvents2 sink.
class WBEvent final : public IDispatch {
 public:
  // Receives WM_NAVIGATION_ERROR and WM_NAVIGATION_COMPLETE through SendMessageW;
  // IEComponent::SetNotifyWindow sets it.
  HWND notifyWindow = nullptr;
  LoginAttributeReader loginReader;  // one record for the sink's whole life
  // Set by every IEComponent::Navigate call. It is passed to NavigationLParam on errors, and when
  // nonzero DocumentComplete reads the login element.
  int32_t loginFlag = 0;
  // StyleBody writes a zoom cssText only when this is not 100.
  int32_t zoomPercent = 100;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // The event interface is answered with the IDispatch face, because the connection point
    // delivers every event through Invoke.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at 1 for IEComponent's reference, Advise adds the connection point's, and the
  // object deletes itself when it reaches zero.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // Events arrive by DISPID only, so no type information or name lookup is offered.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Returns S_OK for every event and catches every exception, so nothing thrown leaves through
  // COM. Arguments claimed without an array are ignored.
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    try {
      if (!params || (params->cArgs > 0 && !params->rgvarg)) return S_OK;
      // Arguments arrive last first: rgvarg[0] is the event's last parameter.
      switch (id) {
        // BeforeNavigate2 has seven parameters with Cancel last, so Cancel is rgvarg[0]; FALSE
        // lets the navigation go on.
        case DISPID_BEFORENAVIGATE2:
          SetCancel(params, 7, VARIANT_FALSE);
          break;
        // NewWindow2 has two parameters, ppDisp and Cancel. Setting Cancel TRUE stops the new
        // window.
        case DISPID_NEWWINDOW2:
          SetCancel(params, 2, VARIANT_TRUE);  // pages cannot open windows of their own
          break;
        // NavigateError's five parameters reverse into rgvarg[4] = pDisp through rgvarg[0] =
        // Cancel, so StatusCode is rgvarg[1]. It may arrive by reference, hence Deref, and a
        // non-VT_I4 status sends 0.
        case DISPID_NAVIGATEERROR:
          if (params->cArgs == 5) {
            const VARIANT* status = Deref(params->rgvarg[1]);
            LONG code = 0;
            if (status && status->vt == VT_I4) code = status->lVal;
            ::SendMessageW(notifyWindow, WM_NAVIGATION_ERROR, static_cast<WPARAM>(code),
                           NavigationLParam(loginFlag));
          }
          break;
        case DISPID_DOCUMENTCOMPLETE:
          // DocumentComplete(pDisp, URL) reverses to rgvarg[1] = frame and rgvarg[0] = URL.
          if (params->cArgs == 2) DocumentComplete(params->rgvarg[1], params->rgvarg[0]);
          break;
        default:
          break;
      }
    } catch (...) {
    }
    return S_OK;
  }

 private:
  // Writes only when the count matches the event's signature and the last argument is a BOOL by
  // reference with a non-null pointer; otherwise Cancel is left as it came.
  static void SetCancel(DISPPARAMS* params, UINT expectedArgs, VARIANT_BOOL value) {
    if (params->cArgs != expectedArgs) return;
    VARIANT& cancel = params->rgvarg[0];
    if (cancel.vt == (VT_BYREF | VT_BOOL) && cancel.pboolVal) *cancel.pboolVal = value;
  }

  // The document is reached through the frame object the event names. Its body is styled, the
  // login element is read when asked, and then completion is sent.
  void DocumentComplete(const VARIANT& frameArg, const VARIANT& addressArg) {
    const VARIANT* frame = Deref(frameArg);
    const VARIANT* address = Deref(addressArg);
    if (!frame || !address) return;
    ComRef<IHTMLDocument2> document;
    if ((frame->vt == VT_DISPATCH || frame->vt == VT_UNKNOWN) && frame->punkVal) {
      ComRef<IWebBrowser2> browser;
      ComRef<IDispatch> documentDispatch;
      if (SUCCEEDED(frame->punkVal->QueryInterface(IID_IWebBrowser2, browser.OutVoid())) &&
          SUCCEEDED(browser->get_Document(documentDispatch.Out())) && documentDispatch) {
        documentDispatch->QueryInterface(IID_IHTMLDocument2, document.OutVoid());
      }
    }
    // With no reachable document, styling and login reading are skipped, but a completion message
    // is still sent.
    if (document) StyleBody(document.get());

    // The login element is read before the completion message, so the notifier's messages reach
    // the window first. The lParam is 0 on this path and 1 otherwise. The WPARAM points at the URL
    // variant, which is valid only during the synchronous SendMessageW.
    if (!notifyWindow || loginFlag) {
      if (document) ReadLoginElement(document.get(), StringOf(*address).value_or(u""));
      ::SendMessageW(notifyWindow, WM_NAVIGATION_COMPLETE, reinterpret_cast<WPARAM>(address), 0);
    } else {
      ::SendMessageW(notifyWindow, WM_NAVIGATION_COMPLETE, reinterpret_cast<WPARAM>(address), 1);
    }
  }

  // put_cssText replaces the body's whole inline style, so it runs before put_overflow; in the
  // other order the overflow setting would be wiped. Scrolling is turned off twice, by
  // overflow:hidden and by the body's scroll="no".
  void StyleBody(IHTMLDocument2* document) {
    ComRef<IHTMLElement> body;
    if (FAILED(document->get_body(body.Out())) || !body) return;
    ComRef<IHTMLStyle> style;
    if (SUCCEEDED(body->get_style(style.Out())) && style) {
      if (zoomPercent != 100) {
        const std::u16string css = AsciiToU16(ZoomStyleText(zoomPercent));
        Bstr text(css);
        style->put_cssText(text.get());
      }
      Bstr hidden(L"hidden");
      style->put_overflow(hidden.get());
    }
    ComRef<IHTMLBodyElement> bodyElement;
    if (SUCCEEDED(body->QueryInterface(IID_IHTMLBodyElement, bodyElement.OutVoid()))) {
      Bstr no(L"no");
      bodyElement->put_scroll(no.get());
    }
  }

  // Item 0 of getElementsByTagName is the first x-nrvlauth element in document order, and "none"
  // is the empty second argument of item. Without a match, element stays null and loginReader is
  // not called, so its record is left unchanged.
  void ReadLoginElement(IHTMLDocument2* document, const std::u16string& documentUrl) {
    ComRef<IHTMLDocument3> document3;
    ComRef<IHTMLElementCollection> found;
    ComRef<IDispatch> first;
    ComRef<IHTMLElement> element;
    Bstr tag(L"x-nrvlauth");
    if (SUCCEEDED(document->QueryInterface(IID_IHTMLDocument3, document3.OutVoid())) &&
        SUCCEEDED(document3->getElementsByTagName(tag.get(), found.Out())) && found) {
      VARIANT index, none;
      ::VariantInit(&index);
      ::VariantInit(&none);
      index.vt = VT_I4;
      index.lVal = 0;
      if (SUCCEEDED(found->item(index, none, first.Out())) && first) {
        first->QueryInterface(IID_IHTMLElement, element.OutVoid());
      }
    }
    WindowNotifier notifier(notifyWindow);
    if (element) {
      ElementAttributes attributes(element.get());
      loginReader.Read(documentUrl, &attributes, notifier);
    }
  }

  // Starts at 1 for the reference IEComponent takes with new and drops in its destructor.
  ULONG refs_ = 1;
};

// The client site: IOleClientSite, IDocHostUIHandler and IDispatch (window.external), with the
// in-place site and frame that our own control host needs in place of a framework's.
class IEManagerClientSite : public IOleClientSite,
                            public IDocHostUIHandler,
                            public IDispatch,
                            public IOleInPlaceSite,
                            public IOleInPlaceFrame {
 public:
  // Allows deleting the component through this base.
  virtual ~IEManagerClientSite() = default;
  // Text page script passed to window.external.user.
  virtual void OnExternalCall(const DISPPARAMS* params) {}

  // IUnknown: the component lives as long as its owner; counts are not kept.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    // Each interface gets its own cast because its subobject sits at a different address. IUnknown
    // is always the IOleClientSite face, so identity checks see one pointer.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IDocHostUIHandler) {
      *out = static_cast<IDocHostUIHandler*>(this);
    } else if (riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
    } else if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return S_OK;
  }
  // Counts are fixed at 1 and nothing is deleted; the owner's shared_ptr decides the lifetime. The
  // destructor therefore detaches the control with SetClientSite(nullptr) before the object goes
  // away.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  // Out parameters are nulled before E_NOTIMPL, so the caller never reads an uninitialised
  // pointer.
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP ShowObject() override { return E_NOTIMPL; }
  STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IDocHostUIHandler
  STDMETHODIMP ShowContextMenu(DWORD kind, POINT*, IUnknown*, IDispatch*) override {
    // S_FALSE lets IE show its own menu for the kinds IEShowsContextMenu accepts.
    return IEShowsContextMenu(kind) ? S_FALSE : S_OK;  // S_OK: handled, no menu
  }
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_POINTER;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    // Asks for no 3D border and no scrollbars. Both strings come from CoTaskMemAlloc, because
    // MSHTML takes ownership of them; the host CSS is empty.
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = CoTaskString(L"");
    info->pchHostNS = CoTaskString(kHostNamespace);
    return S_OK;
  }
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP HideUI() override { return E_NOTIMPL; }
  STDMETHODIMP UpdateUI() override { return E_NOTIMPL; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }  // shared with the frame
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(LPMSG msg, const GUID*, DWORD) override {
    // Only WM_KEYDOWN is examined. GetKeyState's sign bit reports a held Alt or Ctrl. S_OK
    // swallows the key and S_FALSE leaves it to IE.
    if (!msg || msg->message != WM_KEYDOWN) return S_FALSE;
    const bool alt = ::GetKeyState(VK_MENU) < 0;
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    return IESwallowsKey(static_cast<uint32_t>(msg->wParam), alt, ctrl) ? S_OK : S_FALSE;
  }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* out, DWORD) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetExternal(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // IDispatch: window.external knows only "user".
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Only a single name exactly equal to "user" maps, compared case-sensitively; several names at
    // once, or any other name, gives E_NOTIMPL.
    if (count == 1 && names[0] && std::wcscmp(names[0], L"user") == 0) {
      ids[0] = kExternalUserId;
      return S_OK;
    }
    return E_NOTIMPL;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    if (id != kExternalUserId) return DISP_E_MEMBERNOTFOUND;  // ambient properties keep their defaults
    try {
      // An exception from OnExternalCall is dropped and script still sees S_OK.
      OnExternalCall(params);
    } catch (...) {
    }
    return S_OK;
  }

  // IOleWindow (in-place site and frame)
  STDMETHODIMP GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = hostWindow_;
    // The in-place site and the frame both report the host window; before CreateSteps has made it,
    // the result is null with E_FAIL.
    return hostWindow_ ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    // The control fills the host window's client area, with clipping equal to it. This object is
    // the frame, and there is no separate document window. hwndFrame is the host's parent, and
    // there is no accelerator table.
    if (!frame || !doc || !pos || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    *doc = nullptr;
    ::GetClientRect(hostWindow_, pos);
    *clip = *pos;
    info->cb = sizeof(OLEINPLACEFRAMEINFO);
    info->fMDIApp = FALSE;
    info->hwndFrame = ::GetParent(hostWindow_);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow / IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  // The frame has no accelerators of its own, so every message is passed on.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

 protected:
  // Created by CreateSteps and destroyed by ~IEComponent.
  HWND hostWindow_ = nullptr;

 private:
  static LPOLESTR CoTaskString(const wchar_t* text) {
    // The terminator is included: L"" copies 2 bytes. Null comes back if the allocation fails.
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
  }
};

class IEComponent final : public IEManagerClientSite, public IBrowser {
 public:
  // The sink starts with the one reference this component releases in its destructor.
  IEComponent() : sink_(new WBEvent) {}
  // Unadvise comes first so no event reaches the sink while the control closes. Close and
  // SetClientSite(nullptr) detach the uncounted site before any pointer is released. The host
  // window is destroyed after the control's interfaces are released, and the sink is released
  // outside the try so a throwing step cannot skip it.
  ~IEComponent() override {
    try {
      if (connectionPoint_) {
        connectionPoint_->Unadvise(cookie_);
        SafeRelease(connectionPoint_);
      }
      if (oleObject_) {
        oleObject_->Close(OLECLOSE_NOSAVE);
        oleObject_->SetClientSite(nullptr);
      }
      SafeRelease(activeObject_);
      SafeRelease(oleObject_);
      SafeRelease(browser_);
      if (hostWindow_) ::DestroyWindow(hostWindow_);
    } catch (...) {
    }
    sink_->Release();
  }

  bool Create(const BrowserCreateParams& p) {
    // IsReady reports this stored result.
    created_ = CreateSteps(p);
    return created_;
  }

  // IBrowser
  void Navigate(int32_t pageKind, int32_t loginFlag, const char* query, const char* postBody) override {
    // Only page kinds 0 through PageSupportRule pass; others leave loginFlag untouched. loginFlag
    // is stored before the browser check.
    if (pageKind > PageSupportRule || pageKind < 0) return;
    sink_->loginFlag = loginFlag;
    if (!browser_) return;
    const auto address = RequestAddress(pageKind, query, QuerySuffix::None);
    if (!address) return;
    VARIANT url, empty, postData, headers;
    ::VariantInit(&url);
    ::VariantInit(&empty);
    ::VariantInit(&postData);
    ::VariantInit(&headers);
    url.vt = VT_BSTR;
    url.bstrVal = ::SysAllocStringLen(reinterpret_cast<const wchar_t*>(address->data()),
                                      static_cast<UINT>(address->size()));
    // The body bytes are copied without their terminator into a VT_UI1 SAFEARRAY, so "a=1" gives 3
    // elements. Together with the form header, Navigate2 sends a POST. If the array cannot be
    // made, postData stays empty but the header is still passed.
    if (postBody) {
      const size_t length = std::strlen(postBody);
      SAFEARRAY* bytes = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length));
      if (bytes) {
        void* data = nullptr;
        if (SUCCEEDED(::SafeArrayAccessData(bytes, &data))) {
          if (length) std::memcpy(data, postBody, length);
          ::SafeArrayUnaccessData(bytes);
        }
        postData.vt = VT_ARRAY | VT_UI1;
        postData.parray = bytes;
      }
      headers.vt = VT_BSTR;
      headers.bstrVal = ::SysAllocString(L"Content-Type: application/x-www-form-urlencoded \r\n");
      browser_->Navigate2(&url, &empty, &empty, &postData, &headers);
    } else {
      // All optional arguments empty: a plain GET.
      browser_->Navigate2(&url, &empty, &empty, &empty, &empty);
    }
    ::VariantClear(&url);
    ::VariantClear(&postData);
    ::VariantClear(&headers);
  }
  void Show(int32_t show) override {
    if (hostWindow_) ::ShowWindow(hostWindow_, show ? SW_SHOW : SW_HIDE);
  }
  bool IsVisible() override { return hostWindow_ && ::IsWindowVisible(hostWindow_); }
  void SetNotifyWindow(BrowserWindow window) override { sink_->notifyWindow = window; }
  bool TranslateAccelerator(tagMSG* msg) override {
    // True only when the control's active object returns S_OK, meaning it consumed the message.
    return activeObject_ && msg && activeObject_->TranslateAccelerator(msg) == S_OK;
  }
  bool OpenExternal(std::u16string_view url) override { return OpenExternalUrl(url); }
  bool IsReady() override { return created_; }

  // window.external.user("link=...")
  void OnExternalCall(const DISPPARAMS* params) override { HandleScriptCall(params, *this); }

  // The client site's IDocHostUIHandler and the browser's accelerator share one name.
  using IEManagerClientSite::TranslateAccelerator;

 private:
  // The order matters. The client site is set before DoVerb, so in-place activation can call
  // GetWindowContext. The active object is requested only after activation. Any early false leaves
  // already acquired members for the destructor to release.
  bool CreateSteps(const BrowserCreateParams& p) {
    RECT parentRect;
    if (!p.parent || !::GetClientRect(p.parent, &parentRect)) return false;
    if (!RegisterAxHostClass(p.instance)) return false;
    // Created without WS_VISIBLE; the window text names the control the host class creates.
    hostWindow_ = ::CreateWindowExA(0, kAxHostClassA, "Shell.Explorer.2", WS_CHILD, p.x, p.y, p.width, p.height,
                                    p.parent, nullptr, p.instance, nullptr);
    if (!hostWindow_) return false;

    ComRef<IUnknown> control;
    if (!::SendMessageW(hostWindow_, kAxGetControlMessage, 0, reinterpret_cast<LPARAM>(control.Out())) || !control) {
      return false;
    }
    if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) return false;
    if (FAILED(browser_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&oleObject_)))) return false;
    if (FAILED(oleObject_->SetClientSite(static_cast<IOleClientSite*>(this)))) return false;
    RECT area;
    ::GetClientRect(hostWindow_, &area);
    // The result of DoVerb is not checked; the IOleInPlaceActiveObject query that follows decides.
    oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, hostWindow_, &area);
    if (FAILED(browser_->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&activeObject_)))) {
      return false;
    }

    ComRef<IConnectionPointContainer> container;
    if (FAILED(browser_->QueryInterface(IID_IConnectionPointContainer, container.OutVoid())) ||
        FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &connectionPoint_)) || !connectionPoint_ ||
        FAILED(connectionPoint_->Advise(static_cast<IDispatch*>(sink_), &cookie_))) {
      // Nulling here keeps the destructor from calling Unadvise on a point that never advised.
      SafeRelease(connectionPoint_);
      return false;
    }
    // With drop target registration off, files dragged onto the control do not navigate it.
    if (FAILED(browser_->put_RegisterAsDropTarget(VARIANT_FALSE))) return false;

    // Every URL moniker of the process sends our User-Agent.
    const std::string agent = Sys().codePage->ToAnsi(u"User-Agent: " + SystemUserAgent() + u"\r\n");
    ::UrlMkSetSessionOption(URLMON_OPTION_USERAGENT, const_cast<char*>(agent.c_str()),
                            static_cast<DWORD>(agent.size()), 0);
    ::CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE);

    // Zoom is applied by the sink to every document that completes after this.
    sink_->zoomPercent = p.zoomPercent;
    Show(0);
    // Until the owner sets another window, navigation messages go to the parent.
    SetNotifyWindow(p.parent);
    return true;
  }

  IWebBrowser2* browser_ = nullptr;
  IOleObject* oleObject_ = nullptr;
  IOleInPlaceActiveObject* activeObject_ = nullptr;
  // This component's own reference, released last in the destructor.
  WBEvent* sink_;
  IConnectionPoint* connectionPoint_ = nullptr;
  // Filled by Advise and given back to Unadvise.
  DWORD cookie_ = 0;
  bool created_ = false;
};

}  // namespace

std::shared_ptr<IBrowser> MakeIEComponent(const BrowserCreateParams& params) {
  auto component = std::make_shared<IEComponent>();
  // The component is returned whether or not Create succeeds; IsReady reports which.
  component->Create(params);
  return component;
}

}  // namespace vlm
