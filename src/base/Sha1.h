#pragma once
// SHA-1 (FIPS 180-4). Used for the device id that the easy-play login sends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlm {

class Sha1 {
 public:
  using Digest = std::array<uint8_t, 20>;
  Sha1();
  void Update(const void* data, size_t size);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  Digest Final();  // the object must not be updated again afterwards

  static Digest Of(std::string_view text);
  static std::string HexOf(std::string_view text);  // 40 lower-case hex digits

 private:
  void Blocks(const uint8_t* p, size_t count);  // count whole 64-byte blocks
  uint32_t state_[5];
  uint64_t length_ = 0;  // bytes seen
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

}  // namespace vlm
