#pragma once
// The User-Agent text both browser components send: the launcher's version, the operating
// system, the language and a fingerprint of this PC (host name and Ethernet adapters). The
// format and the system names are kept scrambled in the program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vlm {

// One row of the interface table (GetIfTable), as far as the fingerprint uses it.
struct InterfaceRow {
  uint32_t type = 0;  // 6: Ethernet
  std::vector<uint8_t> physicalAddress;
  std::vector<uint8_t> description;  // the description bytes, as long as the row states
};

struct MachineFacts {
  std::optional<std::u16string> dnsHostName;  // absent when the name could not be read
  std::vector<InterfaceRow> interfaces;
  uint32_t platformId = 2;  // VER_PLATFORM_WIN32_NT
  uint32_t major = 0;
  uint32_t minor = 0;
};

// SHA-1 over the host name (at most 256 UTF-16 code units, little-endian bytes), then for each
// Ethernet row with a 6-byte address starting with 0 and a description of at least 16 bytes the
// address and the description, then the version tag; the five big-endian digest words XORed.
uint32_t UserAgentFingerprint(const MachineFacts& facts);
// The two's-complement negation of the sum of the fingerprint's four bytes.
uint8_t FingerprintCheckByte(uint32_t fingerprint);
// Named entries for Windows 95/98/Me and NT 4.x to 6.1; a generic name with the numbers else.
std::u16string OperatingSystemName(uint32_t platformId, uint32_t major, uint32_t minor);
// The text (at most 64 characters), without the "User-Agent: " prefix.
std::u16string UserAgentText(const MachineFacts& facts);

// This PC's facts (Windows: GetComputerNameExW, GetIfTable, GetVersionExW).
MachineFacts CollectMachineFacts();
// UserAgentText of this PC, built anew on each call.
std::u16string SystemUserAgent();

}  // namespace vlm
