#include "base/Sha1.h"

#include <cstring>

#include "base/Hex.h"

namespace vlm {
namespace {
inline uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }
}  // namespace

Sha1::Sha1() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0} {}

void Sha1::Block(const uint8_t* p) {
  // The message schedule is kept as a rolling window of sixteen words, and the eighty steps are
  // written out in groups of five so the working variables rotate by name instead of by copies.
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) {
    w[i] = uint32_t(p[i * 4]) << 24 | uint32_t(p[i * 4 + 1]) << 16 | uint32_t(p[i * 4 + 2]) << 8 |
           uint32_t(p[i * 4 + 3]);
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  auto next = [&w](int i) {
    const uint32_t v = Rotl(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    w[i & 15] = v;
    return v;
  };
#define VLM_SHA1_STEP(f, k, a, b, c, d, e, wi) \
  e += Rotl(a, 5) + (f) + (k) + (wi);         \
  b = Rotl(b, 30);
#define VLM_SHA1_FIVE(f, k, i, word)                                  \
  VLM_SHA1_STEP(f(b, c, d), k, a, b, c, d, e, word(i));               \
  VLM_SHA1_STEP(f(a, b, c), k, e, a, b, c, d, word(i + 1));           \
  VLM_SHA1_STEP(f(e, a, b), k, d, e, a, b, c, word(i + 2));           \
  VLM_SHA1_STEP(f(d, e, a), k, c, d, e, a, b, word(i + 3));           \
  VLM_SHA1_STEP(f(c, d, e), k, b, c, d, e, a, word(i + 4));
  auto ch = [](uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); };
  auto parity = [](uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; };
  auto maj = [](uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (z & (x | y)); };
  auto first = [&w](int i) { return w[i]; };
  VLM_SHA1_FIVE(ch, 0x5a827999u, 0, first)
  VLM_SHA1_FIVE(ch, 0x5a827999u, 5, first)
  VLM_SHA1_FIVE(ch, 0x5a827999u, 10, first)
  VLM_SHA1_STEP(ch(b, c, d), 0x5a827999u, a, b, c, d, e, w[15]);
  VLM_SHA1_STEP(ch(a, b, c), 0x5a827999u, e, a, b, c, d, next(16));
  VLM_SHA1_STEP(ch(e, a, b), 0x5a827999u, d, e, a, b, c, next(17));
  VLM_SHA1_STEP(ch(d, e, a), 0x5a827999u, c, d, e, a, b, next(18));
  VLM_SHA1_STEP(ch(c, d, e), 0x5a827999u, b, c, d, e, a, next(19));
  for (int i = 20; i < 40; i += 5) { VLM_SHA1_FIVE(parity, 0x6ed9eba1u, i, next) }
  for (int i = 40; i < 60; i += 5) { VLM_SHA1_FIVE(maj, 0x8f1bbcdcu, i, next) }
  for (int i = 60; i < 80; i += 5) { VLM_SHA1_FIVE(parity, 0xca62c1d6u, i, next) }
#undef VLM_SHA1_FIVE
#undef VLM_SHA1_STEP
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

void Sha1::Update(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  length_ += size;
  while (size > 0) {
    if (buffered_ == 0 && size >= 64) {  // whole blocks straight from the input
      Block(p);
      p += 64;
      size -= 64;
      continue;
    }
    size_t take = 64 - buffered_;
    if (take > size) take = size;
    std::memcpy(buffer_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    size -= take;
    if (buffered_ == 64) {
      Block(buffer_);
      buffered_ = 0;
    }
  }
}

Sha1::Digest Sha1::Final() {
  uint64_t bits = length_ * 8;
  uint8_t pad[72] = {0x80};
  size_t padLen = (buffered_ < 56) ? 56 - buffered_ : 120 - buffered_;
  for (int i = 0; i < 8; ++i) pad[padLen + i] = uint8_t(bits >> (8 * (7 - i)));
  Update(pad, padLen + 8);
  Digest out{};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 4; ++j) out[i * 4 + j] = uint8_t(state_[i] >> (8 * (3 - j)));
  }
  return out;
}

Sha1::Digest Sha1::Of(std::string_view text) {
  Sha1 h;
  h.Update(text);
  return h.Final();
}

std::string Sha1::HexOf(std::string_view text) {
  return LowerHex(Of(text));
}

}  // namespace vlm
