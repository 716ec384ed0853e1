// The device token service's JSON reply reader with arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/DeviceToken.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string token = "T", sid = "S";
  vlm::ReadDeviceReply(std::string_view(reinterpret_cast<const char*>(data), size), token, sid);
  if (token.size() > 255 * 3 || sid.size() > 255 * 3) std::abort();
  return 0;
}
