#pragma once
// What the launcher sends with the login page and with the device token requests. Narrow strings
// in the ANSI code page; empty when a value is not needed.
#include <string>

namespace vlm {

struct LoginParams {
  std::string sessid;      // header "x-cis-sessid" of the device-token creation
  std::string id;          // login body "id": the token of a registered player
  std::string deviceid;    // login body "deviceid"; header "x-cis-device-id"
  std::string easyplayid;  // login body "easyplayid"; the device token for device authentication
  std::string code;        // login body "code" (the enciphered easy-play code)
};

}  // namespace vlm
