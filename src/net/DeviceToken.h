#pragma once
// The device token service of the easy-play flow: mode 4 creates a device token from the session
// the login page has just opened, mode 5 authenticates the device with its stored token.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/HttpTransport.h"
#include "net/LoginParams.h"

namespace vlm {

// A value that may go into a request header: no CR, LF or other control character, which would
// end the header line and start another.
bool IsPlainHeaderValue(std::string_view value);

// Header lines end with a blank before CRLF ("name: value \r\n"); the service has always been
// sent them that way. Modes other than 4 and 5 give only the Content-Type line and no body.
// False (and no body) when a header value is not plain (IsPlainHeaderValue): such a request is
// never sent.
bool BuildDeviceRequest(std::string& headers, std::string& body, int mode, const LoginParams& params);

// Reads a device service reply (UTF-8 JSON). Returns the status member as an integer, -5 when it
// is missing, -6 when the reply is not JSON. device_token / cis_sessid replace the outputs (in the
// ANSI code page) when they are non-empty strings of at most 255 characters; a longer value is
// not taken, since a cut token or session would never be accepted.
int ReadDeviceReply(std::string_view utf8Reply, std::string& deviceToken, std::string& sessionId);

class DeviceTokenChecker {
 public:
  explicit DeviceTokenChecker(HttpTransport& transport = DefaultHttpTransport()) : transport_(transport) {}
  virtual ~DeviceTokenChecker() = default;

  // kind 1 creates a device token, any other kind authenticates the device. Returns the reply's
  // status or a negative HttpStatus / ReadDeviceReply code. The request runs on a worker thread
  // (RequestRunner.h); this thread waits for it, at most the request's time limit.
  int Request(int kind, std::string& deviceToken, std::string& sessionId, const std::string& headers,
              const std::string& body);

 private:
  HttpTransport& transport_;
  std::string text_;
  int32_t value_ = -1;
};

}  // namespace vlm
