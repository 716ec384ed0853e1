/*
 * Checks only the fixed first 24 bytes of a PNG, the 8-byte signature and then an IHDR chunk
 * header of length 13, and reads the width and height stored right after it; no CRC or later byte
 * is looked at.
 */
#include "ui/controls/PngHeader.h"

#include <cstring>

namespace vlm::ui {

namespace {
// Joins four bytes most significant first, the byte order of PNG integers: 00 00 01 2C gives 300.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
}  // namespace

bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
  width = height = 0;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // signature, chunk length 13, "IHDR", width, height
  if (!data || size < 24) return false;
  if (std::memcmp(data, kSignature, 8) != 0) return false;
  if (BigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
  const uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
  // 2^31 - 1 is the largest dimension the PNG standard allows, so 0x80000000 and above are
  // refused.
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return false;
  width = w;
  height = h;
  return true;
}

}  // namespace vlm::ui
