/*
 * Builds the User-Agent text from a fixed version, an operating system name, a fixed language, a
 * check byte and a 32-bit fingerprint of the PC. The fingerprint is a SHA-1 over the host name,
 * the qualifying Ethernet rows and a tag, folded to one word by XOR. The format and the names are
 * stored as scrambled constant tables, and Plain turns them back into text at each use.
 */
#include "web/UserAgent.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "base/Sha1.h"
#include "base/Utf.h"
#include "config/Scramble.h"

namespace vlm {
namespace {

// Texts of the table below are stored with the program's one-byte scrambler; the compiler
// scrambles them, so the plain texts are not in the program.
template <size_t N>
struct Scrambled {
  std::array<uint8_t, N> bytes{};
  // Runs at compile time. Zero bytes and bytes equal to the key are left as they are, and every
  // other byte is XORed with the key. XORing the key byte would give a zero, and the terminator
  // must stay zero.
  consteval explicit Scrambled(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) {
      const auto b = static_cast<uint8_t>(text[i]);
      bytes[i] = (b == 0 || b == scramble::kKeyByte) ? b : static_cast<uint8_t>(b ^ scramble::kKeyByte);
    }
  }
  std::string Plain() const {
    // Returns N - 1 bytes, without the terminator, passed through ScrambleBytes into a new string
    // on each call.
    std::string text(N - 1, '\0');
    ScrambleBytes(bytes.data(), text.data(), N - 1);
    return text;
  }
};

// Fields: version, system name, language, check byte, fingerprint.
constexpr Scrambled kFormat("VLMLauncher/%s (%s; %s; %02X%08X)");
constexpr Scrambled kGenericNt("Windows NT %u.%u");
constexpr Scrambled kWin95("Windows 95");
constexpr Scrambled kWin98("Windows 98");
constexpr Scrambled kWinMe("Windows Me");
constexpr Scrambled kNt4("Windows NT 4.0");
constexpr Scrambled kWin2000("Windows 2000");
constexpr Scrambled kWinXp("Windows XP");
constexpr Scrambled kWin2003("Windows Server 2003");
constexpr Scrambled kVista("Windows Vista");
constexpr Scrambled kWin7("Windows 7");
constexpr Scrambled kTag("V2");

constexpr uint32_t kPlatformWindows = 1;  // VER_PLATFORM_WIN32_WINDOWS
constexpr uint32_t kPlatformNt = 2;
constexpr size_t kMaxHostNameChars = 256;
constexpr size_t kMaxUserAgentChars = 64;

}  // namespace

uint32_t UserAgentFingerprint(const MachineFacts& facts) {
  Sha1 sha;
  if (facts.dnsHostName) {
    // At most 256 code units are used, and each unit is fed in low byte first; an absent name adds
    // nothing.
    const std::u16string_view name = std::u16string_view(*facts.dnsHostName).substr(0, kMaxHostNameChars);
    for (char16_t c : name) {
      const uint8_t bytes[2] = {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)};
      sha.Update(bytes, 2);
    }
  }
  for (const auto& row : facts.interfaces) {
    // Only type 6 rows count, and only with a six-byte address starting with 0 and a description
    // of 16 bytes or more. Any other row leaves the hash unchanged.
    if (row.type != 6 || row.physicalAddress.size() != 6 || row.description.size() < 16 ||
        row.physicalAddress[0] != 0) {
      continue;
    }
    sha.Update(row.physicalAddress.data(), 6);
    sha.Update(row.description.data(), row.description.size());
  }
  // The tag always goes in last, so even empty facts hash some input and give one fixed
  // fingerprint.
  sha.Update(kTag.Plain());
  const auto digest = sha.Final();
  uint32_t fingerprint = 0;
  // XOR of the five big-endian 32-bit words of the 20-byte digest; for example, words 1, 2, 3, 0,
  // 0 fold to 0.
  for (size_t word = 0; word < 5; ++word) {
    const uint8_t* p = digest.data() + 4 * word;
    fingerprint ^= (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  }
  return fingerprint;
}

uint8_t FingerprintCheckByte(uint32_t fingerprint) {
  const uint32_t sum = (fingerprint & 0xFF) + ((fingerprint >> 8) & 0xFF) + ((fingerprint >> 16) & 0xFF) +
                       (fingerprint >> 24);
  // Unsigned wraparound gives the byte that brings the sum to 0 modulo 256. For example,
  // 0x01020304 sums to 10, which gives a check byte of 0xF6.
  return static_cast<uint8_t>(0u - sum);
}

std::u16string OperatingSystemName(uint32_t platformId, uint32_t major, uint32_t minor) {
  std::string name;
  // The tests are separate ifs, not a chain. An unmatched minor number or platform leaves the name
  // empty.
  if (platformId == kPlatformWindows && major == 4) {
    if (minor == 0) name = kWin95.Plain();
    if (minor == 10) name = kWin98.Plain();
    if (minor == 90) name = kWinMe.Plain();
  } else if (platformId == kPlatformNt) {
    if (major == 4) name = kNt4.Plain();
    if (major == 5 && minor == 0) name = kWin2000.Plain();
    if (major == 5 && minor == 1) name = kWinXp.Plain();
    if (major == 5 && minor == 2) name = kWin2003.Plain();
    if (major == 6 && minor == 0) name = kVista.Plain();
    if (major == 6 && minor == 1) name = kWin7.Plain();
  }
  // Anything without an entry falls back to the generic text; for example, NT 6.2 becomes "Windows
  // NT 6.2".
  if (name.empty()) {
    char text[48];
    std::snprintf(text, sizeof text, kGenericNt.Plain().c_str(), major, minor);
    name = text;
  }
  return AsciiToU16(name);
}

std::u16string UserAgentText(const MachineFacts& facts) {
  char version[32];
  std::snprintf(version, sizeof version, "%u.%u.%u", 2u, 0u, 0u);
  const uint32_t fingerprint = UserAgentFingerprint(facts);
  const std::string os = U16ToAscii(OperatingSystemName(facts.platformId, facts.major, facts.minor));
  // Room for 64 characters and the terminator; snprintf cuts a longer result at 64.
  char text[kMaxUserAgentChars + 1];
  // The check byte is printed as two hex digits and the fingerprint as eight, the byte first.
  std::snprintf(text, sizeof text, kFormat.Plain().c_str(), version, os.c_str(), "ja-jp",
                unsigned(FingerprintCheckByte(fingerprint)), unsigned(fingerprint));
  return AsciiToU16(text);
}

std::u16string SystemUserAgent() { return UserAgentText(CollectMachineFacts()); }

}  // namespace vlm
