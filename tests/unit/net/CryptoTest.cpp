// The hand-written hashes and Blowfish against published vectors and against OpenSSL.
#include <gtest/gtest.h>
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <random>
#include <string>

#include "base/Blowfish.h"
#include "base/Md5.h"
#include "base/Sha1.h"
#include "base/Sha256.h"

namespace vlm {
namespace {

// Renders n bytes as lowercase hex, high nibble first, so the byte 0xA5 becomes "a5". Every digest
// is compared in this form.
std::string Hex(const uint8_t* p, size_t n) {
  static const char k[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += k[p[i] >> 4];
    s += k[p[i] & 15];
  }
  return s;
}

// Each byte keeps only the low eight bits of a 32-bit draw. A fixed seed gives every run the same
// inputs.
std::string RandomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng());
  return s;
}

TEST(Sha256, PublishedVectors) {
  EXPECT_EQ(Sha256::HexOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256::HexOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256::HexOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // The million-'a' vector goes in as 1000 updates of 1000 bytes. The state must carry across
  // Update calls, and the length written into the padding must reach 8,000,000 bits.
  Sha256 million;
  const std::string a(1000, 'a');
  for (int i = 0; i < 1000; ++i) million.Update(a);
  const auto d = million.Final();
  EXPECT_EQ(Hex(d.data(), d.size()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Hashes, MatchOpenSslOnRandomInputsAndSplitUpdates) {
  std::mt19937 rng(7);
  // The sizes sit around the 64-byte block shared by the three hashes. 55 is the longest message
  // whose padding byte and 8-byte length still fit in one block (55 + 1 + 8 = 64), so 56 and 57
  // need a second block. 63, 64 and 65 straddle the block edge, and 119 and 120 repeat the 55/56
  // case at two blocks.
  for (size_t n : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
    const std::string in = RandomBytes(rng, n);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    // The buffer is sized for SHA-256's 32 bytes. MD5 and SHA-1 fill only the first 16 and 20
    // bytes, and Hex reads just those.
    uint8_t ref[32];
    MD5(p, n, ref);
    EXPECT_EQ(Md5::HexOf(in), Hex(ref, 16)) << n;
    SHA1(p, n, ref);
    EXPECT_EQ(Sha1::HexOf(in), Hex(ref, 20)) << n;
    SHA256(p, n, ref);
    EXPECT_EQ(Sha256::HexOf(in), Hex(ref, 32)) << n;
    // The same through uneven updates.
    Sha256 h;
    for (size_t at = 0; at < n;) {
      // Each piece is 1 to 70 bytes, cut short by what is left, so pieces both shorter and longer
      // than a block start at arbitrary offsets. For n of 0 the loop never runs, and Final alone
      // must give the empty-input digest.
      const size_t take = std::min<size_t>(n - at, 1 + rng() % 70);
      h.Update(in.data() + at, take);
      at += take;
    }
    const auto d = h.Final();
    // ref still holds the OpenSSL SHA-256 of this same input, so the split feed must match it.
    EXPECT_EQ(Hex(d.data(), d.size()), Hex(ref, 32)) << n;
  }
}

TEST(Blowfish, PublishedVectors) {
  struct Case {
    uint64_t key, plain, cipher;
  };
  // Eric Young's test vectors for the published tables.
  const Case cases[] = {{0x0000000000000000ull, 0x0000000000000000ull, 0x4EF997456198DD78ull},
                        {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x51866FD5B85ECB8Aull},
                        {0x3000000000000000ull, 0x1000000000000001ull, 0x7D856F9A613063F2ull},
                        {0x0123456789ABCDEFull, 0x1111111111111111ull, 0x61F9C3802281B096ull},
                        {0xFEDCBA9876543210ull, 0x0123456789ABCDEFull, 0x0ACEAB0FC6A0A28Dull}};
  for (const Case& c : cases) {
    uint8_t key[8];
    // The 64-bit key is laid out big-endian: 0x0123456789ABCDEF becomes the bytes 01 23 45 67 89
    // AB CD EF.
    for (int i = 0; i < 8; ++i) key[i] = uint8_t(c.key >> (56 - 8 * i));
    const Blowfish bf(key, 8);
    // The high word is the left half and the low word the right half. The output is joined back
    // the same way for the comparison.
    uint32_t l = uint32_t(c.plain >> 32), r = uint32_t(c.plain);
    bf.EncryptBlock(l, r);
    EXPECT_EQ((uint64_t(l) << 32) | r, c.cipher);
    // Decryption runs in place on the ciphertext, so it must restore the original plain value.
    bf.DecryptBlock(l, r);
    EXPECT_EQ((uint64_t(l) << 32) | r, c.plain);
  }
}

TEST(Blowfish, CbcMatchesOpenSslAndRoundTrips) {
  std::mt19937 rng(11);
  for (size_t keyLen : {1, 5, 16, 24, 56}) {
    const std::string key = RandomBytes(rng, keyLen);
    // The data is 8 to 160 bytes, always whole 8-byte blocks, so no padding comes into the
    // comparison.
    std::string data = RandomBytes(rng, 8 * (1 + rng() % 20));
    uint8_t iv[8];
    for (auto& b : iv) b = uint8_t(rng());

    BF_KEY ref;
    BF_set_key(&ref, int(keyLen), reinterpret_cast<const unsigned char*>(key.data()));
    std::string expected(data.size(), '\0');
    // BF_cbc_encrypt overwrites the IV it is given with the last ciphertext block. OpenSSL
    // therefore gets a copy, and iv keeps the starting value for the local cipher.
    uint8_t ivCopy[8];
    std::copy(iv, iv + 8, ivCopy);
    BF_cbc_encrypt(reinterpret_cast<const unsigned char*>(data.data()), reinterpret_cast<unsigned char*>(expected.data()),
                   long(data.size()), &ref, ivCopy, BF_ENCRYPT);

    const Blowfish bf(key.data(), key.size());
    std::string ours = data;
    bf.EncryptCbc(reinterpret_cast<uint8_t*>(ours.data()), ours.size(), iv);
    EXPECT_EQ(ours, expected) << keyLen;
    // The same iv array is passed again, so the round trip also depends on iv still holding its
    // starting value.
    bf.DecryptCbc(reinterpret_cast<uint8_t*>(ours.data()), ours.size(), iv);
    EXPECT_EQ(ours, data) << keyLen;
  }
}

TEST(Blowfish, KeyLengthIsTakenModulo57) {
  const std::string key58(58, 'k');
  const Blowfish wrapped(key58.data(), key58.size());  // 58 % 57 = 1 byte
  const Blowfish one("k", 1);
  // Both ciphers encrypt the same block (1, 2). Matching halves show that the 58-byte key gives
  // the same schedule as the one-byte key.
  uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2;
  wrapped.EncryptBlock(l1, r1);
  one.EncryptBlock(l2, r2);
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
}

}  // namespace
}  // namespace vlm
