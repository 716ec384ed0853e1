/*
 * Acts on each result reported by the login page: it registers new players, creates or resumes
 * easy-play accounts through a device-token request, or sends an enciphered easy-play code back to
 * the login browser. A successful path stores the encoded session id in sessionId_ and starts the
 * game through the window controller. Each failure shows a box titled with the window title,
 * usually with an error number. Most failures then return the player panel to player selection.
 */
#include "ui/main_window/GameStart.h"

#include <cstdio>

#include "core/MessageBoxes.h"
#include "base/Utf.h"
#include "net/DeviceToken.h"
#include "net/LoginParams.h"
#include "net/SessionIdEncoder.h"
#include "platform/Platform.h"
#include "core/Etp.h"
#include "system/DeviceId.h"
#include "web/LoginRequest.h"

namespace vlm {

// Only the first "%05d" is replaced, padded to five characters; for example, 42 becomes "00042"
// and -42 becomes "-0042". Text without the placeholder comes back unchanged.
std::u16string FormatErrorNumber(const std::u16string& text, int number) {
  const size_t at = text.find(u"%05d");
  if (at == std::u16string::npos) return text;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", number);
  std::u16string out = text;
  out.replace(at, 4, AsciiToU16(buf));
  return out;
}

namespace {

std::string Narrow(std::u16string_view wide) { return Sys().codePage->ToAnsi(wide); }

std::string EncodeNarrow(const std::string& sid) { return TSL::cis::SessionIdEncoder(sid).Encoded(); }

}  // namespace

std::string EncodeSessionId(std::u16string_view sid) {
  std::string narrow = Narrow(sid);
  // The session id is cut to at most 255 bytes after conversion to the ANSI code page and before
  // it is encoded.
  if (narrow.size() > 255) narrow.resize(255);
  return EncodeNarrow(narrow);
}

GameStart::GameStart(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                     PlayerPanel& playerPanel, PlayerListManager& players, GameStartServices services)
    : window_(window),
      view_(view),
      panel_(panel),
      playerPanel_(playerPanel),
      players_(players),
      services_(std::move(services)) {
  // Missing hooks get defaults here, so later code calls services_.deviceId and
  // services_.isKnownDeviceId without checking them first.
  if (!services_.deviceId) services_.deviceId = [] { return DeviceId(); };
  if (!services_.isKnownDeviceId) services_.isKnownDeviceId = [](std::string_view id) { return IsKnownDeviceId(id); };
}

void GameStart::Box(const std::u16string& text) { ShowBox(text, window_.WindowTitle(), false); }

void GameStart::HideLoginBrowser() {
  if (MainWindowBrowser* b = window_.LoginBrowser()) b->Show(false);
}

// Returns kRefusedValue when the request cannot be built; otherwise it returns the checker's
// result. Callers treat 0 as success and show any other value as an error number.
int GameStart::DeviceRequest(int kind, int mode, const LoginParams& params, std::string& token, std::string& session) {
  std::string headers, body;
  if (!BuildDeviceRequest(headers, body, mode, params)) return kRefusedValue;
  DeviceTokenChecker checker(services_.transport ? *services_.transport : DefaultHttpTransport());
  return checker.Request(kind, token, session, headers, body);
}

void GameStart::OnLoginResult(const LoginResult* result) {
  // The response timer is stopped before the null check, so even an empty result ends the wait.
  view_.KillTimer(kTimerLoginResponse);
  if (!result) return;
  const LoginResult& r = *result;
  // Only modes 1 and 2 carry a session id. A result whose sid is the literal "NULL" is dropped
  // whole, and no mode handler runs. Mode 3 and unknown modes do nothing.
  if (r.mode < 3) {
    if (r.sid == u"NULL") return;
    sessionId_ = EncodeSessionId(r.sid);
  }
  switch (r.mode) {
    case 1:
      NewPlayer(r);
      break;
    case 2:
      window_.StartGame(-1);
      break;
    case 4:
      NewEasyPlay(r);
      break;
    case 5:
      ContinueEasyPlay();
      break;
    case 6:
      SendEasyPlayCode(r);
      break;
    default:
      break;
  }
}

void GameStart::RefuseValue() {
  Box(FormatErrorNumber(MessageText(kMsgSystemError), kRefusedValue));
  playerPanel_.OnPlayerSelected();
}

void GameStart::NewPlayer(const LoginResult& r) {
  // A token the list could not hold as sent is refused before anything is stored.
  if (!IsStorablePlayerValue(r.id)) {
    RefuseValue();
    return;
  }
  // The list counts as full only when every slot is in use; a single free slot clears the flag.
  bool full = true;
  for (int slot = 0; slot < kPlayerSlots; ++slot)
    if (!players_.SlotInUse(slot)) full = false;
  if (full) {
    HideLoginBrowser();
    playerPanel_.NavigateAddPlayerPage();
    Box(MessageText(kMsgPlayersFull));
    return;
  }
  // An empty token is ignored silently, but only after the full-list check has had its chance to
  // show a message.
  if (r.id.empty()) return;
  for (const PlayerEntry& e : players_.Entries()) {
    if (e.token == r.id) {
      HideLoginBrowser();
      playerPanel_.NavigateAddPlayerPage();
      Box(MessageText(kMsgAlreadyRegistered));
      return;
    }
  }
  HideLoginBrowser();
  if (!panel_.TouchDigitizerReady()) panel_.ShowStyleNotice();
  bool damaged = false;
  // The damaged out-value is not read here. The user type kYahooUserType is stored as 1, and any
  // other type as 0.
  if (!players_.AddPlayer(r.id, r.usrtyp == kYahooUserType ? 1 : 0, damaged)) {
    // The list filled up while the notice was open: the same as a full list.
    playerPanel_.NavigateAddPlayerPage();
    Box(MessageText(kMsgPlayersFull));
    return;
  }
  players_.Save();
  playerPanel_.RefreshPlayerList();
  // 2 is passed when the result sets off2PlayFlag, and 0 otherwise.
  window_.StartGame(r.off2PlayFlag ? 2 : 0);
}

void GameStart::NewEasyPlay(const LoginResult& r) {
  if (!IsStorablePlayerValue(r.supportid)) {
    RefuseValue();
    return;
  }
  const std::string storedId = players_.TrialId();
  const std::string storedToken = players_.TrialToken();
  // Replay 0 asks for a new account. A trial id or token already on file makes that unexpected, so
  // the launcher window is ended rather than overwriting it.
  if (r.replay == 0 && (!storedId.empty() || !storedToken.empty())) {
    Box(MessageText(kMsgUnexpected));
    window_.EndLauncherWindow();
    return;
  }
  // Replay values other than 0 and 1 are ignored silently.
  if (r.replay != 0 && r.replay != 1) return;
  if (r.sid.empty()) return;

  const std::string device = services_.deviceId();
  const std::string sid = Narrow(r.sid);
  if (device.empty()) {
    Box(MessageText(kMsgNoDeviceId));
    playerPanel_.OnPlayerSelected();
    return;
  }
  LoginParams p;
  p.sessid = sid;
  p.deviceid = device;
  std::string token, session;
  const int result = DeviceRequest(1, 4, p, token, session);
  if (result != 0) {
    Box(FormatErrorNumber(MessageText(kMsgSystemError), result));
    playerPanel_.OnPlayerSelected();
    return;
  }
  if (!IsStorablePlayerValue(token)) {
    RefuseValue();
    return;
  }
  players_.SetTrialId(device);
  players_.SetTrialToken(token);
  // An empty support id leaves any stored trial code as it was.
  if (!r.supportid.empty()) players_.SetTrialCode(r.supportid);
  // Kept on disk at once: the service has replaced the device token, and a second launcher or a
  // crash before this window ends must not lose the new one.
  players_.Save();
  // This value is encoded straight from the narrowed sid, without the 255-byte cut that
  // EncodeSessionId applies.
  sessionId_ = EncodeNarrow(sid);
  window_.StartGame(-1);
}

void GameStart::ContinueEasyPlay() {
  const std::string id = players_.TrialId();
  // The stored trial id must be recognised as this device's id; otherwise the account belongs to
  // another device and no request is sent.
  if (!services_.isKnownDeviceId(id)) {
    Box(MessageText(kMsgOtherDevice));
    playerPanel_.OnPlayerSelected();
    return;
  }
  LoginParams p;
  p.deviceid = id;
  p.easyplayid = players_.TrialToken();
  std::string token, session;
  const int result = DeviceRequest(2, 5, p, token, session);
  if (result == 0 && !IsStorablePlayerValue(token)) {
    RefuseValue();
    return;
  }
  if (result == 0) {
    players_.SetTrialToken(token);
    players_.Save();  // at once, as for a new easy-play account
    // Here the session comes from the device-token response, not from the login result.
    sessionId_ = EncodeNarrow(session);
    window_.StartGame(-1);
    return;
  }
  uint32_t text = kMsgSystemError;
  // For example, result 10004 picks the easy-play-lost text, and 20001 picks the maintenance text.
  // Any other nonzero result picks the system-error text. In every case the number is written into
  // the text's "%05d".
  if (result == 10001 || result == 10004 || result == 10005 || result == 10010)
    text = kMsgEasyPlayLost;
  else if (result == 20001)
    text = kMsgLoginMaintenance;
  Box(FormatErrorNumber(MessageText(text), result));
  playerPanel_.OnPlayerSelected();
}

void GameStart::SendEasyPlayCode(const LoginResult& r) {
  const std::string id = players_.TrialId();
  const std::string token = players_.TrialToken();
  std::string enciphered;
  // Every input must be non-empty and the encipherment must succeed before a mode-5 login request
  // is built.
  if (!r.code.empty() && !id.empty() && !token.empty() &&
      EncipherToken(r.code, id, token, enciphered, services_.sha256Hex)) {
    LoginParams p;
    p.deviceid = id;
    p.easyplayid = token;
    p.code = enciphered;
    std::string query, body;
    if (BuildLoginRequest(query, body, 5, p)) {
      window_.NavigateLoginBrowser(PageLogin, query, body);
      return;
    }
  }
  // Every failure on this path, whether a missing input, a failed cipher or an unbuilt request,
  // shows the same kCipherFailure number.
  Box(FormatErrorNumber(MessageText(kMsgSystemError), kCipherFailure));
  playerPanel_.OnPlayerSelected();
}

}  // namespace vlm
