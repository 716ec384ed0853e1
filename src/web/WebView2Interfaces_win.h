/*
 * Declares, as abstract C++ structs, the COM interfaces and constants used to drive the WebView2
 * runtime, placing every virtual at the position of its table slot. IUnknown fills slots 0 to 2,
 * so each base interface starts at slot 3. Each numbered version derives from the one before it,
 * so its new methods continue the same table. Pure virtuals are the methods a runtime must
 * implement. Placeholder slots return an error unless overridden. The identifiers at the end are
 * what QueryInterface takes to reach each version.
 */
#pragma once
// Our own declarations of the WebView2 COM interfaces the launcher talks to (the SDK is not part
// of this build). Slot order and interface identifiers follow the published interface
// definitions; every interface is declared up to the last slot the launcher calls, and the
// slots it never calls are placeholders that keep the table in order (a fake runtime only has to
// override what it is asked for). Windows only.
#include <windows.h>
#include <objidl.h>
#include <oaidl.h>
#include <unknwn.h>

namespace vlm::webview2 {

// A slot the launcher never calls: it only holds its place in the table. A runtime built on these
// declarations may define VLM_WV2_UNEXPECTED_CALL(signature) before including this header, to
// report such a call (signature: the compiler's name of the method, interface included).
#ifndef VLM_WV2_UNEXPECTED_CALL
#define VLM_WV2_UNEXPECTED_CALL(signature) E_NOTIMPL
#endif
// Declared with no parameters because only its position in the table counts. Being virtual but not
// pure, it lets a runtime class compile without overriding it.
#define VLM_WV2_SLOT(name) \
  virtual HRESULT STDMETHODCALLTYPE name() { return VLM_WV2_UNEXPECTED_CALL(__PRETTY_FUNCTION__); }

// Receives the registration that each add_ method hands back through its token argument. It is a
// single 64-bit field, so the struct is exactly that size.
struct EventRegistrationToken {
  __int64 value;
};

// Passed by value to put_DefaultBackgroundColor, so the four bytes must stay in this order and
// size.
struct COREWEBVIEW2_COLOR {
  BYTE A;
  BYTE R;
  BYTE G;
  BYTE B;
};

using COREWEBVIEW2_KEY_EVENT_KIND = int;
// The numbering WebView2KeyHandled checks: only key down (0) and system key down (2) lead to a
// decision; the up kinds are left alone.
inline constexpr COREWEBVIEW2_KEY_EVENT_KIND kKeyDown = 0;
inline constexpr COREWEBVIEW2_KEY_EVENT_KIND kKeyUp = 1;
inline constexpr COREWEBVIEW2_KEY_EVENT_KIND kSystemKeyDown = 2;
inline constexpr COREWEBVIEW2_KEY_EVENT_KIND kSystemKeyUp = 3;

using COREWEBVIEW2_MOVE_FOCUS_REASON = int;
// Programmatic (0) is a reason WebView2FocusMove turns into no move. Next (1) and previous (2)
// pass through unchanged as the argument to MoveFocus.
inline constexpr COREWEBVIEW2_MOVE_FOCUS_REASON kFocusProgrammatic = 0;
inline constexpr COREWEBVIEW2_MOVE_FOCUS_REASON kFocusNext = 1;
inline constexpr COREWEBVIEW2_MOVE_FOCUS_REASON kFocusPrevious = 2;

using COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND = int;
// Page (0) and selected text (2) keep their editing items. Image (1), audio (3) and video (4) lose
// every item in WebView2MenuRemovals.
inline constexpr COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kTargetPage = 0;
inline constexpr COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kTargetImage = 1;
inline constexpr COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kTargetSelectedText = 2;
inline constexpr COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kTargetAudio = 3;
inline constexpr COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND kTargetVideo = 4;

// Forward declarations let handler and interface signatures name each other before their
// definitions; pointers to incomplete types are all the method declarations need.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2WebResourceRequest;
struct ICoreWebView2WebResourceResponseView;
struct ICoreWebView2NavigationCompletedEventArgs;
struct ICoreWebView2DOMContentLoadedEventArgs;
struct ICoreWebView2ExecuteScriptCompletedHandler;

// ---- handlers the launcher implements (Invoke is slot 3) ----

struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
  // Handlers derive straight from IUnknown, so Invoke sits at slot 3. An implementer supplies
  // QueryInterface, AddRef and Release plus this one method, and answers QueryInterface for the
  // matching handler identifier below.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Environment* environment) = 0;
};
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : public IUnknown {
  // Completes the controller creation started at the environment's slot 3. result carries the
  // creation's HRESULT alongside the controller pointer.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, ICoreWebView2Controller* controller) = 0;
};
// Only declared here because the event's argument interface is defined further down; the handler
// below just passes a pointer to it.
struct ICoreWebView2WebResourceResponseReceivedEventArgs;
struct ICoreWebView2WebResourceResponseReceivedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2WebResourceResponseReceivedEventArgs* args) = 0;
};
struct ICoreWebView2WebResourceResponseViewGetContentCompletedHandler : public IUnknown {
  // content is the response body as an IStream. Its Read, which reports the bytes read through an
  // out parameter, can be wrapped into the read callback that ReadWholeStream takes.
  virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT result, IStream* content) = 0;
};
struct ICoreWebView2DOMContentLoadedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2DOMContentLoadedEventArgs* args) = 0;
};
struct ICoreWebView2NavigationCompletedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};
struct ICoreWebView2AcceleratorKeyPressedEventArgs;
struct ICoreWebView2AcceleratorKeyPressedEventHandler : public IUnknown {
  // The sender is the controller rather than the web view, matching the controller interface where
  // add_AcceleratorKeyPressed is declared.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args) = 0;
};
struct ICoreWebView2MoveFocusRequestedEventArgs;
struct ICoreWebView2MoveFocusRequestedEventHandler : public IUnknown {
  // Also a controller event, like the key handler above. Its arguments carry the reason that
  // WebView2FocusMove examines.
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2Controller* sender, ICoreWebView2MoveFocusRequestedEventArgs* args) = 0;
};
struct ICoreWebView2ContextMenuRequestedEventArgs;
struct ICoreWebView2ContextMenuRequestedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2ContextMenuRequestedEventArgs* args) = 0;
};
struct ICoreWebView2NewWindowRequestedEventArgs;
struct ICoreWebView2NewWindowRequestedEventHandler : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// ---- environment ----

struct ICoreWebView2Environment : public IUnknown {
  // The environment is the first object in the chain. This slot starts controller creation for a
  // parent window and reports back through the controller-completed handler.
  virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;  // 3
  // Four placeholders fill slots 4 to 7 so that Environment2's CreateWebResourceRequest lands at
  // slot 8.
  VLM_WV2_SLOT(CreateWebResourceResponse)                                                         // 4
  VLM_WV2_SLOT(get_BrowserVersionString)                                                          // 5
  VLM_WV2_SLOT(add_NewBrowserVersionAvailable)                                                    // 6
  VLM_WV2_SLOT(remove_NewBrowserVersionAvailable)                                                 // 7
};
struct ICoreWebView2Environment2 : public ICoreWebView2Environment {
  // Builds a request from a URI, a method, an optional body stream and a block of header lines.
  // The result is what NavigateWithWebResourceRequest at web view slot 63 takes.
  virtual HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData,
                                                             LPCWSTR headers,
                                                             ICoreWebView2WebResourceRequest** request) = 0;  // 8
};

// ---- controller ----

struct ICoreWebView2Controller : public IUnknown {
  // The controller's methods begin at slot 3. get_Bounds at 5 is a placeholder while put_Bounds at
  // 6 is called, so both must remain for put_Bounds to keep its position.
  virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) = 0;   // 4
  VLM_WV2_SLOT(get_Bounds)                                             // 5
  virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;       // 6
  // Five zoom and bounds placeholders push MoveFocus to slot 12, which receives the reason
  // WebView2FocusMove returns.
  VLM_WV2_SLOT(get_ZoomFactor)                                         // 7
  VLM_WV2_SLOT(put_ZoomFactor)                                         // 8
  VLM_WV2_SLOT(add_ZoomFactorChanged)                                  // 9
  VLM_WV2_SLOT(remove_ZoomFactorChanged)                               // 10
  VLM_WV2_SLOT(SetBoundsAndZoomFactor)                                 // 11
  virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;  // 12
  // Registers the move-focus handler. The token is written back for the caller, since
  // remove_MoveFocusRequested right after it is only a placeholder.
  virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;  // 13
  VLM_WV2_SLOT(remove_MoveFocusRequested)                                                       // 14
  VLM_WV2_SLOT(add_GotFocus)                                                                    // 15
  VLM_WV2_SLOT(remove_GotFocus)                                                                 // 16
  VLM_WV2_SLOT(add_LostFocus)                                                                   // 17
  VLM_WV2_SLOT(remove_LostFocus)                                                                // 18
  virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* handler,
                                                              EventRegistrationToken* token) = 0;  // 19
  // Slots 20 and 21 are placeholders between the key registration and put_ParentWindow at 22.
  VLM_WV2_SLOT(remove_AcceleratorKeyPressed)                                                       // 20
  VLM_WV2_SLOT(get_ParentWindow)                                                                   // 21
  virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parent) = 0;                             // 22
  // One placeholder keeps Close at 24 and get_CoreWebView2 at 25, the last slot of the base
  // controller table.
  VLM_WV2_SLOT(NotifyParentWindowPositionChanged)                                                  // 23
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                                   // 24
  // Hands out the base web view interface. The numbered versions further down are reached from it
  // through QueryInterface with the kIID_WebView identifiers.
  virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** webView) = 0;                 // 25
};
// Each numbered controller version inherits the one before, so Controller2 starts at 26. Reaching
// put_DefaultBackgroundColor at 27 needs an object that answers kIID_Controller2.
struct ICoreWebView2Controller2 : public ICoreWebView2Controller {
  VLM_WV2_SLOT(get_DefaultBackgroundColor)                                                   // 26
  virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) = 0;  // 27
};
// Controller3 continues at 28. put_RasterizationScale takes a double such as the 1.5 that
// WebView2RasterizationScale gives for 144 pixels per inch.
struct ICoreWebView2Controller3 : public ICoreWebView2Controller2 {
  VLM_WV2_SLOT(get_RasterizationScale)                                                   // 28
  virtual HRESULT STDMETHODCALLTYPE put_RasterizationScale(double scale) = 0;           // 29
  // The monitor-scale switch at 31 is a BOOL setter; the getters around it, slots 28, 30 and 32 to
  // 35, stay placeholders.
  VLM_WV2_SLOT(get_ShouldDetectMonitorScaleChanges)                                      // 30
  virtual HRESULT STDMETHODCALLTYPE put_ShouldDetectMonitorScaleChanges(BOOL value) = 0;  // 31
  VLM_WV2_SLOT(add_RasterizationScaleChanged)                                            // 32
  VLM_WV2_SLOT(remove_RasterizationScaleChanged)                                         // 33
  VLM_WV2_SLOT(get_BoundsMode)                                                           // 34
  VLM_WV2_SLOT(put_BoundsMode)                                                           // 35
};
// Controller4 adds only the external-drop pair. Its setter at 37 is the last controller slot
// declared here.
struct ICoreWebView2Controller4 : public ICoreWebView2Controller3 {
  VLM_WV2_SLOT(get_AllowExternalDrop)                                         // 36
  virtual HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) = 0;  // 37
};

// ---- web view ----

struct ICoreWebView2 : public IUnknown {
  // The web view table starts with get_Settings at 3. Navigate at 5 takes a zero-terminated UTF-16
  // address.
  virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;  // 3
  VLM_WV2_SLOT(get_Source)                                                              // 4
  virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;                          // 5
  // Placeholders from 6 to 14 keep add_NavigationCompleted at slot 15.
  VLM_WV2_SLOT(NavigateToString)                                                        // 6
  VLM_WV2_SLOT(add_NavigationStarting)                                                  // 7
  VLM_WV2_SLOT(remove_NavigationStarting)                                               // 8
  VLM_WV2_SLOT(add_ContentLoading)                                                      // 9
  VLM_WV2_SLOT(remove_ContentLoading)                                                   // 10
  VLM_WV2_SLOT(add_SourceChanged)                                                       // 11
  VLM_WV2_SLOT(remove_SourceChanged)                                                    // 12
  VLM_WV2_SLOT(add_HistoryChanged)                                                      // 13
  VLM_WV2_SLOT(remove_HistoryChanged)                                                   // 14
  virtual HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* handler,
                                                            EventRegistrationToken* token) = 0;  // 15
  // Fourteen placeholders, slots 16 to 28, separate the navigation-completed registration from
  // ExecuteScript at 29.
  VLM_WV2_SLOT(remove_NavigationCompleted)                                                       // 16
  VLM_WV2_SLOT(add_FrameNavigationStarting)                                                      // 17
  VLM_WV2_SLOT(remove_FrameNavigationStarting)                                                   // 18
  VLM_WV2_SLOT(add_FrameNavigationCompleted)                                                     // 19
  VLM_WV2_SLOT(remove_FrameNavigationCompleted)                                                  // 20
  VLM_WV2_SLOT(add_ScriptDialogOpening)                                                          // 21
  VLM_WV2_SLOT(remove_ScriptDialogOpening)                                                       // 22
  VLM_WV2_SLOT(add_PermissionRequested)                                                          // 23
  VLM_WV2_SLOT(remove_PermissionRequested)                                                       // 24
  VLM_WV2_SLOT(add_ProcessFailed)                                                                // 25
  VLM_WV2_SLOT(remove_ProcessFailed)                                                             // 26
  VLM_WV2_SLOT(AddScriptToExecuteOnDocumentCreated)                                              // 27
  VLM_WV2_SLOT(RemoveScriptToExecuteOnDocumentCreated)                                           // 28
  virtual HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                                  ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;  // 29
  // Slots 30 to 43 are placeholders, placing add_NewWindowRequested at 44.
  VLM_WV2_SLOT(CapturePreview)                                                                               // 30
  VLM_WV2_SLOT(Reload)                                                                                       // 31
  VLM_WV2_SLOT(PostWebMessageAsJson)                                                                         // 32
  VLM_WV2_SLOT(PostWebMessageAsString)                                                                       // 33
  VLM_WV2_SLOT(add_WebMessageReceived)                                                                       // 34
  VLM_WV2_SLOT(remove_WebMessageReceived)                                                                    // 35
  VLM_WV2_SLOT(CallDevToolsProtocolMethod)                                                                   // 36
  VLM_WV2_SLOT(get_BrowserProcessId)                                                                         // 37
  VLM_WV2_SLOT(get_CanGoBack)                                                                                // 38
  VLM_WV2_SLOT(get_CanGoForward)                                                                             // 39
  VLM_WV2_SLOT(GoBack)                                                                                       // 40
  VLM_WV2_SLOT(GoForward)                                                                                    // 41
  VLM_WV2_SLOT(GetDevToolsProtocolEventReceiver)                                                             // 42
  VLM_WV2_SLOT(Stop)                                                                                         // 43
  virtual HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                           EventRegistrationToken* token) = 0;              // 44
  // Placeholders 45 to 48 keep AddHostObjectToScript at 49. Its VARIANT argument comes from
  // oaidl.h, included above.
  VLM_WV2_SLOT(remove_NewWindowRequested)                                                                    // 45
  VLM_WV2_SLOT(add_DocumentTitleChanged)                                                                     // 46
  VLM_WV2_SLOT(remove_DocumentTitleChanged)                                                                  // 47
  VLM_WV2_SLOT(get_DocumentTitle)                                                                            // 48
  virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;               // 49
  // The base web view table ends at slot 60, so the first method of ICoreWebView2_2 is at 61.
  VLM_WV2_SLOT(RemoveHostObjectFromScript)                                                                   // 50
  VLM_WV2_SLOT(OpenDevToolsWindow)                                                                           // 51
  VLM_WV2_SLOT(add_ContainsFullScreenElementChanged)                                                         // 52
  VLM_WV2_SLOT(remove_ContainsFullScreenElementChanged)                                                      // 53
  VLM_WV2_SLOT(get_ContainsFullScreenElement)                                                                // 54
  VLM_WV2_SLOT(add_WebResourceRequested)                                                                     // 55
  VLM_WV2_SLOT(remove_WebResourceRequested)                                                                  // 56
  VLM_WV2_SLOT(AddWebResourceRequestedFilter)                                                                // 57
  VLM_WV2_SLOT(RemoveWebResourceRequestedFilter)                                                             // 58
  VLM_WV2_SLOT(add_WindowCloseRequested)                                                                     // 59
  VLM_WV2_SLOT(remove_WindowCloseRequested)                                                                  // 60
};
// Holds the response-received registration at 61, NavigateWithWebResourceRequest at 63,
// add_DOMContentLoaded at 64 and get_Environment at 67. An object answering kIID_WebView2 has all
// of them.
struct ICoreWebView2_2 : public ICoreWebView2 {
  virtual HRESULT STDMETHODCALLTYPE add_WebResourceResponseReceived(
      ICoreWebView2WebResourceResponseReceivedEventHandler* handler, EventRegistrationToken* token) = 0;  // 61
  VLM_WV2_SLOT(remove_WebResourceResponseReceived)                                                       // 62
  virtual HRESULT STDMETHODCALLTYPE NavigateWithWebResourceRequest(ICoreWebView2WebResourceRequest* request) = 0;  // 63
  virtual HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* handler,
                                                         EventRegistrationToken* token) = 0;  // 64
  // Slots 65 and 66 are placeholders before get_Environment, which returns the environment the web
  // view belongs to.
  VLM_WV2_SLOT(remove_DOMContentLoaded)                                                       // 65
  VLM_WV2_SLOT(get_CookieManager)                                                             // 66
  virtual HRESULT STDMETHODCALLTYPE get_Environment(ICoreWebView2Environment** environment) = 0;  // 67
};
// Versions 3 to 10 hold nothing but placeholders. They exist so that ICoreWebView2_11 inherits the
// full chain and its members land at 99 to 101.
struct ICoreWebView2_3 : public ICoreWebView2_2 {
  VLM_WV2_SLOT(TrySuspend)                            // 68
  VLM_WV2_SLOT(Resume)                                // 69
  VLM_WV2_SLOT(get_IsSuspended)                       // 70
  VLM_WV2_SLOT(SetVirtualHostNameToFolderMapping)     // 71
  VLM_WV2_SLOT(ClearVirtualHostNameToFolderMapping)   // 72
};
// Four placeholders, slots 73 to 76.
struct ICoreWebView2_4 : public ICoreWebView2_3 {
  VLM_WV2_SLOT(add_FrameCreated)        // 73
  VLM_WV2_SLOT(remove_FrameCreated)     // 74
  VLM_WV2_SLOT(add_DownloadStarting)    // 75
  VLM_WV2_SLOT(remove_DownloadStarting) // 76
};
// Two placeholders, slots 77 and 78.
struct ICoreWebView2_5 : public ICoreWebView2_4 {
  VLM_WV2_SLOT(add_ClientCertificateRequested)     // 77
  VLM_WV2_SLOT(remove_ClientCertificateRequested)  // 78
};
// Version 6 adds a single placeholder at 79.
struct ICoreWebView2_6 : public ICoreWebView2_5 {
  VLM_WV2_SLOT(OpenTaskManagerWindow)  // 79
};
// Version 7 adds a single placeholder at 80.
struct ICoreWebView2_7 : public ICoreWebView2_6 {
  VLM_WV2_SLOT(PrintToPdf)  // 80
};
// Seven placeholders, slots 81 to 87.
struct ICoreWebView2_8 : public ICoreWebView2_7 {
  VLM_WV2_SLOT(add_IsMutedChanged)                     // 81
  VLM_WV2_SLOT(remove_IsMutedChanged)                  // 82
  VLM_WV2_SLOT(get_IsMuted)                            // 83
  VLM_WV2_SLOT(put_IsMuted)                            // 84
  VLM_WV2_SLOT(add_IsDocumentPlayingAudioChanged)      // 85
  VLM_WV2_SLOT(remove_IsDocumentPlayingAudioChanged)   // 86
  VLM_WV2_SLOT(get_IsDocumentPlayingAudio)             // 87
};
// Nine placeholders, slots 88 to 96.
struct ICoreWebView2_9 : public ICoreWebView2_8 {
  VLM_WV2_SLOT(add_IsDefaultDownloadDialogOpenChanged)     // 88
  VLM_WV2_SLOT(remove_IsDefaultDownloadDialogOpenChanged)  // 89
  VLM_WV2_SLOT(get_IsDefaultDownloadDialogOpen)            // 90
  VLM_WV2_SLOT(OpenDefaultDownloadDialog)                  // 91
  VLM_WV2_SLOT(CloseDefaultDownloadDialog)                 // 92
  VLM_WV2_SLOT(get_DefaultDownloadDialogCornerAlignment)   // 93
  VLM_WV2_SLOT(put_DefaultDownloadDialogCornerAlignment)   // 94
  VLM_WV2_SLOT(get_DefaultDownloadDialogMargin)            // 95
  VLM_WV2_SLOT(put_DefaultDownloadDialogMargin)            // 96
};
// Slots 97 and 98 close the run of placeholder versions.
struct ICoreWebView2_10 : public ICoreWebView2_9 {
  VLM_WV2_SLOT(add_BasicAuthenticationRequested)     // 97
  VLM_WV2_SLOT(remove_BasicAuthenticationRequested)  // 98
};
// Only this version holds the context-menu registration at 100, so menus are filtered only on an
// object that answers kIID_WebView11. That same object carries every slot of versions 3 to 10,
// which have no identifier here.
struct ICoreWebView2_11 : public ICoreWebView2_10 {
  VLM_WV2_SLOT(CallDevToolsProtocolMethodForSession)  // 99
  virtual HRESULT STDMETHODCALLTYPE add_ContextMenuRequested(ICoreWebView2ContextMenuRequestedEventHandler* handler,
                                                             EventRegistrationToken* token) = 0;  // 100
  VLM_WV2_SLOT(remove_ContextMenuRequested)                                                       // 101
};

// ---- settings ----

struct ICoreWebView2Settings : public IUnknown {
  // Settings methods start at 3 as get and put pairs. Only the setters for dialogs, status bar,
  // dev tools, zoom control and error page are pure.
  VLM_WV2_SLOT(get_IsScriptEnabled)                                                        // 3
  VLM_WV2_SLOT(put_IsScriptEnabled)                                                        // 4
  VLM_WV2_SLOT(get_IsWebMessageEnabled)                                                    // 5
  VLM_WV2_SLOT(put_IsWebMessageEnabled)                                                    // 6
  VLM_WV2_SLOT(get_AreDefaultScriptDialogsEnabled)                                         // 7
  virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) = 0;  // 8
  // The getter is a placeholder, but it must stay so that put_IsStatusBarEnabled sits at 10.
  VLM_WV2_SLOT(get_IsStatusBarEnabled)                                                     // 9
  virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) = 0;              // 10
  // Placeholder getter keeping put_AreDevToolsEnabled at slot 12.
  VLM_WV2_SLOT(get_AreDevToolsEnabled)                                                     // 11
  virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) = 0;              // 12
  VLM_WV2_SLOT(get_AreDefaultContextMenusEnabled)                                          // 13
  VLM_WV2_SLOT(put_AreDefaultContextMenusEnabled)                                          // 14
  VLM_WV2_SLOT(get_AreHostObjectsAllowed)                                                  // 15
  VLM_WV2_SLOT(put_AreHostObjectsAllowed)                                                  // 16
  VLM_WV2_SLOT(get_IsZoomControlEnabled)                                                   // 17
  virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) = 0;            // 18
  // Placeholder getter before put_IsBuiltInErrorPageEnabled at 20, the last slot of the base
  // settings table.
  VLM_WV2_SLOT(get_IsBuiltInErrorPageEnabled)                                              // 19
  virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) = 0;       // 20
};
// Settings2 starts at 21. put_UserAgent takes a zero-terminated UTF-16 string.
struct ICoreWebView2Settings2 : public ICoreWebView2Settings {
  VLM_WV2_SLOT(get_UserAgent)                                              // 21
  virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR userAgent) = 0;  // 22
};
// Settings3 adds the browser-accelerator setter at 24, a BOOL switch separate from the key
// handling done in WebView2KeyHandled.
struct ICoreWebView2Settings3 : public ICoreWebView2Settings2 {
  VLM_WV2_SLOT(get_AreBrowserAcceleratorKeysEnabled)                                       // 23
  virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) = 0;  // 24
};
// Settings4 holds two autofill-related setters, at 26 and 28.
struct ICoreWebView2Settings4 : public ICoreWebView2Settings3 {
  VLM_WV2_SLOT(get_IsPasswordAutosaveEnabled)                                       // 25
  virtual HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) = 0;  // 26
  VLM_WV2_SLOT(get_IsGeneralAutofillEnabled)                                        // 27
  virtual HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) = 0;   // 28
};
// Settings5 adds the pinch-zoom setter at 30.
struct ICoreWebView2Settings5 : public ICoreWebView2Settings4 {
  VLM_WV2_SLOT(get_IsPinchZoomEnabled)                                       // 29
  virtual HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) = 0;  // 30
};
// Settings6 adds the swipe-navigation setter at 32.
struct ICoreWebView2Settings6 : public ICoreWebView2Settings5 {
  VLM_WV2_SLOT(get_IsSwipeNavigationEnabled)                                       // 31
  virtual HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) = 0;  // 32
};
// Settings7 holds only placeholders. An object answering kIID_Settings7 also carries every setter
// of Settings2 to 6, none of which has its own identifier below.
struct ICoreWebView2Settings7 : public ICoreWebView2Settings6 {
  VLM_WV2_SLOT(get_HiddenPdfToolbarItems)  // 33
  VLM_WV2_SLOT(put_HiddenPdfToolbarItems)  // 34
};

// ---- web resources ----

struct ICoreWebView2HttpRequestHeaders : public IUnknown {
  // Request headers need only SetHeader at slot 6; a header name and value are given as separate
  // strings.
  VLM_WV2_SLOT(GetHeader)                                                           // 3
  VLM_WV2_SLOT(GetHeaders)                                                          // 4
  VLM_WV2_SLOT(Contains)                                                            // 5
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;   // 6
};
// Response headers use Contains at 4 and GetHeader at 5. A Contains check first can produce the
// missing-header nullopt that IsWebView2HtmlResponse rejects.
struct ICoreWebView2HttpResponseHeaders : public IUnknown {
  VLM_WV2_SLOT(AppendHeader)                                                              // 3
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;         // 4
  // The value comes back through an out pointer to a wide string allocated by the callee.
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;         // 5
};
// get_Uri at 3 and get_Headers at 9 are the request members called. The address, method and body
// accessors between them are placeholders.
struct ICoreWebView2WebResourceRequest : public IUnknown {
  // Writes a wide string for the request's address, such as the requestUri HandleWebView2Response
  // passes to the login reader.
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;  // 3
  VLM_WV2_SLOT(put_Uri)                                        // 4
  VLM_WV2_SLOT(get_Method)                                     // 5
  VLM_WV2_SLOT(put_Method)                                     // 6
  VLM_WV2_SLOT(get_Content)                                    // 7
  VLM_WV2_SLOT(put_Content)                                    // 8
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;  // 9
};
// The response view offers headers at 3 and asynchronous content at 6. The status code and reason
// phrase slots are placeholders.
struct ICoreWebView2WebResourceResponseView : public IUnknown {
  // Gives the header collection used for the Content-Type check.
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;  // 3
  VLM_WV2_SLOT(get_StatusCode)                                                                    // 4
  VLM_WV2_SLOT(get_ReasonPhrase)                                                                  // 5
  virtual HRESULT STDMETHODCALLTYPE GetContent(ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) = 0;  // 6
};
// Pairs the request with its response, so the address and the body of one exchange arrive
// together.
struct ICoreWebView2WebResourceResponseReceivedEventArgs : public IUnknown {
  // Request at 3, response at 4.
  virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;        // 3
  virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponseView** response) = 0;  // 4
};

// ---- event arguments ----

struct ICoreWebView2AcceleratorKeyPressedEventArgs : public IUnknown {
  // Kind at 3 and virtual key at 4 are the two values WebView2KeyHandled takes. The Ctrl state is
  // not among these arguments.
  virtual HRESULT STDMETHODCALLTYPE get_KeyEventKind(COREWEBVIEW2_KEY_EVENT_KIND* kind) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* key) = 0;                            // 4
  VLM_WV2_SLOT(get_KeyEventLParam)                                                            // 5
  VLM_WV2_SLOT(get_PhysicalKeyStatus)                                                         // 6
  VLM_WV2_SLOT(get_Handled)                                                                   // 7
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                            // 8
};
// Reason at 3. put_Handled at 5 is called with the outcome, while get_Handled at 4 stays a
// placeholder.
struct ICoreWebView2MoveFocusRequestedEventArgs : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Reason(COREWEBVIEW2_MOVE_FOCUS_REASON* reason) = 0;  // 3
  VLM_WV2_SLOT(get_Handled)                                                                  // 4
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;                           // 5
};
// The address at 3 and put_Handled at 6 are the members called on a new-window request. Everything
// else, including deferral, is a placeholder.
struct ICoreWebView2NewWindowRequestedEventArgs : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;            // 3
  VLM_WV2_SLOT(put_NewWindow)                                            // 4
  VLM_WV2_SLOT(get_NewWindow)                                            // 5
  virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;       // 6
  VLM_WV2_SLOT(get_Handled)                                              // 7
  VLM_WV2_SLOT(get_IsUserInitiated)                                      // 8
  VLM_WV2_SLOT(GetDeferral)                                              // 9
  VLM_WV2_SLOT(get_WindowFeatures)                                       // 10
};
// Every member is a placeholder, so a completion carries no success or error detail through these
// declarations.
struct ICoreWebView2NavigationCompletedEventArgs : public IUnknown {
  VLM_WV2_SLOT(get_IsSuccess)       // 3
  VLM_WV2_SLOT(get_WebErrorStatus)  // 4
  VLM_WV2_SLOT(get_NavigationId)    // 5
};
// Its only member is a placeholder, so this event's arguments are not read.
struct ICoreWebView2DOMContentLoadedEventArgs : public IUnknown {
  VLM_WV2_SLOT(get_NavigationId)  // 3
};
// Each item gives its name through an out wide string; that name is what KeepWebView2MenuItem
// judges.
struct ICoreWebView2ContextMenuItem : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) = 0;  // 3
};
// Count, read by index and remove by index. Removing an item shifts the ones after it down by one,
// which is why WebView2MenuRemovals lists positions from the last to the first.
struct ICoreWebView2ContextMenuItemCollection : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) = 0;                                      // 3
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;                              // 5
};
// Kind is the value compared against the target constants above.
struct ICoreWebView2ContextMenuTarget : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_TARGET_KIND* kind) = 0;  // 3
};
// Items at 3 and target at 4; both are read before any removal is decided.
struct ICoreWebView2ContextMenuRequestedEventArgs : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) = 0;  // 3
  virtual HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** target) = 0;  // 4
};

#undef VLM_WV2_SLOT

// ---- interface identifiers ----

inline constexpr IID kIID_Environment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// Each constant identifies one interface version for QueryInterface. The numbered versions are the
// ones whose added pure slots have to be reached.
inline constexpr IID kIID_Environment2 = {0x41f3632b, 0x5ef4, 0x404f, {0xad, 0x82, 0x2d, 0x60, 0x6c, 0x5a, 0x9a, 0x21}};
inline constexpr IID kIID_Controller = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
inline constexpr IID kIID_Controller2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
inline constexpr IID kIID_Controller3 = {0xf9614724, 0x5d2b, 0x41dc, {0xae, 0xf7, 0x73, 0xd6, 0x2b, 0x51, 0x54, 0x3b}};
inline constexpr IID kIID_Controller4 = {0x97d418d5, 0xa426, 0x4e49, {0xa1, 0x51, 0xe1, 0xa1, 0x0f, 0x32, 0x7d, 0x9e}};
inline constexpr IID kIID_WebView = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
inline constexpr IID kIID_WebView2 = {0x9e8f0cf8, 0xe670, 0x4b5e, {0xb2, 0xbc, 0x73, 0xe0, 0x61, 0xe3, 0x18, 0x4c}};
inline constexpr IID kIID_WebView11 = {0x0be78e56, 0xc193, 0x4051, {0xb9, 0x43, 0x23, 0xb4, 0x60, 0xc0, 0x8b, 0xdb}};
inline constexpr IID kIID_Settings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
inline constexpr IID kIID_Settings7 = {0x488dc902, 0x35ef, 0x42d2, {0xbc, 0x7d, 0x94, 0xb6, 0x5c, 0x4b, 0xc4, 0x9c}};

// Identifiers for the handler interfaces that an implementer's QueryInterface answers, each
// matching one Invoke signature declared above.
inline constexpr IID kIID_EnvironmentCompletedHandler = {
    0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
inline constexpr IID kIID_ControllerCompletedHandler = {
    0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
inline constexpr IID kIID_ResponseReceivedHandler = {
    0x7de9898a, 0x24f5, 0x40c3, {0xa2, 0xde, 0xd4, 0xf4, 0x58, 0xe6, 0x98, 0x28}};
inline constexpr IID kIID_GetContentCompletedHandler = {
    0x875738e1, 0x9fa2, 0x40e3, {0x8b, 0x74, 0x2e, 0x89, 0x72, 0xdd, 0x6f, 0xe7}};
inline constexpr IID kIID_DOMContentLoadedHandler = {
    0x4bac7e9c, 0x199e, 0x49ed, {0x87, 0xed, 0x24, 0x93, 0x03, 0xac, 0xf0, 0x19}};
inline constexpr IID kIID_NavigationCompletedHandler = {
    0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
inline constexpr IID kIID_AcceleratorKeyPressedHandler = {
    0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};
inline constexpr IID kIID_MoveFocusRequestedHandler = {
    0x69035451, 0x6dc7, 0x4cb8, {0x9b, 0xce, 0xb2, 0xbd, 0x70, 0xad, 0x28, 0x9f}};
inline constexpr IID kIID_ContextMenuRequestedHandler = {
    0x04d3fe1d, 0xab87, 0x42fb, {0xa8, 0x98, 0xda, 0x24, 0x1d, 0x35, 0xb6, 0x3c}};
inline constexpr IID kIID_NewWindowRequestedHandler = {
    0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
// The only event-argument interface given an identifier here, for a QueryInterface on the
// new-window arguments.
inline constexpr IID kIID_NewWindowRequestedEventArgs = {
    0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};

}  // namespace vlm::webview2
