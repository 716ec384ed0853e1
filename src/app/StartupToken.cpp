/*
 * Makes and checks the startup tokens. A made token is a four-digit random number followed by the
 * clock in milliseconds halved. That text is XORed byte by byte with the repeating four-byte
 * deployment key. Checking skips the first four characters, undoes the XOR, reads a decimal number
 * and doubles it back. It accepts a time at most 60000 ms before now; the fixed value is accepted
 * outright.
 */
#include "app/StartupToken.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "platform/Platform.h"
#include "vlm_deploy.h"

namespace vlm {

std::array<uint8_t, 4> StartupTokenKey() {
  std::array<uint8_t, 4> key{};
  const char* hex = deploy::kStartupTokenKey;
  auto nibble = [](char c) -> uint8_t {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
  };
  static_assert(sizeof(deploy::kStartupTokenKey) == 9, "the startup token key is 4 bytes in hex");
  // Each key byte is two hex characters, high nibble first; a character that is not a hex digit
  // counts as 0.
  for (size_t i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
  return key;
}

std::string StartupTokenFixedValue() {
  static_assert(sizeof(deploy::kStartupTokenFixed) == 13, "the fixed startup token has 12 characters");
  return deploy::kStartupTokenFixed;
}

bool IsValidStartupToken(const std::string& token, uint32_t now) {
  if (token.size() <= 3) return false;
  if (token == StartupTokenFixedValue()) return true;
  const std::string rest = token.substr(4);
  // The first four characters are the random prefix and are never checked. More than 15 characters
  // after them fail.
  if (rest.size() > 15) return false;
  const auto key = StartupTokenKey();
  // The decoded characters read as an unsigned decimal number (strtoul: leading blanks, digits,
  // saturating at the largest 32-bit value).
  uint32_t v = 0;
  bool overflow = false;
  size_t i = 0;
  std::string decoded;
  for (size_t k = 0; k < rest.size(); ++k) {
    // Key index k%4 lines up with the maker's i%4 because the prefix is exactly four characters
    // long.
    const char c = static_cast<char>(static_cast<uint8_t>(rest[k]) ^ key[k % 4]);
    if (c == '\0') break;  // the decoded text ends there
    decoded.push_back(c);
  }
  while (i < decoded.size() && (decoded[i] == ' ' || (decoded[i] >= 9 && decoded[i] <= 13))) ++i;
  if (i < decoded.size() && decoded[i] == '+') ++i;
  for (; i < decoded.size() && decoded[i] >= '0' && decoded[i] <= '9'; ++i) {
    const uint64_t next = static_cast<uint64_t>(v) * 10 + static_cast<uint64_t>(decoded[i] - '0');
    if (next > 0xFFFFFFFFull) overflow = true;
    v = static_cast<uint32_t>(next);
  }
  if (overflow) v = 0xFFFFFFFFu;
  // Doubling undoes the maker's halving and drops its low bit, and a time of 0 fails. The unsigned
  // difference wraps, so a time later than now fails: now 1000 with doubled 1002 gives 4294967294.
  const uint32_t doubled = v * 2u;
  if (doubled == 0) return false;
  return static_cast<uint32_t>(now - doubled) <= 60000u;
}

std::string MakeStartupToken(uint32_t now, uint32_t seed) {
  // For example, now 123457 gives t 61728, so a prefix of 4821 makes the plain text "482161728".
  // The prefix is r%8999+1000, always four digits, and with at most ten digits of t it fits the
  // buffer.
  const uint32_t t = now >> 1;
  std::mt19937 twister(seed);
  const uint32_t r = twister();
  const int a = static_cast<int>(r % 8999 + 1000);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d%u", a, t);
  const auto key = StartupTokenKey();
  for (size_t i = 0; std::strlen(buf) > i; ++i) buf[i] = static_cast<char>(buf[i] ^ key[i % 4]);
  return buf;
}

std::string MakeStartupToken() { return MakeStartupToken(Sys().clock->Milliseconds(), Sys().clock->RandomSeed()); }

}  // namespace vlm
