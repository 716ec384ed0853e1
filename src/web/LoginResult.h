#pragma once
// The outcome of a login page, read from its x-nrvlauth element, and the notifications it can
// produce. Both browser components read pages through the readers here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vlm {

struct LoginResult {
  std::u16string sid;
  std::u16string lang;
  int32_t region = 0;
  int64_t utc = 0;  // the first 10 characters of the attribute only
  int32_t mode = 0;
  std::string id;  // ANSI code page
  int32_t off2PlayFlag = 0;  // 1 only for the exact text "1"
  int32_t usrtyp = 0;
  std::string supportid;  // ANSI code page
  std::string code;       // ANSI code page
  int32_t replay = 0;
};

// The three notifications a login page can give the main window (WM_LOGIN_RESULT,
// WM_MAKE_CHARACTER, WM_SERVER_MESSAGE). The arguments are valid during the call only.
class LoginNotifier {
 public:
  virtual ~LoginNotifier() = default;
  virtual void OnLoginResult(const LoginResult& result) = 0;
  virtual void OnMakeCharacter() = 0;
  virtual void OnServerMessage(std::u16string_view text) = 0;
};

// The attribute names in the order the element reader asks for them.
inline constexpr std::u16string_view kLoginAttributeNames[] = {
    u"sid", u"lang", u"region", u"utc", u"message", u"makechara", u"mode",
    u"id", u"off2PlayFlag", u"usrtyp", u"supportid", u"code", u"replay"};

enum class LoginAttribute { Stored, Message, MakeCharacter, Unknown };

// Stores one attribute into the record as the record's conversions say; message and makechara
// are not stored but reported back, unknown names are ignored.
LoginAttribute StoreLoginAttribute(LoginResult& result, std::u16string_view name, std::u16string_view value);

// True when url is on the login server: "https", the deployment's login host, its service port.
// Login results, messages and character requests are taken only from such pages, so that a page
// or frame of another site cannot start the game with a session of its choosing.
bool IsLoginServerOrigin(std::u16string_view url);

}  // namespace vlm
