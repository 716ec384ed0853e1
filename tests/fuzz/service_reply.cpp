// The maintenance reply, the key reader, the banner check and the special information fetch with
// arbitrary reply bytes (the image request answers with the same bytes).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ServerState.h"

namespace {
class OneReply final : public vlm::HttpTransport {
 public:
  explicit OneReply(std::string body) : body_(std::move(body)) {}
  std::unique_ptr<vlm::HttpSession> OpenSession(std::u16string_view) override {
    return std::make_unique<Session>(body_);
  }

 private:
  class Session final : public vlm::HttpSession {
   public:
    explicit Session(const std::string& body) : body_(body) {}
    vlm::HttpResponse Send(const vlm::HttpExchange&) override {
      vlm::HttpResponse r;
      r.body = body_;
      r.contentLength = r.body.size();
      if (r.body.empty()) r.status = vlm::kHttpNoBody;
      return r;
    }

   private:
    const std::string& body_;
  };
  std::string body_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  std::string text;
  int32_t status = 0;
  vlm::ReadServerState(reply, text, status);
  for (const char* key : {"domain", "path", "rel", ""}) {
    if (vlm::ReadReplyKey(reply, key).size() > reply.size()) std::abort();
  }
  // A banner is taken only as a PNG header that fits 652 x 197.
  if (vlm::IsAcceptableBanner(reply) && (reply.size() < 33 || reply.compare(1, 3, "PNG") != 0)) std::abort();
  OneReply transport(reply);
  vlm::ServerStateChecker checker(transport);
  checker.Check("");
  vlm::SpecialInformation info(transport);
  if (info.Fetch() && (info.imageSize != static_cast<int32_t>(reply.size()) || !vlm::IsAcceptableBanner(reply)))
    std::abort();
  return 0;
}
