/*
 * Parses the maintenance-check and special-information replies and runs both checks on a worker
 * thread. Each Start builds an HttpExchange and gives a BackgroundRequest a lambda that captures
 * the transport by reference. Each Finish waits through Wait, drops the pending request and only
 * then copies parsed values into the public fields. The special-information work makes two
 * requests in one session: the info reply gives domain, path and rel, and the banner is downloaded
 * only when both names pass the plain-name checks. The banner's bytes must then also pass the PNG
 * header check. Finish without a prior Start returns false.
 */
#include "net/ServerState.h"

#include <algorithm>

#include "base/Utf.h"
#include "net/ServiceHttp.h"

namespace vlm {
namespace {

// ReadServerState copies the message from this fixed index; the bytes before it are skipped
// without being looked at.
constexpr size_t kMessageStart = 9;   // the message value of the reply's first member
// The banner's announced length must be at least this, so a reply of 1024 bytes or fewer is
// refused.
constexpr uint64_t kMinImageBytes = 1025;

// A host name as the special information may name one: letters, digits, dots and hyphens.
bool IsPlainHostName(std::string_view host) {
  // An empty name or one over 253 characters fails before any character is looked at.
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    // Any other byte, including every byte above 0x7F, fails the name; "img-1.host.test" passes.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// An object name without blanks or control characters, so it cannot add header lines.
bool IsPlainObjectName(std::string_view path) {
  // Space, tab, CR, LF, the other control bytes and DEL fail; bytes above 0x7F pass. An empty name
  // passes, so the caller checks for emptiness itself.
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

}  // namespace

// Example: for {"aaaa":"Hi","bb":"1"} the last ":" is at 16 and the last "} at 20, so the status
// text is "1" and status is 1. The first ", is at 11, so the message is the two characters from
// index 9, "Hi". text and status can change even when false is returned.
bool ReadServerState(std::string_view reply, std::string& text, int32_t& status) {
  const size_t open = reply.rfind("\":\"");
  const size_t close = reply.rfind("\"}");
  const bool haveStatus = open != std::string_view::npos && close != std::string_view::npos;
  if (haveStatus) {
    const size_t from = open + 3;
    text = close > from ? std::string(reply.substr(from, close - from)) : std::string();
    // status is read here because text is overwritten with the message just below.
    status = AtoiLike(std::string_view(text));
  }
  // The message uses the first ", while the status uses the last markers.
  const size_t end = reply.find("\",");
  const bool haveMessage = end != std::string_view::npos;
  if (haveMessage) {
    // A first member shorter than the server writes it gives an empty message, not a bad cut.
    text = end > kMessageStart ? std::string(reply.substr(kMessageStart, end - kMessageStart)) : std::string();
  }
  return haveStatus && haveMessage;
}

// Example: for {"path":"a/b.png"} and key path, the marker "path": starts at 1 and is 7 long, so
// reading starts at 9 and stops at the quote at 16, giving "a/b.png". The one character after the
// colon is skipped without being checked.
std::string ReadReplyKey(std::string_view reply, std::string_view key) {
  std::string marker = "\"";
  marker.append(key).append("\":");
  const size_t at = reply.find(marker);
  if (at == std::string_view::npos) return {};
  const size_t from = at + marker.size() + 1;  // skips the value's opening quote
  // When the marker ends the reply, from is one past its end; returning here keeps substr from
  // throwing.
  if (from > reply.size()) return {};
  const size_t end = reply.find('"', from);
  if (end == std::string_view::npos) return {};
  return std::string(reply.substr(from, end - from));
}

// A non-empty idHash makes the check a form POST; with an empty one it is a GET without a body.
void ServerStateChecker::Start(const std::string& idHash) {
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
  // Only the transport and a copy of the exchange go into the worker, not this, so a worker that
  // is given up does not touch the checker; the transport must stay alive while that worker runs.
  HttpTransport& transport = transport_;
  // Calling Start again replaces the pending request; the old one's destructor joins its worker if
  // it finished, or detaches it.
  pending_ = std::make_unique<BackgroundRequest<ServiceReply>>([&transport, ex](RequestProgress& progress) mutable {
    ex.progress = &progress;
    return ServiceHttpRequest(transport, u"Server State Check", ex);
  });
}

// A time-out or a thrown exception gives nullopt. Any failure returns false and leaves text and
// status as they were, since parsing writes into temporaries first.
bool ServerStateChecker::Finish() {
  if (!pending_) return false;
  const std::optional<ServiceReply> reply = std::move(pending_->Wait());
  pending_.reset();
  if (!reply || reply->status != kHttpOk) return false;
  std::string newText;
  int32_t newStatus = 0;
  if (!ReadServerState(reply->text, newText, newStatus)) return false;
  text = std::move(newText);
  status = newStatus;
  return true;
}

void SpecialInformation::ReleaseImage() {
  image_.reset();
  imageSize = -1;
}

bool IsAcceptableBanner(std::string_view bytes) {
  // The signature, then IHDR as the first chunk (13 bytes: width and height big-endian first).
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 + 8 + 13 + 4) return false;
  for (size_t i = 0; i < 8; ++i)
    if (static_cast<unsigned char>(bytes[i]) != kSignature[i]) return false;
  auto be32 = [&](size_t at) {
    return uint32_t(static_cast<unsigned char>(bytes[at])) << 24 | uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8 | uint32_t(static_cast<unsigned char>(bytes[at + 3]));
  };
  if (be32(8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
  const uint32_t width = be32(16), height = be32(20);
  return width >= 1 && width <= kBannerMaxWidth && height >= 1 && height <= kBannerMaxHeight;
}

namespace {

// Any failure before the domain and path are read returns out with infoOk false.
FetchedSpecialInformation FetchOnWorker(HttpTransport& transport, RequestProgress& progress) {
  FetchedSpecialInformation out;
  auto session = transport.OpenSession(u"Chara Status Check");
  if (!session) return out;
  HttpExchange info;
  info.host = ApiHost();
  info.port = ServicePort();
  info.method = "GET";
  info.path = u"smgame/launcher/special/info";
  info.progress = &progress;
  const ServiceReply reply = ServiceHttpRequest(*session, info);
  // Ending the progress here stops the time limit from counting while the worker parses; the
  // banner's Send begins a new timed span.
  progress.End();
  if (reply.status != kHttpOk) return out;

  const std::string domain = ReadReplyKey(reply.text, "domain");
  const std::string path = ReadReplyKey(reply.text, "path");
  // From here the information counts as read, even if the banner fails; rel may be missing, and
  // link is then empty.
  if (domain.empty() || path.empty()) return out;
  out.infoOk = true;
  out.link = ReadReplyKey(reply.text, "rel");

  if (IsPlainHostName(domain) && IsPlainObjectName(path)) {
    HttpExchange banner;
    banner.host = AsciiToU16(domain);
    banner.port = ServicePort();
    banner.method = "GET";
    banner.path = AsciiToU16(path);
    // The transport refuses a body announced larger than this cap.
    banner.maxBody = kBannerReplyCap;
    banner.progress = &progress;
    HttpResponse r = session->Send(banner);
    // The length is checked here against what really arrived, whatever the transport promises.
    if (r.status == kHttpOk && r.contentLength >= kMinImageBytes && r.contentLength <= kBannerReplyCap &&
        r.body.size() == r.contentLength && IsAcceptableBanner(r.body)) {
      out.imageOk = true;
      out.image = std::move(r.body);
    }
  }
  return out;
}

}  // namespace

// Only the transport is captured, so a worker that is given up never touches this object.
void SpecialInformation::Start() {
  HttpTransport& transport = transport_;
  pending_ = std::make_unique<BackgroundRequest<FetchedSpecialInformation>>(
      [&transport](RequestProgress& progress) { return FetchOnWorker(transport, progress); });
}

// link is updated whenever the information was read, even when the banner failed. The held image
// is released only when a new banner arrived.
bool SpecialInformation::Finish() {
  if (!pending_) return false;
  const std::optional<FetchedSpecialInformation> fetched = std::move(pending_->Wait());
  pending_.reset();
  if (!fetched || !fetched->infoOk) return false;
  link = fetched->link;
  bool imageOk = false;
  if (fetched->imageOk) {
    ReleaseImage();
    // If the allocation fails, the old image is already released, imageSize stays -1 and false is
    // returned.
    image_ = AllocateImageBlock(fetched->image.size());
    if (image_) {
      // Copies no more than the block holds; n fits in int32_t because bodies are capped at 1 MiB.
      const size_t n = std::min(image_->size(), fetched->image.size());
      std::copy_n(fetched->image.data(), n, image_->data());
      imageSize = int32_t(n);
      imageOk = true;
    }
  }
  // valid reflects only whether an image was taken, not whether the link was read.
  valid = imageOk ? 1 : 0;
  return imageOk;
}

}  // namespace vlm
