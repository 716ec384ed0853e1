/*
 * Host build: hashes with the library's Sha256 and returns its hex text.
 */
#include "base/Sha256.h"
#include "net/Sha256Hex.h"

namespace vlm {

std::string LowerSha256Hex(std::string_view text) { return Sha256::HexOf(text); }

}  // namespace vlm
