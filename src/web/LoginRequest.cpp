/*
 * Builds the login page request. BuildLoginRequest escapes the fixed login root byte by byte,
 * keeping only ASCII letters and digits, to form the query. It then appends each non-empty
 * identity field to the form body through EscapeLoginValue. Both paths share AppendPercent, and
 * the whole build fails if any escaped value outgrows the request buffer.
 */
#include "web/LoginRequest.h"

#include <cstring>

#include "net/ServiceHttp.h"

namespace vlm {
namespace {

const char kHex[] = "0123456789abcdef";

bool NeedsEscape(unsigned char c) {
  if (c < 0x20 || c > 0x7E) return true;
  return c != 0 && std::strchr(" \"`@#$&+,;<=>?[\\]^{|}", c) != nullptr;
}

void AppendPercent(std::string& out, unsigned char c) {
  out += '%';
  // The high nibble comes first and the low nibble second, in lower case: '@' (0x40) becomes "%40"
  // and byte 0xE9 becomes "%e9".
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

bool EscapeLoginValue(std::string_view value, std::string& out) {
  std::string escaped;
  escaped.reserve(value.size());
  for (char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (NeedsEscape(c)) {
      AppendPercent(escaped, c);
    } else {
      escaped += ch;
    }
    // This is checked after each byte, so the text plus its terminator never passes 2048 bytes.
    // For example, 682 escaped bytes (2046 characters) still fit, and the 683rd makes 2049 and
    // fails.
    if (escaped.size() + 1 > kEscapeBufferBytes) return false;
  }
  out = std::move(escaped);
  return true;
}

bool BuildLoginRequest(std::string& query, std::string& body, int mode, const LoginParams& params) {
  query.clear();
  body.clear();
  // Keeps the decimal text of the mode at three characters or fewer, from "-99" to "999".
  if (mode < -99 || mode > 999) return false;

  std::string q = "client_id=vlm_win&redirect_uri=";
  // This is stricter than NeedsEscape: every byte that is not an ASCII letter or digit is escaped
  // here, so "/" becomes "%2f" and ":" becomes "%3a".
  for (char ch : LoginServerRoot()) {
    const auto c = static_cast<unsigned char>(ch);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (alnum) {
      q += ch;
    } else {
      AppendPercent(q, c);
    }
  }
  q += "&response_type=code";

  std::string b = "vlmmode=" + std::to_string(mode);
  const std::pair<const char*, const std::string*> fields[] = {
      {"id", &params.id}, {"deviceid", &params.deviceid}, {"easyplayid", &params.easyplayid}, {"code", &params.code}};
  for (const auto& [name, value] : fields) {
    if (value->empty()) continue;
    std::string escaped;
    if (!EscapeLoginValue(*value, escaped)) return false;
    b.append("&").append(name).append("=").append(escaped);
  }
  query = std::move(q);
  body = std::move(b);
  return true;
}

}  // namespace vlm
