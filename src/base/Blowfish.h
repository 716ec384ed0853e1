#pragma once
// Blowfish (Schneier, 1993) with its published initial P-array and S-boxes, and the CBC mode the
// token cipher uses. Blocks are two big-endian 32-bit halves.
#include <cstddef>
#include <cstdint>

namespace vlm {

class Blowfish {
 public:
  // The standard key schedule; keyLength is taken modulo 57, and a length of 0 leaves the
  // P-array uncombined with key bytes before the schedule's encryptions.
  Blowfish(const void* key, size_t keyLength);

  void EncryptBlock(uint32_t& left, uint32_t& right) const;
  void DecryptBlock(uint32_t& left, uint32_t& right) const;

  // Cipher-block chaining over size bytes in place; size must be a multiple of 8 (a shorter tail
  // is left as it is). iv is 8 bytes and is not changed.
  void EncryptCbc(uint8_t* data, size_t size, const uint8_t iv[8]) const;
  void DecryptCbc(uint8_t* data, size_t size, const uint8_t iv[8]) const;

 private:
  uint32_t F(uint32_t x) const;
  uint32_t p_[18];
  uint32_t s_[4][256];
};

}  // namespace vlm
