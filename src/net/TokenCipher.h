#pragma once
// The token cipher that protects the easy-play code posted back to the login page: Blowfish-CBC
// over a buffer with a 16-bit checksum, keyed from the SHA-256 hex of two key sources.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

using Sha256HexFunction = std::string (*)(std::string_view);

// The 24-character key: the deployment's pattern with the first three characters of each hex
// digest put in its two "%s" points. Empty when a digest has fewer than 3 characters.
std::string TokenCipherKey(std::string_view hex1, std::string_view hex2);

// The plain buffer before enciphering: 2 checksum bytes (big-endian 16-bit sum of everything
// before the final block), the text, a zero byte, 'a' up to a multiple of 8, then eight 0x08.
std::vector<uint8_t> TokenCipherBuffer(std::string_view plain);

// Enciphers plain; on success result holds the lower-case hex of the enciphered buffer. False
// (result unchanged) when a key digest is missing.
bool EncipherToken(std::string_view plain, std::string_view keySource1, std::string_view keySource2,
                   std::string& result, Sha256HexFunction sha256Hex = nullptr);

}  // namespace vlm
