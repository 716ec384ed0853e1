/*
 * Helpers shared by the Windows browser components: converting COM script arguments to UTF-16
 * strings, turning a host-object call into an external-link open, and forwarding login
 * notifications as synchronous window messages.
 */
#include "web/ComponentParts_win.h"

#include <vector>

#include "web/BrowserRules.h"

namespace vlm {

std::u16string FromBstr(BSTR b) {
  // SysStringLen keeps embedded nulls; a null BSTR gives an empty string.
  return b ? std::u16string(reinterpret_cast<const char16_t*>(b), ::SysStringLen(b)) : std::u16string();
}

const VARIANT* Deref(const VARIANT& v) {
  // Only one level of VT_VARIANT reference is followed.
  if (v.vt == (VT_BYREF | VT_VARIANT)) return v.pvarVal;
  return &v;
}

std::optional<std::u16string> StringOf(const VARIANT& arg) {
  const VARIANT* v = Deref(arg);
  if (!v) return std::nullopt;
  if (v->vt == VT_BSTR) return FromBstr(v->bstrVal);
  if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal) return FromBstr(*v->pbstrVal);
  return std::nullopt;
}

void HandleScriptCall(const DISPPARAMS* params, IBrowser& browser) {
  // Null params, or a non-zero count with no argument array, drop the call.
  if (!params || (params->cArgs > 0 && !params->rgvarg)) return;
  std::vector<std::optional<std::u16string>> arguments;
  // rgvarg order is kept as-is, and DISPPARAMS stores arguments in reverse, so the joined text
  // starts with the last script argument.
  for (UINT i = 0; i < params->cArgs; ++i) arguments.push_back(StringOf(params->rgvarg[i]));
  const auto text = JoinScriptArguments(arguments);
  if (!text) return;
  if (const auto target = ExternalLinkTarget(*text)) browser.OpenExternal(*target);
}

// SendMessageW is synchronous, so the pointer to result stays valid while the receiver handles it.
void WindowNotifier::OnLoginResult(const LoginResult& result) {
  ::SendMessageW(window_, WM_LOGIN_RESULT, reinterpret_cast<WPARAM>(&result), 0);
}

void WindowNotifier::OnMakeCharacter() { ::SendMessageW(window_, WM_MAKE_CHARACTER, 0, 0); }

void WindowNotifier::OnServerMessage(std::u16string_view text) {
  // The null-terminated copy lives until SendMessageW returns, which covers the receiver's whole
  // handling.
  const std::wstring copy(text.begin(), text.end());
  ::SendMessageW(window_, WM_SERVER_MESSAGE, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

}  // namespace vlm
