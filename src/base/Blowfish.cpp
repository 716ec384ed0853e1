/*
 * Implements the Blowfish cipher on two 32-bit halves. The constructor starts from the initial
 * tables and mixes the key into the P-array. It then replaces P and all four S-boxes with
 * successive encryptions that start from a zero block, so every block operation depends on the
 * key. EncryptBlock applies P[0] to P[17] forward, and DecryptBlock applies the same rounds with P
 * reversed. The CBC functions load bytes big-endian and chain each block with the previous
 * ciphertext.
 */
#include "base/Blowfish.h"

#include <cstring>

namespace vlm {
namespace blowfish_tables {
extern const uint32_t kInitialP[18];
extern const uint32_t kInitialS[4][256];
}  // namespace blowfish_tables

namespace {
inline uint32_t LoadBe(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void StoreBe(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
}  // namespace

Blowfish::Blowfish(const void* key, size_t keyLength) {
  std::memcpy(p_, blowfish_tables::kInitialP, sizeof p_);
  std::memcpy(s_, blowfish_tables::kInitialS, sizeof s_);
  // Key bytes cycle to fill the 18 words: a 5-byte key k0..k4 gives P[0] ^= k0k1k2k3 and P[1] ^=
  // k4k0k1k2.
  keyLength %= 57;
  const auto* k = static_cast<const uint8_t*>(key);
  if (keyLength > 0) {
    size_t j = 0;
    for (int i = 0; i < 18; ++i) {
      uint32_t data = 0;
      for (int b = 0; b < 4; ++b) {
        data = (data << 8) | k[j];
        j = (j + 1) % keyLength;
      }
      p_[i] ^= data;
    }
  }
  // l and r carry over from one encryption to the next, and each encryption already uses the
  // entries replaced before it.
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    EncryptBlock(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      EncryptBlock(l, r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
}

uint32_t Blowfish::F(uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xff]) ^ s_[2][(x >> 8) & 0xff]) + s_[3][x & 0xff];
}

void Blowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; i += 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i + 1];
    l ^= F(r);
  }
  l ^= p_[16];
  r ^= p_[17];
  // The halves leave swapped, as the final step of the cipher requires.
  left = r;
  right = l;
}

void Blowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 17; i > 1; i -= 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i - 1];
    l ^= F(r);
  }
  l ^= p_[1];
  r ^= p_[0];
  left = r;
  right = l;
}

void Blowfish::EncryptCbc(uint8_t* data, size_t size, const uint8_t iv[8]) const {
  uint32_t cl = LoadBe(iv), cr = LoadBe(iv + 4);
  for (size_t off = 0; off + 8 <= size; off += 8) {
    uint32_t l = LoadBe(data + off) ^ cl;
    uint32_t r = LoadBe(data + off + 4) ^ cr;
    EncryptBlock(l, r);
    StoreBe(data + off, l);
    StoreBe(data + off + 4, r);
    cl = l;
    cr = r;
  }
}

void Blowfish::DecryptCbc(uint8_t* data, size_t size, const uint8_t iv[8]) const {
  uint32_t cl = LoadBe(iv), cr = LoadBe(iv + 4);
  for (size_t off = 0; off + 8 <= size; off += 8) {
    // The ciphertext is saved before decrypting, because the block is overwritten in place and
    // that ciphertext chains into the next block.
    const uint32_t nl = LoadBe(data + off), nr = LoadBe(data + off + 4);
    uint32_t l = nl, r = nr;
    DecryptBlock(l, r);
    StoreBe(data + off, l ^ cl);
    StoreBe(data + off + 4, r ^ cr);
    cl = nl;
    cr = nr;
  }
}

}  // namespace vlm
