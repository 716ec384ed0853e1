#pragma once
// Bytes as lower-case hexadecimal text, two digits a byte (digests, cipher output, addresses).
#include <cstddef>
#include <cstdint>
#include <string>

namespace vlm {

inline std::string LowerHex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

template <typename Bytes>
std::string LowerHex(const Bytes& bytes) {
  return LowerHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace vlm
