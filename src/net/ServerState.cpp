#include "net/ServerState.h"

#include <algorithm>

#include "base/Utf.h"
#include "net/ServiceHttp.h"

namespace vlm {
namespace {

constexpr size_t kMessageStart = 9;   // the message value of the reply's first member
constexpr uint64_t kMinImageBytes = 1025;

// A host name as the special information may name one: letters, digits, dots and hyphens.
bool IsPlainHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// An object name without blanks or control characters, so it cannot add header lines.
bool IsPlainObjectName(std::string_view path) {
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool ReadServerState(std::string_view reply, std::string& text, int32_t& status) {
  const size_t open = reply.rfind("\":\"");
  const size_t close = reply.rfind("\"}");
  const bool haveStatus = open != std::string_view::npos && close != std::string_view::npos;
  if (haveStatus) {
    const size_t from = open + 3;
    text = close > from ? std::string(reply.substr(from, close - from)) : std::string();
    status = AtoiLike(std::string_view(text));
  }
  const size_t end = reply.find("\",");
  const bool haveMessage = end != std::string_view::npos;
  if (haveMessage) {
    // A first member shorter than the server writes it gives an empty message, not a bad cut.
    text = end > kMessageStart ? std::string(reply.substr(kMessageStart, end - kMessageStart)) : std::string();
  }
  return haveStatus && haveMessage;
}

std::string ReadReplyKey(std::string_view reply, std::string_view key) {
  std::string marker = "\"";
  marker.append(key).append("\":");
  const size_t at = reply.find(marker);
  if (at == std::string_view::npos) return {};
  const size_t from = at + marker.size() + 1;  // skips the value's opening quote
  if (from > reply.size()) return {};
  const size_t end = reply.find('"', from);
  if (end == std::string_view::npos) return {};
  return std::string(reply.substr(from, end - from));
}

bool ServerStateChecker::Check(const std::string& idHash) {
  HttpExchange ex;
  ex.host = ApiHost();
  ex.port = ServicePort();
  ex.path = u"smgame/gameRequest/mainte/check";
  if (!idHash.empty()) {
    ex.method = "POST";
    ex.headers = "Content-Type: application/x-www-form-urlencoded";
    ex.body = "nrvlidhash=" + idHash;
  } else {
    ex.method = "GET";
  }
  const ServiceReply reply = ServiceHttpRequest(transport_, u"Server State Check", ex);
  if (reply.status != kHttpOk) return false;
  std::string newText;
  int32_t newStatus = 0;
  if (!ReadServerState(reply.text, newText, newStatus)) return false;
  text = std::move(newText);
  status = newStatus;
  return true;
}

void SpecialInformation::ReleaseImage() {
  image_.reset();
  imageSize = -1;
}

bool SpecialInformation::Fetch() {
  auto session = transport_.OpenSession(u"Chara Status Check");
  if (!session) return false;
  HttpExchange info;
  info.host = ApiHost();
  info.port = ServicePort();
  info.method = "GET";
  info.path = u"smgame/launcher/special/info";
  const ServiceReply reply = ServiceHttpRequest(*session, info);
  if (reply.status != kHttpOk) return false;

  const std::string domain = ReadReplyKey(reply.text, "domain");
  const std::string path = ReadReplyKey(reply.text, "path");
  if (domain.empty() || path.empty()) return false;
  link = ReadReplyKey(reply.text, "rel");

  bool imageOk = false;
  if (IsPlainHostName(domain) && IsPlainObjectName(path)) {
    HttpExchange banner;
    banner.host = AsciiToU16(domain);
    banner.port = ServicePort();
    banner.method = "GET";
    banner.path = AsciiToU16(path);
    const HttpResponse r = session->Send(banner);
    if (r.status == kHttpOk && r.contentLength >= kMinImageBytes && r.contentLength <= 0x7FFFFFFF) {
      ReleaseImage();
      image_ = AllocateImageBlock(size_t(r.contentLength));
      if (image_) {
        std::copy(r.body.begin(), r.body.end(), image_->data());
        imageSize = int32_t(r.contentLength);
        imageOk = true;
      }
    }
  }
  valid = imageOk ? 1 : 0;
  return imageOk;
}

}  // namespace vlm
