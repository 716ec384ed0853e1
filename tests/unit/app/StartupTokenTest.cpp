/*
 * Checks the launcher's start-up token: four random digits followed by the decimal halved
 * millisecond time, with each character XORed with a repeating four-byte key from StartupTokenKey.
 * IsValidStartupToken accepts a token only while it is at most sixty seconds old, and it also
 * accepts the exact StartupTokenFixedValue. Encode applies the same key again, so a test can read
 * a made token back as plain digits or build tokens by hand for the checker. The cases cover the
 * key bytes, the time window across a timer wrap, how the random part varies with the seed, and
 * the checker's length and value rules.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/CommandLine.h"
#include "app/StartupToken.h"
#include "FakePorts.h"

namespace vlm {
namespace {

// Character i is XORed with key byte i % 4, so running this twice gives back the input. The same
// function therefore decodes tokens from MakeStartupToken and encodes hand-written plain tokens.
std::string Encode(const std::string& plain) {
  auto key = StartupTokenKey();
  std::string out = plain;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % 4]);
  return out;
}

TEST(StartupToken, KeyBytesKeepEveryDigitPrintable) {
  // A token travels on a command line: no key byte may turn a digit into a blank, a quote, a
  // control character or a zero that would end the token early.
  for (uint8_t k : StartupTokenKey()) {
    // A key byte equal to a digit would turn that digit into a zero byte.
    EXPECT_FALSE(k >= '0' && k <= '9');
    for (char d = '0'; d <= '9'; ++d) {
      const auto c = static_cast<uint8_t>(d ^ k);
      // The range 0x21 to 0x7E leaves out the blank, DEL and all control characters. The quote and
      // the backslash are checked on their own.
      EXPECT_TRUE(c > 0x20 && c < 0x7F && c != '"' && c != '\\') << int(k) << " " << d;
    }
  }
}

// The token keeps madeAt / 2, so the checker measures age from that value doubled. Made at 100001,
// the token holds 50000, which is read as 100000. Checked at 160000 it is 60000 old and accepted;
// at 160001 it is 60001 old and refused. Across the wrap, 0x100 - 0xFFFFFF00 in unsigned
// arithmetic is 0x200 (512), so that case is young.
TEST(StartupToken, MadeTokensAreGoodForSixtySeconds) {
  struct Case {
    uint32_t madeAt, checkedAt;
    bool valid;
  } cases[] = {
      {100000, 100000, true},   {100000, 160000, true},  {100001, 160000, true}, {100001, 160001, false},  // the halved time loses its odd millisecond
      {100000, 160002, false},  {100000, 250000, false}, {0xFFFFFF00u, 0x00000100u, true},  // timer wrap
  };
  for (const auto& c : cases) {
    // Validity must not depend on the seed, only on the two times.
    for (uint32_t seed : {1u, 77u, 123456789u}) {
      const std::string token = MakeStartupToken(c.madeAt, seed);
      // Four digits plus at most ten digits of a halved 32-bit time fit within this limit.
      EXPECT_LE(token.size(), 15u);
      EXPECT_EQ(IsValidStartupToken(token, c.checkedAt), c.valid) << c.madeAt << " -> " << c.checkedAt;
    }
  }
}

TEST(StartupToken, RandomPartIsFourDigitsAndVaries) {
  std::set<std::string> prefixes;
  for (uint32_t seed = 0; seed < 50; ++seed) {
    // The time 5000 is halved to 2500, so every decoded token must end in exactly "2500".
    const std::string token = MakeStartupToken(5000, seed);
    const std::string plain = Encode(token);  // the scramble is its own inverse
    const int a = std::stoi(plain.substr(0, 4));
    EXPECT_GE(a, 1000);
    EXPECT_LE(a, 9998);
    EXPECT_EQ(plain.substr(4), "2500");
    prefixes.insert(plain.substr(0, 4));
  }
  // More than 40 distinct prefixes from 50 seeds shows that the random part follows the seed.
  EXPECT_GT(prefixes.size(), 40u);
}

// All cases are checked at time 100000, whose halved value is 50000, so "exact time" is zero old.
// The fixed value must match exactly, since a trailing "x" is refused. A decoded time of zero, a
// missing time, or a 16-digit time is refused. Fifteen nines are short enough but lie in the
// future.
TEST(StartupToken, CheckerRules) {
  struct Case {
    const char* name;
    std::string token;
    bool valid;
  } cases[] = {
      {"three characters", "abc", false},
      {"fixed value", StartupTokenFixedValue(), true},
      {"fixed value with a suffix", StartupTokenFixedValue() + "x", false},
      {"decodes to zero", Encode("12340"), false},
      {"no digits after the random part", Encode("1234") + "", false},
      {"sixteen characters after the random part", Encode("1234" + std::string(16, '1')), false},
      {"fifteen characters, far in the future", Encode("1234" + std::string(15, '9')), false},
      {"exact time", Encode("1234" + std::to_string(100000 / 2)), true},
  };
  // The case name is printed on failure because several cases share the same token shape.
  for (const auto& c : cases) EXPECT_EQ(IsValidStartupToken(c.token, 100000), c.valid) << c.name;
}

}  // namespace
}  // namespace vlm
