#pragma once
// The port through which the launcher makes its HTTPS requests to the game service. The Windows
// build implements it with WinINet (WinInetTransport_win.cpp), the host build with libcurl
// (CurlTransport_host.cpp); unit tests give their own. Certificate checks stay on in both.
//
// Both transports bound every request: connect, send and receive each time out after
// kRequestStepTimeoutMs, the whole request ends within its time limit (checked between reads, so a
// trickle cannot stretch it), a reply longer than its cap fails at once, a body shorter than its
// announced length fails, and redirects are never followed (a 3xx reply is a failed request).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/RequestRunner.h"

namespace vlm {

// Step results of one request. The device token service passes these codes on as its result.
enum HttpStatus : int {
  kHttpOk = 0,
  kHttpNoSession = -1,     // the internet session could not be opened
  kHttpNoConnection = -2,  // the connection could not be made
  kHttpNoRequest = -3,     // the request could not be opened
  kHttpSendFailed = -4,    // the request could not be sent, or no reply headers came in time
                           // (no answer, TLS refused, not HTTP, ...)
  kHttpNoBody = -7,        // no usable body: no Content-Length, a length of 0 or less, a length
                           // over the cap, a body cut short or late, a redirect
};

struct HttpExchange {
  std::u16string host;
  uint16_t port = 443;
  std::string method;      // "GET" or "POST"
  std::u16string path;     // object name as given (the service paths have no leading slash)
  std::string headers;     // extra header lines, each ending in CRLF; may be empty
  std::string body;        // may be empty
  size_t maxBody = kServiceReplyCap;         // a longer announced length fails at once
  uint32_t timeLimitMs = kRequestTimeLimitMs;  // from the start of Send to its end
  RequestProgress* progress = nullptr;       // told of the request's start and its headers
};

struct HttpResponse {
  int status = kHttpOk;
  uint64_t contentLength = 0;  // the announced length; > 0 whenever status is kHttpOk
  std::string body;            // raw bytes as received, never more than contentLength
};

// One internet session: requests made through it share the agent name and may be several.
class HttpSession {
 public:
  virtual ~HttpSession() = default;
  // The HTTP status code is not examined: a 500 with a body is a reply like any other.
  virtual HttpResponse Send(const HttpExchange& exchange) = 0;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Null when no session can be opened (the caller reports kHttpNoSession).
  virtual std::unique_ptr<HttpSession> OpenSession(std::u16string_view agent) = 0;
};

// The platform's own transport (WinINet on Windows, libcurl on the host).
HttpTransport& DefaultHttpTransport();

}  // namespace vlm
