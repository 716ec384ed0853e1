#pragma once
// SHA-256 (FIPS 180-4). The host build uses it for the token cipher's key digests; the Windows
// build asks the CryptoAPI, as the launcher always has.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlm {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;
  Sha256();
  void Update(const void* data, size_t size);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  Digest Final();  // the object must not be updated again afterwards

  static Digest Of(std::string_view text);
  static std::string HexOf(std::string_view text);  // 64 lower-case hex digits

 private:
  void Block(const uint8_t* block);
  uint32_t state_[8];
  uint64_t length_ = 0;  // bytes seen
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

}  // namespace vlm
