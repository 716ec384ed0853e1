// Known answers of the two digests behind the machine id and the device id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/Md5.h"
#include "base/Sha1.h"

namespace vlm {
namespace {

struct Kat {
  std::string input, md5, sha1;
};

// RFC 1321 / FIPS 180 test vectors plus lengths around the 55/56/64-byte padding edges.
const Kat kKats[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
};

TEST(Digests, KnownAnswers) {
  for (const Kat& k : kKats) {
    EXPECT_EQ(Md5::HexOf(k.input), k.md5) << k.input;
    EXPECT_EQ(Sha1::HexOf(k.input), k.sha1) << k.input;
  }
}

TEST(Digests, MillionAsInPiecesAndPaddingEdges) {
  // FIPS 180 long vector, fed in uneven pieces so the buffering path is exercised.
  Sha1 sha;
  Md5 md5;
  std::string chunk(997, 'a');
  size_t left = 1000000;
  while (left > 0) {
    size_t n = left < chunk.size() ? left : chunk.size();
    sha.Update(chunk.data(), n);
    md5.Update(chunk.data(), n);
    left -= n;
  }
  auto hex = [](const auto& d) {
    std::string s;
    for (uint8_t b : d) {
      s += "0123456789abcdef"[b >> 4];
      s += "0123456789abcdef"[b & 15];
    }
    return s;
  };
  EXPECT_EQ(hex(sha.Final()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(hex(md5.Final()), "7707d6ae4e027c70eea2a935c2296f21");

  // One-shot, byte-by-byte and uneven pieces (some longer than a block) agree at every length
  // across the block edges; the text differs byte to byte, so bytes hashed from the wrong place
  // or in the wrong order show.
  for (size_t len : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
    std::string text(len, '\0');
    for (size_t i = 0; i < len; ++i) text[i] = char(i * 7 + i / 64);
    Sha1 s, pieces;
    Md5 m;
    for (char c : text) {
      s.Update(&c, 1);
      m.Update(&c, 1);
    }
    for (size_t at = 0, step = 1; at < len; at += step, step = step % 70 + 13) {
      pieces.Update(text.data() + at, std::min(step, len - at));
    }
    const Sha1::Digest whole = Sha1::Of(text);
    EXPECT_EQ(s.Final(), whole) << len;
    EXPECT_EQ(pieces.Final(), whole) << len;
    EXPECT_EQ(m.Final(), Md5::Of(text)) << len;
  }
}

}  // namespace
}  // namespace vlm
