/*
 * Supplies the service's hosts and port from the deployment values and sends single requests whose
 * replies become ANSI text. The port string is parsed at compile time, so a bad deployment value
 * stops the build.
 */
#include "net/ServiceHttp.h"

#include "base/Utf.h"
#include "config/Scramble.h"
#include "vlm_deploy.h"

namespace vlm {
namespace {

// Examples: "8443" gives 8443; "70000", "" and "44a" give 0, which the static_assert below
// refuses.
constexpr uint16_t ParsePort(const char* text) {
  uint32_t v = 0;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return 0;
    v = v * 10 + uint32_t(*text - '0');
    if (v > 65535) return 0;
  }
  return uint16_t(v);
}
constexpr uint16_t kPort = ParsePort(deploy::kServicePort);
static_assert(kPort != 0, "ServicePort must be a port number");

}  // namespace

uint16_t ServicePort() { return kPort; }
std::u16string LoginHost() { return AsciiToU16(deploy::kLoginHost); }
std::u16string ApiHost() { return AsciiToU16(deploy::kApiHost); }

std::string LoginServerRoot() {
  std::string root = "https://";
  root += deploy::kLoginHost;
  if (kPort != 443) root.append(":").append(std::to_string(kPort));
  root += "/";
  return root;
}

ServiceReply ServiceHttpRequest(HttpSession& session, const HttpExchange& exchange) {
  ServiceReply reply;
  HttpResponse r = session.Send(exchange);
  reply.status = r.status;
  // Any status other than kHttpOk leaves raw and text empty.
  if (r.status != kHttpOk) return reply;
  reply.raw = std::move(r.body);
  // The reply is handled as a terminated text from here on, as the parsers always saw it.
  const std::string_view upToZero(reply.raw.c_str());
  reply.text = Utf8ToAnsi(upToZero);
  return reply;
}

ServiceReply ServiceHttpRequest(HttpTransport& transport, std::u16string_view agent,
                                const HttpExchange& exchange) {
  // The session closes when its unique_ptr goes out of scope after the request.
  auto session = transport.OpenSession(agent);
  if (!session) {
    ServiceReply reply;
    reply.status = kHttpNoSession;
    return reply;
  }
  return ServiceHttpRequest(*session, exchange);
}

}  // namespace vlm
