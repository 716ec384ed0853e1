/*
 * Runs the launcher's main window. Open() prepares the view, stands a WaitingBrowser in for the
 * login browser until CreateDueLoginBrowser() makes the real one, and picks the first mode from
 * the start state. SetMode() shows the controls of each mode and then starts the update program or
 * asks the login area for a page. OnMessage() dispatches the update program's and the browsers'
 * messages; the status and error-box messages show the text that the latest WM_COPYDATA stored, so
 * that record has to arrive first. EndLauncherWindow() sets ending_ and posts the quit, and
 * StartGame()/StartOffline() check ending_ before they start anything.
 */
#include "ui/main_window/MainWindowController.h"

#include <cstring>
#include <stdexcept>

#include "app/ChildProcess.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "base/Utf.h"
#include "net/LoginParams.h"
#include "net/ServiceHttp.h"
#include "platform/Platform.h"
#include "core/Etp.h"
#include "ui/ResourceIds.h"
#include "ui/main_window/VersionDisplay.h"
#include "vlm_deploy.h"
#include "web/LoginRequest.h"

namespace vlm {
namespace {

constexpr int kUpdateControls[] = {IDC_STATUS1, IDC_STATUS2, IDC_STATUS3, IDC_STATUS4, IDC_PROGRESS,
                                   IDC_BTN_CANCEL_UPDATE};
constexpr int kPlayerControls[] = {IDC_PLAYER_LIST, IDC_BTN_ADD_PLAYER, IDC_BTN_DELETE_PLAYER};

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::u16string CopyDataText(const void* data, size_t bytes) {
  std::u16string text;
  if (!data) return text;
  const auto* p = static_cast<const unsigned char*>(data);
  // The loop reads only whole two-byte units. For 5 bytes it reads bytes 0–1 and 2–3 and drops the
  // last byte; 0 or 1 bytes give an empty text.
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    char16_t c;
    std::memcpy(&c, p + i, sizeof c);  // the record's data need not be aligned
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::u16string UnescapeServerMessage(std::u16string text) {
  static constexpr std::u16string_view escaped = u"\\r\\n";
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Only the full four-character sequence counts, so a lone backslash-r or backslash-n is copied
    // as it is. For example, "a\\r\\nb" becomes "a", a line feed, then "b".
    if (std::u16string_view(text).substr(i, escaped.size()) == escaped) {
      out.push_back(u'\n');
      i += escaped.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::u16string FormatNumber(const std::u16string& text, int32_t number) {
  // Only the first "%d" is replaced: "%d of %d" with 5 gives "5 of %d". A text without "%d" comes
  // back unchanged. The number is written by std::to_string, so -1 gives "-1".
  const size_t at = text.find(u"%d");
  if (at == std::u16string::npos) return text;
  std::u16string out = text;
  out.replace(at, 2, AsciiToU16(std::to_string(number)));
  return out;
}

std::u16string LoginRootAddress() { return AsciiToU16(LoginServerRoot()); }

std::u16string PortalRootAddress() {
  std::string root = "https://";
  root.append(deploy::kPortalHost);
  if (ServicePort() != 443) {
    root.push_back(':');
    root.append(std::to_string(ServicePort()));
  }
  root.push_back('/');
  return AsciiToU16(root);
}

MainWindowState StateFromStart(const MainWindowStart& start) {
  MainWindowState state;
  state.startState = start.startState;
  state.launchCodeOutOfRange = start.launchCodeOutOfRange;
  state.firstRun = start.firstRun;
  state.busySlots = start.busySlots;
  state.serverMessage = Sys().codePage->ToWide(start.maintenanceMessage);
  // The special information counts only when it comes with an image. Its count is the image's size
  // in bytes, so a present flag with an empty image leaves the defaults (not present, count -1).
  if (start.specialInfoPresent && !start.specialInfoImage.empty()) {
    state.specialInfoPresent = true;
    state.specialInfoText = Sys().codePage->ToWide(start.specialInfoLink);
    state.specialInfoCount = static_cast<int32_t>(start.specialInfoImage.size());
  }
  return state;
}

MainWindowController::MainWindowController(MainWindowView& view, MainWindowMusic& music, MainWindowState state,
                                           MainWindowServices& services)
    : view_(view), music_(music), state_(std::move(state)), services_(services) {
  // A count of -1 together with an empty text is how the rest of the window recognises that there
  // is no special information.
  if (!state_.specialInfoPresent) {
    state_.specialInfoText.clear();
    state_.specialInfoCount = -1;
  }
}

MainWindowParts& MainWindowController::Parts() {
  if (!parts_) throw std::logic_error("the main window's parts are not attached");
  return *parts_;
}

bool MainWindowController::Open() {
  // Any non-zero BrowserType in the profile selects Internet Explorer; this choice is used later,
  // when CreateDueLoginBrowser() makes the login browser.
  useIE_ = GetProfileInt(u"General", u"BrowserType", 0) != 0;
  view_.SizeAndCentre();
  // A banner needs at least one byte of image. If the layout fails, or there is no banner, the
  // special information is dropped, so the opening sets the news timer instead.
  const bool banner = state_.specialInfoPresent && state_.specialInfoCount >= 1;
  if (!view_.LayoutMainWindow(banner) || !banner) {
    // Without a banner the opening sets the news timer instead of the special-information one.
    state_.specialInfoPresent = false;
    state_.specialInfoText.clear();
    state_.specialInfoCount = -1;
  }
  view_.CreateToolTip(MessageText(kMsgBannerTip));
  view_.SetNoticeText(MessageText(kMsgNoOnlinePlayYet));
  windowTitle_ = MessageText(kMsgWindowTitle);
  // If the version cannot be read, Open() returns false and the dialog ends at once, before any
  // mode is set or any browser is asked for.
  if (!view_.QueryVersion()) return false;
  taskbarProgress_ = view_.CreateTaskbarProgress();
  view_.PlaceTitleStatic();
  RefreshVersionDisplay();
  Parts().RefreshPlayerList();
  Parts().ShowTitleInformation();
  if (!loginBrowser_) {
    // Making the browser takes a while (the Internet Explorer control or the WebView2 runtime
    // loads): it is made once the window is on the screen. Until then the login area keeps
    // what is asked of it, so the opening runs in the same order and asks for the same page.
    waitingLogin_ = std::make_shared<WaitingBrowser>();
    loginBrowser_ = waitingLogin_;
    view_.PostCreateLoginBrowser();
  }

  WindowMode first = ModeUpdate;
  // Start state 11 shows the no-service mode. Start state 12 shows the maintenance panel, goes to
  // update mode and sets no timer. Any other state arms a timer and goes to ready mode for 5 to 8
  // (for example 6), otherwise to update mode (for example 3, or -1).
  const int32_t s = state_.startState;
  if (s == 11) {
    first = ModeNoService;
  } else if (s == 12) {
    maintenanceShown_ = true;
    view_.ShowMaintenancePanel(state_.serverMessage);
    first = ModeUpdate;
  } else {
    if (state_.specialInfoPresent)
      view_.SetTimer(kTimerSpecialInfo, kSpecialInfoMs);
    else
      view_.SetTimer(kTimerNews, kNewsMs);
    first = (s >= 5 && s <= 8) ? ModeReady : ModeUpdate;
  }
  SetMode(first);
  view_.RestoreWindowPosition();
  // Background music defaults to on; only a stored 0 turns it off.
  if (GetProfileInt(u"General", u"PlayBGM", 1) == 0) music_.SetBgmOn(false);
  view_.AddMinimizeBoxes();
  return true;
}

void MainWindowController::Destroy() {
  // The player list is saved before the browsers are released; Parts() would throw here if no
  // parts had been attached.
  music_.Close();
  Parts().SavePlayerList();
  newsBrowser_.reset();
  loginBrowser_.reset();
  waitingLogin_.reset();
}

void MainWindowController::CreateDueLoginBrowser() {
  if (!waitingLogin_) return;
  // The waiting browser is moved out before anything is made, so any later call finds
  // waitingLogin_ empty and returns at once.
  const std::shared_ptr<WaitingBrowser> waiting = std::move(waitingLogin_);  // leaves it empty
  std::shared_ptr<MainWindowBrowser> made = view_.CreateLoginBrowser(useIE_);
  if (loginBrowser_ != waiting) return;  // the area was given another browser meanwhile
  loginBrowser_ = made;
  if (made) {
    // HandOver gives the real browser, in order, what the window asked of the waiting one.
    waiting->HandOver(*made);
  } else if (waiting->Navigated()) {
    // No browser could be made: nothing was asked for after all, so nothing can time out.
    view_.KillTimer(kTimerLoginResponse);
  }
}

bool MainWindowController::LoginBrowserVisible() const { return loginBrowser_ && loginBrowser_->IsVisible(); }

void MainWindowController::ShowUpdateControls(bool show) {
  for (int id : kUpdateControls) {
    view_.EnableControl(id, show);
    view_.ShowControl(id, show);
  }
}

void MainWindowController::ShowPlayerControls(bool show) {
  for (int id : kPlayerControls) {
    view_.EnableControl(id, show);
    view_.ShowControl(id, show);
  }
}

void MainWindowController::SetMode(WindowMode mode) {
  // mode_ is set first because FirstLoginPage() and OnPlayerSelected() navigate through
  // NavigateLoginBrowser(), which reads it; in no-service mode that navigation is skipped.
  mode_ = mode;
  switch (mode) {
    case ModeUpdate:
      ShowPlayerControls(false);
      view_.EnableControl(IDC_NOTICE, false);
      view_.ShowControl(IDC_NOTICE, false);
      if (loginBrowser_) loginBrowser_->Show(false);
      if (maintenanceShown_) {
        view_.EnableControl(IDC_BTN_SPECIAL, false);
        view_.EnableControl(IDC_BTN_SPECIAL_BANNER, false);
      }
      ShowUpdateControls(true);
      view_.Invalidate(kLoginAreaRect, true);
      // Each switch to update mode launches the update program again. If the program cannot start,
      // the window ends.
      StartUpdateProgram();
      view_.Focus();
      break;
    case ModeReady:
      ShowUpdateControls(false);
      view_.EnableControl(IDC_NOTICE, false);
      view_.ShowControl(IDC_NOTICE, false);
      ShowPlayerControls(true);
      // The configuration tool opens on a first run, except in silent mode.
      if (state_.firstRun && !IsSilentMode()) StartConfigTool(true);
      // A registered player or a valid last selection opens that player's page; otherwise the
      // first-login page is asked for.
      if (Parts().RegisteredPlayers() > 0 || Parts().LastSelectValid()) {
        Parts().OnPlayerSelected();
      } else {
        FirstLoginPage();
      }
      break;
    case ModeNoService:
      ShowUpdateControls(false);
      view_.EnableControl(IDC_BTN_SPECIAL, false);
      view_.EnableControl(IDC_BTN_SPECIAL_BANNER, false);
      ShowPlayerControls(true);
      view_.EnableControl(IDC_NOTICE, true);
      view_.ShowControl(IDC_NOTICE, true);
      Parts().OnPlayerSelected();
      break;
    default:
      break;
  }
  if (mode == ModeReady || mode == ModeNoService) {
    view_.Invalidate(kLoginAreaFullWidthRect, true);
    // One second after entering ready or no-service mode, StartChecks() runs once.
    view_.SetTimer(kTimerStartChecks, kStartChecksMs);
  }
  if (taskbarProgress_) view_.SetTaskbarState(TaskbarState::None);
}

void MainWindowController::StartUpdateProgram() {
  // The command line carries the window's handle value in decimal, for example "vlmBoot.exe hidden
  // 1234".
  const std::string line = std::string("vlmBoot.exe") + " hidden" + " " + std::to_string(view_.HandleValue());
  // The launcher's process starter: a program that cannot start shows 302648 with the system's
  // error code first, then the window says that the update cannot run.
  if (StartProgram(line, std::nullopt)) return;
  view_.ShowOk(MessageText(kMsgUpdateStartFailed), windowTitle_);
  EndLauncherWindow();
}

void MainWindowController::FirstLoginPage() {
  // Nobody is registered yet: the login page for a first login (mode 4, no values).
  std::string query, body;
  // If the request cannot be built, nothing is navigated and no response timer is set.
  if (!BuildLoginRequest(query, body, 4, LoginParams{})) return;
  NavigateLoginBrowser(PageLogin, query, body);
}

void MainWindowController::NavigateLoginBrowser(PageKind kind, const std::string& query, const std::string& body) {
  // Any earlier response timer is killed first, so each navigation gets a fresh 45 seconds, and in
  // no-service mode no timer is left running.
  view_.KillTimer(kTimerLoginResponse);
  if (mode_ == ModeNoService) return;
  // Without a login browser nothing was asked for, so nothing can time out.
  if (!loginBrowser_) return;
  loginBrowser_->Navigate(kind, 1, query, body);
  // If the login browser is still hidden when this timer fires, OnTimer() warns that the server
  // did not respond and ends the window.
  view_.SetTimer(kTimerLoginResponse, kLoginResponseMs);
}

void MainWindowController::EndLauncherWindow() {
  ending_ = true;
  PostEnd();
}

void MainWindowController::PostEnd() {
  // The response timer is killed so that its warning cannot appear after the quit has been posted.
  view_.KillTimer(kTimerLoginResponse);
  view_.PostQuit();
}

void MainWindowController::RefreshVersionDisplay() {
  const VersionDisplay d = ReadVersionDisplay();
  view_.SetWindowTitle(d.title);
  if (d.versionText) {
    view_.SetControlText(IDC_VERSION, *d.versionText);
  }
  view_.SetControlText(IDC_TITLE, d.title);
}

void MainWindowController::StartGame(int initialData) {
  // A window that is already ending starts nothing: the user closed it (or a failure ended it)
  // while a request was in flight, whose wait still dispatches the window's messages.
  if (ending_) return;
  if (loginBrowser_) loginBrowser_->Show(false);
  // The selection includes the session id of the last login result.
  services_.StartGame(initialData, Parts().Selection());
  // The window ends whether or not the program started.
  PostEnd();
}

void MainWindowController::StartOffline() {
  if (ending_) return;
  if (loginBrowser_) loginBrowser_->Show(false);
  services_.StartOffline(Parts().Selection());
  PostEnd();
}

void MainWindowController::OnClose() {
  // The close question is asked only while updating and only when no earlier step set
  // skipCloseQuestion_; answering Cancel keeps the window open.
  if (!skipCloseQuestion_ && mode_ == ModeUpdate) {
    if (!view_.AskOkCancel(MessageText(kMsgCancelUpdate), windowTitle_)) return;
  }
  EndLauncherWindow();
}

void MainWindowController::OnCopyData(const void* data, size_t bytes) { sharedText_ = CopyDataText(data, bytes); }

void MainWindowController::OnUpdateFinished(uintptr_t wParam) {
  // An unattended update closes the window without the question.
  if (IsUnattendedUpdate()) {
    skipCloseQuestion_ = true;
    OnClose();
  }
  // Only wParam 1 plays the finished music and shows the done message; any other value goes
  // straight to the mode change.
  if (wParam == 1) {
    music_.OnUpdateFinished(true);
    ShowInfo(kMsgUpdateDone);
  }
  SetMode(maintenanceShown_ ? ModeNoService : ModeReady);
  RefreshVersionDisplay();
}

void MainWindowController::OnTimer(int id) {
  switch (id) {
    case kTimerLoginResponse:
      // The timer fires only once: if the login page has become visible by then, the page arrived
      // and nothing more happens.
      view_.KillTimer(kTimerLoginResponse);
      if (LoginBrowserVisible()) return;
      ShowWarning(kMsgNoServerResponse);
      EndLauncherWindow();
      break;
    case kTimerNews:
      Parts().NewsButton();
      break;
    case kTimerSpecialInfo:
      // The special information is shown once, 5 seconds after the opening; after that the news
      // timer takes over.
      Parts().SpecialInfoButton();
      view_.SetTimer(kTimerNews, kNewsMs);
      break;
    case kTimerStartChecks:
      // The checks run once for each SetMode() that arms this timer.
      view_.KillTimer(kTimerStartChecks);
      StartChecks();
      break;
    default:
      break;
  }
}

void MainWindowController::StartChecks() {
  // If the login browser is not visible yet, the checks are skipped and this timer is not armed
  // again.
  if (!LoginBrowserVisible()) return;
  const bool first = !firstCheckDone_;
  firstCheckDone_ = true;
  const bool nobodyRegistered = Parts().RegisteredPlayers() == 0;
  // The out-of-range notice is held back only on the first check of a first run with nobody
  // registered. With firstRun true and 0 players, the first check shows nothing, while a later
  // check shows the notice.
  if (state_.launchCodeOutOfRange && !(first && state_.firstRun && nobodyRegistered)) ShowInfo(kMsgContinueOnline);
  // The first-check service runs once per window, even though SetMode() may arm the timer again.
  if (first) services_.FirstCheck();
}

bool MainWindowController::OnCommand(int id) {
  switch (id) {
    case IDC_BTN_START_ONLINE:
      StartGame(-1);
      return true;
    case IDC_BTN_MAKE_CHARACTER:
      StartOffline();
      return true;
    case IDC_BTN_MINIMIZE:
      view_.PostSysCommandMinimize();
      return true;
    case IDC_BTN_CLOSE:
    case IDC_BTN_CANCEL_UPDATE:
      OnClose();
      return true;
    case IDC_MUSIC_SWITCH: {
      const bool on = music_.OnMusicSwitch();
      WriteProfileInt(u"General", u"PlayBGM", on ? 1 : 0);
      view_.Invalidate(kMusicSwitchRect, true);
      return true;
    }
    default:
      // The parts see the command first; the launcher's services get it only if no part took it.
      return Parts().OnCommand(id) || services_.OtherCommand(id);
  }
}

void MainWindowController::OnNavigationComplete(const std::u16string& url, intptr_t area) {
  if (area == kNewsArea) {
    // Only pages under the portal root reveal the news browser and hide the banner button in its
    // place.
    if (newsBrowser_ && StartsWithNoCase(url, PortalRootAddress())) {
      newsBrowser_->Show(true);
      view_.ShowControl(IDC_BTN_SPECIAL_BANNER, false);
    }
  } else if (area == kLoginArea) {
    if (loginBrowser_ && StartsWithNoCase(url, LoginRootAddress())) {
      const bool wasVisible = loginBrowser_->IsVisible();
      loginBrowser_->Show(true);
      // The area is redrawn at once only when the browser goes from hidden to shown.
      if (!wasVisible) view_.RedrawNow(kLoginAreaRect);
    }
  }
}

void MainWindowController::OnNavigationError(int32_t status, intptr_t area) {
  if (area == kNewsArea) {
    if (newsBrowser_) newsBrowser_->Show(false);
    return;
  }
  if (area != kLoginArea) return;
  // A 2xx status still shows the login browser.
  if (status >= 200 && status <= 299) {
    if (loginBrowser_) loginBrowser_->Show(true);
    return;
  }
  // Any other status closes the window without the close question. A status of 100–999 fills the
  // HTTP error text (404 gives that text with "404"); anything else, such as 0, shows the TLS
  // hint.
  skipCloseQuestion_ = true;
  if (status >= 100 && status <= 999)
    ShowWarningText(FormatNumber(MessageText(kMsgHttpError), status));
  else
    ShowWarningText(MessageText(kMsgTlsHint));
  view_.PostSysCommandClose();
}

void MainWindowController::OnServerMessage(const char16_t* text) {
  if (!text) return;
  view_.ShowCountdownMessage(UnescapeServerMessage(text), windowTitle_);
}

intptr_t MainWindowController::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) {
  // handled stays true for every known message and is false only for unknown ones.
  handled = true;
  switch (msg) {
    case kWmLoginResult:
      // The browser sends the record synchronously: it lives for this call only.
      Parts().OnLoginResult(reinterpret_cast<const LoginResult*>(wParam));
      return 0;
    case kWmMakeCharacter:
      StartOffline();
      return 0;
    case kWmServerMessage:
      OnServerMessage(reinterpret_cast<const char16_t*>(lParam));
      return 0;
    case kWmReloadConfig:
      services_.ReloadConfig();
      return 0;
    case kWmUpdateProgress:
      view_.SetProgress(static_cast<int>(wParam));
      if (taskbarProgress_) {
        view_.SetTaskbarState(TaskbarState::Normal);
        // wParam is read as a percentage out of 100.
        view_.SetTaskbarValue(static_cast<uint32_t>(wParam), 100);
      }
      return 0;
    case kWmUpdateStatus1:
      // These status controls show sharedText_, which the latest WM_COPYDATA stored.
      view_.SetControlText(IDC_STATUS1, sharedText_);
      return 0;
    case kWmUpdateStatus2:
      view_.SetControlText(IDC_STATUS2, sharedText_);
      return 0;
    case kWmUpdateStatus3:
      view_.SetControlText(IDC_STATUS3, sharedText_);
      return 0;
    case kWmUpdateStatus4:
      view_.SetControlText(IDC_STATUS4, sharedText_);
      return 0;
    case kWmUpdateErrorBox:
      if (taskbarProgress_) view_.SetTaskbarState(TaskbarState::Error);
      view_.ShowOk(sharedText_, windowTitle_);
      return 0;
    case kWmUpdateValue:
      updateValue_ = static_cast<int32_t>(wParam);
      return 0;
    case kWmUpdatePing:
      // The pong echoes the ping's value unchanged.
      view_.SendPong(static_cast<uint64_t>(wParam));
      return 0;
    case kWmStartBgm:
      music_.OnStartBgm();
      return 0;
    case kWmUpdateFinished:
      OnUpdateFinished(wParam);
      return 0;
    case kWmUpdateFailed:
      music_.OnUpdateFailed();
      ShowWarning(kMsgUpdateFailed);
      EndLauncherWindow();
      return 0;
    default:
      handled = false;
      return 0;
  }
}

}  // namespace vlm
