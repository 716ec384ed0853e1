#pragma once
// The lower-case SHA-256 hex of a narrow string's bytes: the CryptoAPI in the Windows build
// (empty when its provider cannot be had), our own SHA-256 on the host.
#include <string>
#include <string_view>

namespace vlm {

std::string LowerSha256Hex(std::string_view text);

}  // namespace vlm
