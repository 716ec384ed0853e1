#include "base/Sha1.h"

#include <cstring>

#include "base/Hex.h"

namespace vlm {
namespace {
inline uint32_t Rotl(uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); }

// Big-endian word at any alignment; compilers turn this into one load and a byte swap.
inline uint32_t LoadBig(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The step functions, each written with as few operations as it allows.
inline uint32_t Choose(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t Parity(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t Majority(uint32_t x, uint32_t y, uint32_t z) { return ((x ^ y) & (y ^ z)) ^ y; }
}  // namespace

Sha1::Sha1() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0} {}

// Word i of the message schedule, kept as a rolling window of sixteen words (the branch not taken
// folds away, as i is always a constant).
#define VLM_SHA1_W(i)                                                                        \
  ((i) < 16 ? (w[(i)&15] = LoadBig(p + 4 * ((i)&15)))                                        \
            : (w[(i)&15] = Rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ \
                                    w[(i)&15],                                               \
                                1)))
#define VLM_SHA1_STEP(f, k, i, a, b, c, d, e)         \
  e += Rotl(a, 5) + f(b, c, d) + (k) + VLM_SHA1_W(i); \
  b = Rotl(b, 30);
// Five steps, after which the working variables are back under their own names.
#define VLM_SHA1_FIVE(f, k, i)                    \
  VLM_SHA1_STEP(f, k, i, a, b, c, d, e)           \
  VLM_SHA1_STEP(f, k, (i) + 1, e, a, b, c, d)     \
  VLM_SHA1_STEP(f, k, (i) + 2, d, e, a, b, c)     \
  VLM_SHA1_STEP(f, k, (i) + 3, c, d, e, a, b)     \
  VLM_SHA1_STEP(f, k, (i) + 4, b, c, d, e, a)

void Sha1::Blocks(const uint8_t* p, size_t count) {
  // All eighty steps are written out, so every schedule index is a constant and the compiler
  // keeps the window in registers and stack slots of its choosing; the working variables rotate
  // by name instead of by copies; the input is read in place, and the chaining value stays in
  // locals for the whole run of blocks.
  uint32_t h0 = state_[0], h1 = state_[1], h2 = state_[2], h3 = state_[3], h4 = state_[4];
  uint32_t w[16];
  for (; count > 0; --count, p += 64) {
    uint32_t a = h0, b = h1, c = h2, d = h3, e = h4;
    VLM_SHA1_FIVE(Choose, 0x5a827999u, 0)
    VLM_SHA1_FIVE(Choose, 0x5a827999u, 5)
    VLM_SHA1_FIVE(Choose, 0x5a827999u, 10)
    VLM_SHA1_FIVE(Choose, 0x5a827999u, 15)
    VLM_SHA1_FIVE(Parity, 0x6ed9eba1u, 20)
    VLM_SHA1_FIVE(Parity, 0x6ed9eba1u, 25)
    VLM_SHA1_FIVE(Parity, 0x6ed9eba1u, 30)
    VLM_SHA1_FIVE(Parity, 0x6ed9eba1u, 35)
    VLM_SHA1_FIVE(Majority, 0x8f1bbcdcu, 40)
    VLM_SHA1_FIVE(Majority, 0x8f1bbcdcu, 45)
    VLM_SHA1_FIVE(Majority, 0x8f1bbcdcu, 50)
    VLM_SHA1_FIVE(Majority, 0x8f1bbcdcu, 55)
    VLM_SHA1_FIVE(Parity, 0xca62c1d6u, 60)
    VLM_SHA1_FIVE(Parity, 0xca62c1d6u, 65)
    VLM_SHA1_FIVE(Parity, 0xca62c1d6u, 70)
    VLM_SHA1_FIVE(Parity, 0xca62c1d6u, 75)
    h0 += a;
    h1 += b;
    h2 += c;
    h3 += d;
    h4 += e;
  }
  state_[0] = h0;
  state_[1] = h1;
  state_[2] = h2;
  state_[3] = h3;
  state_[4] = h4;
}

#undef VLM_SHA1_FIVE
#undef VLM_SHA1_STEP
#undef VLM_SHA1_W

void Sha1::Update(const void* data, size_t size) {
  if (size == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  length_ += size;
  if (buffered_ > 0) {  // top up the partial block first
    size_t take = 64 - buffered_;
    if (take > size) take = size;
    std::memcpy(buffer_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    size -= take;
    if (buffered_ < 64) return;
    Blocks(buffer_, 1);
    buffered_ = 0;
  }
  const size_t whole = size / 64;  // whole blocks straight from the input
  if (whole > 0) Blocks(p, whole);
  p += whole * 64;
  size -= whole * 64;
  if (size > 0) std::memcpy(buffer_, p, size);
  buffered_ = size;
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
