/*
 * Builds and reads the requests of the easy-play device-token service. BuildDeviceRequest writes
 * the form header lines and body for mode 4 or 5 and refuses values that hold control characters.
 * Request sends them as a POST on a BackgroundRequest worker and waits for the result.
 * ReadDeviceReply parses the UTF-8 JSON reply without exceptions, turns its status member into an
 * int through StatusOf, and takes the two string members through TakeString.
 */
#include "net/DeviceToken.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/Utf.h"
#include "config/Scramble.h"
#include "net/ServiceHttp.h"

namespace vlm {
namespace {

// Counted in UTF-16 units after conversion, not in UTF-8 bytes.
constexpr size_t kMaxMemberChars = 255;

void AddHeader(std::string& headers, std::string_view name, std::string_view value) {
  headers.append(name).append(": ").append(value).append(" \r\n");
}

// Clamps any JSON scalar to the int range: true gives 1, 4e9 gives INT_MAX, -2.7 truncates to -2,
// and NaN fails the first float test and gives INT_MIN. Strings go through AtoiLike; the caller
// passes only booleans, numbers and strings.
int StatusOf(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      const auto u = v.get<uint64_t>();
      return u > uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(u);
    }
    const auto i = v.get<int64_t>();
    if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(i);
  }
  if (v.is_number_float()) {
    const double d = std::trunc(v.get<double>());
    if (!(d >= double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (d > double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(d);
  }
  return AtoiLike(std::string_view(v.get_ref<const std::string&>()));
}

// A member's text when it is a non-empty string within the length limit (counted in UTF-16
// characters, as the launcher's buffers count them).
bool TakeString(const nlohmann::json& obj, const char* name, std::string& out) {
  // A missing or non-string member leaves out unchanged.
  auto it = obj.find(name);
  if (it == obj.end() || !it->is_string()) return false;
  const std::string& utf8 = it->get_ref<const std::string&>();
  // A value of 255 UTF-16 units is taken and one of 256 is refused, as is an empty string.
  if (utf8.empty() || Utf8ToUtf16(utf8).size() > kMaxMemberChars) return false;
  out = Utf8ToAnsi(utf8);
  return true;
}

}  // namespace

bool IsPlainHeaderValue(std::string_view value) {
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool BuildDeviceRequest(std::string& headers, std::string& body, int mode, const LoginParams& params) {
  headers = "Content-Type: application/x-www-form-urlencoded \r\n";
  body.clear();
  // Both values are checked before any header is appended, so a refused request never has a
  // partial header set.
  if (mode == 4 || mode == 5) {
    const std::string& first = mode == 4 ? params.sessid : params.deviceid;
    const std::string& second = mode == 4 ? params.deviceid : params.easyplayid;
    if (!IsPlainHeaderValue(first) || !IsPlainHeaderValue(second)) {
      // Headers still hold the Content-Type line; only the body is emptied.
      body.clear();
      return false;
    }
  }
  if (mode == 4) {
    AddHeader(headers, "x-cis-sessid", params.sessid);
    AddHeader(headers, "x-cis-device-id", params.deviceid);
    body = "client_id=vlm_win&platform=PC";
  } else if (mode == 5) {
    AddHeader(headers, "x-cis-device-id", params.deviceid);
    AddHeader(headers, "x-cis-device-token", params.easyplayid);
    body = "client_id=vlm_win";
  }
  return true;
}

int ReadDeviceReply(std::string_view utf8Reply, std::string& deviceToken, std::string& sessionId) {
  if (utf8Reply.empty()) return -6;
  // With exceptions off, malformed text yields a discarded value instead of throwing.
  const nlohmann::json doc = nlohmann::json::parse(utf8Reply.begin(), utf8Reply.end(), nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return -6;
  if (!doc.is_object()) return -5;
  // A status of object, array or null type keeps -5, the same as a missing one.
  int result = -5;
  auto it = doc.find("status");
  if (it != doc.end() && (it->is_number() || it->is_boolean() || it->is_string())) result = StatusOf(*it);
  // The TakeString results are ignored: a missing member leaves its output as it was, and only the
  // status decides the result.
  TakeString(doc, "device_token", deviceToken);
  TakeString(doc, "cis_sessid", sessionId);
  return result;
}

int DeviceTokenChecker::Request(int kind, std::string& deviceToken, std::string& sessionId,
                                const std::string& headers, const std::string& body) {
  HttpExchange ex;
  ex.host = LoginHost();
  ex.port = ServicePort();
  ex.method = "POST";
  ex.path = kind == 1 ? u"oauth/api/device/create/token" : u"oauth/api/device/auth";
  ex.headers = headers;
  ex.body = body;
  HttpTransport& transport = transport_;
  // The lambda copies ex, so the worker sets progress on its own copy; the transport is captured
  // by reference.
  BackgroundRequest<ServiceReply> request([&transport, ex](RequestProgress& progress) mutable {
    ex.progress = &progress;
    return ServiceHttpRequest(transport, u"Process Token", ex);
  });
  const std::optional<ServiceReply>& done = request.Wait();
  // Given up at the time limit: before the reply headers it is the send failure, after them no body.
  if (!done) return request.Progress().HeadersReceived() ? kHttpNoBody : kHttpSendFailed;
  const ServiceReply& reply = *done;
  if (reply.status != kHttpOk) return reply.status;
  // JSON is read from the UTF-8 text as sent (a reader of JSON needs UTF-8); the two strings are
  // then converted to the ANSI code page like the rest of the reply.
  return ReadDeviceReply(std::string_view(reply.raw.c_str()), deviceToken, sessionId);
}

}  // namespace vlm
