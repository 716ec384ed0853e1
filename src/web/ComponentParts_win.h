#pragma once
// What the two Windows browser components share: reading script arguments, the "user" host
// object's call, and sending the login reader's notifications to the notify window.
#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>

#include "web/IBrowser.h"
#include "web/LoginResult.h"

namespace vlm {

std::u16string FromBstr(BSTR b);
// The VARIANT behind a by-reference argument, or the argument itself (null when the reference is).
const VARIANT* Deref(const VARIANT& v);
// The text of a string argument (also by reference); nullopt when it is no string.
std::optional<std::u16string> StringOf(const VARIANT& arg);
// A page's call of the host object: its string arguments joined, and a "link=" address in them
// opened in the user's browser.
void HandleScriptCall(const DISPPARAMS* params, IBrowser& browser);

// Sends the login reader's notifications to the notify window.
class WindowNotifier final : public LoginNotifier {
 public:
  explicit WindowNotifier(HWND window) : window_(window) {}
  void OnLoginResult(const LoginResult& result) override;
  void OnMakeCharacter() override;
  void OnServerMessage(std::u16string_view text) override;

 private:
  HWND window_;
};

}  // namespace vlm
