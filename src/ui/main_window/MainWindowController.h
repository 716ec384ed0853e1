#pragma once
// The behaviour of the launcher's main window: its modes, its timers, the messages of the update
// program and of the browsers, closing and ending. It drives a MainWindowView; the Windows dialog
// forwards its messages here. The rest of the launcher comes in through MainWindowServices; the
// player list panel, the game start and the side buttons attach themselves as MainWindowParts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "app/MainPhase.h"
#include "ui/main_window/BrowserPort.h"
#include "ui/main_window/MainWindowServices.h"
#include "ui/main_window/MainWindowView.h"
#include "ui/main_window/WaitingBrowser.h"

namespace vlm {

enum WindowMode : int32_t { ModeNone = 0, ModeUpdate = 1, ModeReady = 2, ModeNoService = 3 };

// Messages of the main window (fixed values: the update program and the browsers send them).
enum MainWindowMessage : uint32_t {
  kWmLoginResult = 0x1500,
  kWmMakeCharacter = 0x1501,
  kWmNavigationComplete = 0x1502,
  kWmNavigationError = 0x1503,
  kWmServerMessage = 0x1504,
  kWmReloadConfig = 0x160d,
  kWmUpdateProgress = 0xbd1,
  kWmUpdateStatus1 = 0xbd3,
  kWmUpdateStatus2 = 0xbd4,
  kWmUpdateStatus3 = 0xbd5,
  kWmUpdateStatus4 = 0xbd6,
  kWmUpdateErrorBox = 0xbda,
  kWmUpdateValue = 0xbe4,
  kWmUpdatePing = 0xbe5,
  kWmUpdatePong = 0xbe6,
  kWmStartBgm = 0xbe7,
  kWmUpdateFinished = 0xc35,
  kWmUpdateFailed = 0xc36,
  // The window's own: the login browser is made once the window is on the screen.
  kWmCreateLoginBrowser = 0x8001,  // WM_APP + 1
};

enum MainWindowTimer : int {
  kTimerLoginResponse = 100,
  kTimerNews = 102,
  kTimerStartChecks = 103,
  kTimerSpecialInfo = 106,
};

inline constexpr uint32_t kLoginResponseMs = 45000;
inline constexpr uint32_t kNewsMs = 10000;
inline constexpr uint32_t kStartChecksMs = 1000;
inline constexpr uint32_t kSpecialInfoMs = 5000;

// Catalogue texts of the main window.
inline constexpr uint32_t kMsgWindowTitle = 302669;  // the caption of the window's own boxes
inline constexpr uint32_t kMsgBannerTip = 302685;
inline constexpr uint32_t kMsgNoOnlinePlayYet = 302661;
inline constexpr uint32_t kMsgCancelUpdate = 302668;
inline constexpr uint32_t kMsgUpdateStartFailed = 302667;
inline constexpr uint32_t kMsgUpdateDone = 302676;
inline constexpr uint32_t kMsgUpdateFailed = 302639;
inline constexpr uint32_t kMsgNoServerResponse = 302651;
inline constexpr uint32_t kMsgContinueOnline = 302650;
inline constexpr uint32_t kMsgHttpError = 302647;
inline constexpr uint32_t kMsgTlsHint = 302655;

// The background music as the window uses it (BackgroundMusic in the program).
class MainWindowMusic {
 public:
  virtual ~MainWindowMusic() = default;
  virtual void SetBgmOn(bool on) = 0;
  virtual bool BgmOn() const = 0;
  virtual void OnStartBgm() = 0;
  virtual bool OnMusicSwitch() = 0;  // returns the new state
  virtual void OnUpdateFinished(bool succeeded) = 0;
  virtual void OnUpdateFailed() = 0;
  virtual void Close() = 0;
};

// What start-up hands the window.
struct MainWindowState {
  int32_t startState = -1;
  bool launchCodeOutOfRange = false;
  bool firstRun = false;
  int32_t busySlots = 0;
  std::u16string serverMessage;
  bool specialInfoPresent = false;
  std::u16string specialInfoText;
  int32_t specialInfoCount = -1;
};

// The window's state from what start-up hands it: the texts in wide form; the special
// information counts only with a banner image of at least one byte.
MainWindowState StateFromStart(const MainWindowStart& start);

class MainWindowController {
 public:
  MainWindowController(MainWindowView& view, MainWindowMusic& music, MainWindowState state,
                       MainWindowServices& services);

  // The window's own parts; attached before Open() (MainWindowFlows does it). A window that
  // needs them before they are attached throws std::logic_error.
  void AttachParts(MainWindowParts& parts) { parts_ = &parts; }

  // The opening; false when the window must end at once (with -1).
  bool Open();
  // The window goes: stops the music, saves the player list.
  void Destroy();
  // Makes the login browser that Open() left for after the first picture, and hands it what the
  // window asked of the login area meanwhile, in order. Does nothing once done.
  void CreateDueLoginBrowser();

  // One message of the window's table. `handled` is false for messages it does not know.
  intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled);
  // WM_COPYDATA: the record's data read as a zero-terminated wide string within its size.
  void OnCopyData(const void* data, size_t bytes);
  void OnTimer(int id);
  // A button command; false when nobody handled it.
  bool OnCommand(int id);
  void OnClose();
  void OnNavigationComplete(const std::u16string& url, intptr_t area);
  void OnNavigationError(int32_t status, intptr_t area);
  void OnServerMessage(const char16_t* text);

  void SetMode(WindowMode mode);
  void NavigateLoginBrowser(PageKind kind, const std::string& query, const std::string& body);
  void EndLauncherWindow();
  void RefreshVersionDisplay();
  // Hides the login browser and starts the game (initial data -1: none) or the offline mode
  // with the current selection; the window ends after either.
  void StartGame(int initialData);
  void StartOffline();

  // State the other parts and the dialog read.
  WindowMode Mode() const { return mode_; }
  bool MaintenanceShown() const { return maintenanceShown_; }
  bool SkipCloseQuestion() const { return skipCloseQuestion_; }
  bool UseIE() const { return useIE_; }
  bool TaskbarProgress() const { return taskbarProgress_; }
  const std::u16string& SharedText() const { return sharedText_; }
  const std::u16string& WindowTitle() const { return windowTitle_; }
  int32_t UpdateValue() const { return updateValue_; }
  const MainWindowState& State() const { return state_; }
  bool BgmOn() const { return music_.BgmOn(); }
  MainWindowBrowser* LoginBrowser() const { return loginBrowser_.get(); }
  MainWindowBrowser* NewsBrowser() const { return newsBrowser_.get(); }
  void SetNewsBrowser(std::shared_ptr<MainWindowBrowser> b) { newsBrowser_ = std::move(b); }
  void SetLoginBrowser(std::shared_ptr<MainWindowBrowser> b) { loginBrowser_ = std::move(b); }
  MainWindowServices& Services() { return services_; }

 private:
  bool LoginBrowserVisible() const;
  void ShowUpdateControls(bool show);
  void ShowPlayerControls(bool show);
  void StartUpdateProgram();
  void FirstLoginPage();
  // Posts the quit after a program start (a later start is still taken, as before).
  void PostEnd();
  void OnUpdateFinished(uintptr_t wParam);
  void StartChecks();
  MainWindowParts& Parts();

  MainWindowView& view_;
  MainWindowMusic& music_;
  MainWindowState state_;
  MainWindowServices& services_;
  MainWindowParts* parts_ = nullptr;
  WindowMode mode_ = ModeNone;
  bool maintenanceShown_ = false;
  bool skipCloseQuestion_ = false;
  bool useIE_ = false;
  bool taskbarProgress_ = false;
  bool firstCheckDone_ = false;
  bool ending_ = false;  // EndLauncherWindow has posted the quit: no program starts any more
  int32_t updateValue_ = 0;
  std::u16string sharedText_;
  std::u16string windowTitle_;
  std::shared_ptr<MainWindowBrowser> loginBrowser_;
  std::shared_ptr<WaitingBrowser> waitingLogin_;  // the login area until its browser is made
  std::shared_ptr<MainWindowBrowser> newsBrowser_;
};

// The text of a WM_COPYDATA record: UTF-16 up to the first zero or the end of the data, whichever
// comes first; an odd last byte is ignored.
std::u16string CopyDataText(const void* data, size_t bytes);

// The server's message as the login page escapes it: each "\r\n" written out (four characters)
// becomes a line feed.
std::u16string UnescapeServerMessage(std::u16string text);

// A catalogue text with its first "%d" replaced by the number.
std::u16string FormatNumber(const std::u16string& text, int32_t number);

// The addresses of completed pages that count: "https://" + host (+ ":port") + "/".
std::u16string LoginRootAddress();
std::u16string PortalRootAddress();

}  // namespace vlm
