#pragma once
// One synchronous HTTPS request to the game service, with the reply converted from UTF-8 to the
// ANSI code page; and the service's addresses from the deployment values.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/HttpTransport.h"

namespace vlm {

// The port every service host listens on (443 in production).
uint16_t ServicePort();
std::u16string LoginHost();
std::u16string ApiHost();
// "https://" + login host (+ ":port" when not 443) + "/".
std::string LoginServerRoot();

struct ServiceReply {
  int status = kHttpNoSession;  // kHttpOk or a negative HttpStatus
  std::string raw;              // the body as received (UTF-8)
  std::string text;             // the body up to its first zero byte, in the ANSI code page
};

// Sends one request through an open session and converts the reply.
ServiceReply ServiceHttpRequest(HttpSession& session, const HttpExchange& exchange);
// Opens a session with the agent name, sends one request, closes the session.
ServiceReply ServiceHttpRequest(HttpTransport& transport, std::u16string_view agent,
                                const HttpExchange& exchange);

}  // namespace vlm
