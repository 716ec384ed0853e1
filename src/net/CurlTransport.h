#pragma once
// The host build's HTTPS transport on libcurl, for vlmtool and the integration tests against the
// local game service. Same result codes as the WinINet transport: a failure to reach or talk to
// the server shows up when the request is sent (kHttpSendFailed), as it does with WinINet.
#include <string>

#include "net/HttpTransport.h"

namespace vlm {

class CurlTransport final : public HttpTransport {
 public:
  // caFile: a PEM bundle to trust instead of the system's (a test CA); empty for the system store.
  // Peer and host name checks are always on.
  explicit CurlTransport(std::string caFile = {}) : caFile_(std::move(caFile)) {}
  std::unique_ptr<HttpSession> OpenSession(std::u16string_view agent) override;

 private:
  std::string caFile_;
};

}  // namespace vlm
