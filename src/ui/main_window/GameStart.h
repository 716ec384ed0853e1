#pragma once
// The game start sequence after a login: the login page's result decides whether a player is
// registered, an easy-play account is created or continued, the page is sent back for the
// easy-play code, or the game starts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "net/HttpTransport.h"
#include "net/LoginParams.h"
#include "net/TokenCipher.h"
#include "playerdata/PlayerList.h"
#include "ui/main_window/MainWindowController.h"
#include "ui/main_window/PanelView.h"
#include "ui/main_window/PlayerPanel.h"
#include "web/LoginResult.h"

namespace vlm {

inline constexpr uint32_t kMsgAlreadyRegistered = 302675;
inline constexpr uint32_t kMsgNoDeviceId = 302700;       // VM-11001-WL
inline constexpr uint32_t kMsgSystemError = 302701;      // VM-%05d-WL
inline constexpr uint32_t kMsgOtherDevice = 302702;      // VM-11002-WL
inline constexpr uint32_t kMsgEasyPlayLost = 302703;     // VM-%05d-WL
inline constexpr uint32_t kMsgLoginMaintenance = 302704; // VM-%05d-WL
inline constexpr uint32_t kMsgUnexpected = 302706;
inline constexpr int kCipherFailure = -13;
// A value from the service that may not go into a request header or the player list.
inline constexpr int kRefusedValue = -8;

// A catalogue text with its first "%05d" replaced by the number as printf writes it: a signed
// decimal of at least five characters with leading zeros (-13 gives "-0013").
std::u16string FormatErrorNumber(const std::u16string& text, int number);

// The login page's session id as the game gets it: the wide text in the ANSI code page (at most
// 255 bytes) encoded for the current minute; empty when it is no session id.
std::string EncodeSessionId(std::u16string_view sid);

// The outside services of the sequence; each one left empty is the platform's own.
struct GameStartServices {
  HttpTransport* transport = nullptr;                 // the device token requests
  std::function<std::string()> deviceId;              // DeviceId()
  std::function<bool(std::string_view)> isKnownDeviceId;  // IsKnownDeviceId()
  Sha256HexFunction sha256Hex = nullptr;              // the token cipher's digests
};

class GameStart {
 public:
  GameStart(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel, PlayerPanel& playerPanel,
            PlayerListManager& players, GameStartServices services = {});

  // WM_LOGIN_RESULT; the record is valid during the call only (null: nothing).
  void OnLoginResult(const LoginResult* result);
  // The encoded session id of the last login result (empty: none).
  const std::string& SessionId() const { return sessionId_; }

 private:
  void NewPlayer(const LoginResult& r);
  void NewEasyPlay(const LoginResult& r);
  void ContinueEasyPlay();
  void SendEasyPlayCode(const LoginResult& r);
  void Box(const std::u16string& text);
  void HideLoginBrowser();
  // 302701 with kRefusedValue, then back to the selected player's page; nothing is stored.
  void RefuseValue();
  int DeviceRequest(int kind, int mode, const LoginParams& params, std::string& token, std::string& session);

  MainWindowController& window_;
  MainWindowView& view_;
  MainWindowPanelView& panel_;
  PlayerPanel& playerPanel_;
  PlayerListManager& players_;
  GameStartServices services_;
  std::string sessionId_;
};

}  // namespace vlm
