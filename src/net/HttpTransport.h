#pragma once
// The port through which the launcher makes its HTTPS requests to the game service. The Windows
// build implements it with WinINet (WinInetTransport_win.cpp), the host build with libcurl
// (CurlTransport_host.cpp); unit tests give their own. Certificate checks stay on in both.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vlm {

// Step results of one request. The device token service passes these codes on as its result.
enum HttpStatus : int {
  kHttpOk = 0,
  kHttpNoSession = -1,     // the internet session could not be opened
  kHttpNoConnection = -2,  // the connection could not be made
  kHttpNoRequest = -3,     // the request could not be opened
  kHttpSendFailed = -4,    // the request could not be sent (no answer, TLS refused, ...)
  kHttpNoBody = -7,        // no Content-Length, or a length of 0 or less
};

struct HttpExchange {
  std::u16string host;
  uint16_t port = 443;
  std::string method;      // "GET" or "POST"
  std::u16string path;     // object name as given (the service paths have no leading slash)
  std::string headers;     // extra header lines, each ending in CRLF; may be empty
  std::string body;        // may be empty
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
