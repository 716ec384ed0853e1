/*
 * Maps login page attributes onto LoginResult fields and decides whether a URL is on the login
 * server. StoreLoginAttribute matches exact, case-sensitive names and converts numbers and ANSI
 * strings. It reports message and makechara without storing them, so its callers can stop reading
 * at them. IsLoginServerOrigin parses the scheme, authority and port by hand. It compares host and
 * port with the deployment's login host and ServicePort.
 */
#include "web/LoginResult.h"

#include <climits>

#include "base/Utf.h"
#include "net/ServiceHttp.h"
#include "platform/Platform.h"
#include "vlm_deploy.h"

namespace vlm {
namespace {

// _wtoi64 on at most the first 10 characters: blanks, an optional sign, digits.
int64_t ReadUtc(std::u16string_view text) {
  // Only ten characters are read: "12345678901" gives 1234567890. Leading blanks are a space or
  // tab through carriage return.
  text = text.substr(0, 10);
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  // Only one sign is taken, so "--5" stops at the second '-' and reads as 0.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = v * 10 + (text[i] - u'0');
  return negative ? -v : v;
}

std::string ToAnsi(std::u16string_view text) { return Sys().codePage->ToAnsi(text); }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool EqualsNoCase(std::u16string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The bytes of b are widened through unsigned char, so a high byte compares as 0x80..0xFF.
    // Only A-Z fold to lower case.
    if (Lower(a[i]) != Lower(char16_t(static_cast<unsigned char>(b[i])))) return false;
  }
  return true;
}

}  // namespace

LoginAttribute StoreLoginAttribute(LoginResult& r, std::u16string_view name, std::u16string_view value) {
  if (name == u"sid") {
    r.sid = value;
  } else if (name == u"lang") {
    r.lang = value;
  } else if (name == u"region") {
    r.region = AtoiLike(value);
  } else if (name == u"utc") {
    r.utc = ReadUtc(value);
  } else if (name == u"message") {
    return LoginAttribute::Message;
  } else if (name == u"makechara") {
    return LoginAttribute::MakeCharacter;
  } else if (name == u"mode") {
    r.mode = AtoiLike(value);
  } else if (name == u"id") {
    r.id = ToAnsi(value);
  } else if (name == u"off2PlayFlag") {
    // Only the exact text "1" sets the flag; "01", "true" and "" all give 0.
    r.off2PlayFlag = value == u"1" ? 1 : 0;
  } else if (name == u"usrtyp") {
    r.usrtyp = AtoiLike(value);
  } else if (name == u"supportid") {
    r.supportid = ToAnsi(value);
  } else if (name == u"code") {
    r.code = ToAnsi(value);
  } else if (name == u"replay") {
    r.replay = AtoiLike(value);
  } else {
    return LoginAttribute::Unknown;
  }
  return LoginAttribute::Stored;
}

bool IsLoginServerOrigin(std::u16string_view url) {
  constexpr std::u16string_view kScheme = u"https://";
  if (url.size() < kScheme.size() || !EqualsNoCase(url.substr(0, kScheme.size()), "https://")) return false;
  url.remove_prefix(kScheme.size());
  // The authority ends at the first '/', '?', '#' or backslash; with none, it runs to the end of
  // the URL.
  const size_t end = url.find_first_of(u"/?#\\");
  const std::u16string_view authority = url.substr(0, end);
  if (authority.find(u'@') != std::u16string_view::npos) return false;  // no user information
  std::u16string_view host = authority;
  uint32_t port = 443;
  // The last colon splits off the port: "host:8443" gives 8443, and no colon means 443. One to
  // five digits are allowed, so "host:" and "host:123456" are rejected.
  const size_t colon = authority.rfind(u':');
  if (colon != std::u16string_view::npos) {
    host = authority.substr(0, colon);
    const std::u16string_view digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') return false;
      port = port * 10 + uint32_t(c - u'0');
    }
  }
  // A lone "." is kept as it is; only a longer name loses one trailing dot.
  if (host.size() > 1 && host.back() == u'.') host.remove_suffix(1);  // "localhost." names the same host
  return EqualsNoCase(host, deploy::kLoginHost) && port == ServicePort();
}

}  // namespace vlm
