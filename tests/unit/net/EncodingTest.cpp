// Session id encoding and the token cipher, checked by reversing them the way the receivers do.
#include <gtest/gtest.h>
#include <openssl/blowfish.h>
#include <openssl/md5.h>
#include <openssl/sha.h>

#include <string>

#include "net/SessionIdEncoder.h"
#include "net/Sha256Hex.h"
#include "net/TokenCipher.h"
#include "vlm_deploy.h"

namespace vlm {
namespace {

// The receiver's side: reverses the encoding with the digest of the given minute.
std::string DecodeSessionId(const std::string& encoded, int64_t minute) {
  // The seed is the minute in decimal followed by the deploy salt. Its 16-byte MD5 supplies
  // offsets that repeat every 16 characters.
  const std::string seed = std::to_string(minute) + deploy::kSessionIdCoderSalt;
  uint8_t d[16];
  MD5(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), d);
  std::string plain;
  for (size_t i = 0; i < encoded.size(); ++i) {
    // The encoding works over the 78 characters from '0' (48) to '}' (125). C++ % keeps the sign
    // of the dividend, so v can be negative, and the next line adds 78 before taking the remainder
    // again. Example: encoded 'A' (65) with a digest byte of 200 gives (65 - 48 - 200) % 78 = -27,
    // then (-27 + 78) % 78 = 51, and 51 + 48 = 99, 'c'.
    const int v = (static_cast<unsigned char>(encoded[i]) - 48 - d[i % 16]) % 78;
    plain += char((v + 78) % 78 + 48);
  }
  return plain;
}

// 56 hex characters, mixing digits and both letter cases. 56 is the only length the encoder
// accepts.
const std::string kSid56 = "0123456789abcdefABCDEF0123456789abcdefABCDEF0123456789ab";

TEST(SessionIdEncoder, EncodesInRangeAndTheReceiverGetsTagAndSessionBack) {
  const int64_t minute = 29000000;
  const TSL::cis::SessionIdEncoder zeros(std::string(56, '0'), minute);
  const std::string z = zeros.Encoded();
  // Decoding keeps the length and yields the tag followed by the 56-character id. 64 characters
  // therefore means the tag is 8 characters long.
  ASSERT_EQ(z.size(), 64u);
  for (char c : z) {
    EXPECT_GE(c, '0');
    EXPECT_LE(c, '}');
  }
  // The next minute gives another digest, and so another encoding of the same id.
  EXPECT_NE(z, std::string(TSL::cis::SessionIdEncoder(std::string(56, '0'), minute + 1).Encoded()));

  const TSL::cis::SessionIdEncoder enc(kSid56, minute);
  EXPECT_EQ(DecodeSessionId(enc.Encoded(), minute), std::string(deploy::kSessionIdCoderTag) + kSid56);
  // The previous minute's digest must not recover the text, so the receiver needs the sender's
  // exact minute.
  EXPECT_NE(DecodeSessionId(enc.Encoded(), minute - 1), std::string(deploy::kSessionIdCoderTag) + kSid56);
}

TEST(SessionIdEncoder, RefusesWrongLengthOrNonHex) {
  // Lengths 55 and 57, the empty string, and 56 characters ending in 'g' or a space must each make
  // Encoded return an empty C string.
  for (const std::string& bad : {std::string(55, 'a'), std::string(57, 'a'), std::string(),
                                 std::string(55, 'a') + "g", std::string(55, 'a') + " "}) {
    EXPECT_STREQ(TSL::cis::SessionIdEncoder(bad, 1).Encoded(), "") << bad;
  }
}

// The receiver's side of the token cipher: Blowfish-CBC decryption with OpenSSL.
std::string Decipher(const std::string& hex, const std::string& key) {
  std::string bytes;
  // Each byte comes from two hex digits. A lone trailing digit would be skipped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  BF_KEY k;
  BF_set_key(&k, int(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  // The receiver's fixed IV. The enciphered token must decrypt under these same eight bytes.
  unsigned char iv[8] = {'k', '9', '#', 'T', 'q', '2', '!', 'M'};
  std::string plain(bytes.size(), '\0');
  // The decryption removes no padding, so the comparison covers the checksum, text, filler and
  // final block byte for byte.
  BF_cbc_encrypt(reinterpret_cast<const unsigned char*>(bytes.data()), reinterpret_cast<unsigned char*>(plain.data()),
                 long(bytes.size()), &k, iv, BF_DECRYPT);
  return plain;
}

TEST(TokenCipher, BufferLengthsAndChecksum) {
  // 2 + 5 + 1 fills one block exactly; 6 characters need seven 'a' to close the second block.
  const auto five = TokenCipherBuffer("ABCDE");
  ASSERT_EQ(five.size(), 16u);
  EXPECT_EQ(std::string(five.begin() + 2, five.begin() + 8), std::string("ABCDE\0", 6));
  // The checksum is the plain byte sum of the text, stored big-endian in the first two bytes.
  uint16_t sum = 'A' + 'B' + 'C' + 'D' + 'E';
  EXPECT_EQ(five[0], sum >> 8);
  EXPECT_EQ(five[1], sum & 0xff);
  // A full block of 0x08 bytes still follows, even when the data ended on a block edge.
  EXPECT_EQ(std::string(five.begin() + 8, five.end()), std::string(8, '\x08'));

  const auto six = TokenCipherBuffer("ABCDEF");
  // 2 + 6 + 1 = 9 bytes, the filler brings them to 16, and the final padding block makes 24.
  ASSERT_EQ(six.size(), 24u);
  EXPECT_EQ(std::string(six.begin() + 9, six.begin() + 16), "aaaaaaa");

  // The 16-bit sum wraps.
  const auto big = TokenCipherBuffer(std::string(300, '\xff'));
  // 300 bytes of 0xFF alone sum to 76500, past 65535. The loop adds every byte between the
  // checksum and the last 8-byte block and keeps only the low 16 bits for the comparison.
  uint32_t full = 0;
  for (size_t i = 2; i < big.size() - 8; ++i) full += big[i];
  EXPECT_EQ((big[0] << 8) | big[1], int(full & 0xffff));
}

TEST(TokenCipher, EnciphersSoTheServerCanDecipherAndCheck) {
  std::string result = "old";
  // result starts as "old", so success must replace it. 48 hex characters are the 24 bytes of the
  // buffer for a six-character token.
  ASSERT_TRUE(EncipherToken("123456", "device-id-1", "easy-token-2", result));
  ASSERT_EQ(result.size(), 48u);
  EXPECT_EQ(result.find_first_not_of("0123456789abcdef"), std::string::npos);

  // The key is built from the lowercase SHA-256 hex digests of the device id and the token. It
  // must come out as 24 characters with no "%s" placeholder left, and it must contain the first
  // three characters of the device id's digest.
  const std::string key = TokenCipherKey(LowerSha256Hex("device-id-1"), LowerSha256Hex("easy-token-2"));
  ASSERT_EQ(key.size(), 24u);
  EXPECT_EQ(key.find("%s"), std::string::npos);
  EXPECT_NE(key.find(LowerSha256Hex("device-id-1").substr(0, 3)), std::string::npos);
  const auto expected = TokenCipherBuffer("123456");
  // The OpenSSL decryption must give back exactly the buffer TokenCipherBuffer builds, checksum
  // and padding included.
  EXPECT_EQ(Decipher(result, key), std::string(expected.begin(), expected.end()));

  std::string five;
  ASSERT_TRUE(EncipherToken("12345", "a", "b", five));
  // Five characters fill 16 bytes, which is 32 hex characters.
  EXPECT_EQ(five.size(), 32u);
}

TEST(TokenCipher, FailsWithoutDigestsAndKeepsTheOldResult) {
  std::string result = "old";
  // The optional last argument replaces the digest function. An empty digest and a two-character
  // digest must both fail and leave result as it was.
  EXPECT_FALSE(EncipherToken("123456", "a", "b", result, [](std::string_view) { return std::string(); }));
  EXPECT_FALSE(EncipherToken("123456", "a", "b", result, [](std::string_view) { return std::string("ab"); }));
  EXPECT_EQ(result, "old");
  // A three-character digest is already enough to succeed.
  EXPECT_TRUE(EncipherToken("123456", "a", "b", result, [](std::string_view) { return std::string("abc"); }));
}

}  // namespace
}  // namespace vlm
