// The PNG decoder (skin images, and the banner from the network): any bytes give an error with an
// empty image, or an image of the declared size within the pixel bound.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ui/controls/PngDecoder.h"
#include "ui/controls/PngHeader.h"

namespace {

void Check(const uint8_t* data, size_t size) {
  // A smaller bound than the launcher's keeps each run quick; the paths are the same.
  constexpr uint64_t kMaxPixels = 1u << 18;
  vlm::ui::PngImage image;
  const vlm::ui::PngError e = vlm::ui::DecodePng(data, size, image, kMaxPixels);
  if (e != vlm::ui::PngError::None) {
    if (image.width != 0 || image.height != 0 || !image.bgra.empty()) std::abort();
    return;
  }
  uint32_t w = 0, h = 0;
  if (!vlm::ui::ReadPngSize(data, size, w, h) || w != image.width || h != image.height) std::abort();
  if (uint64_t{w} * h > kMaxPixels || image.bgra.size() != size_t{w} * h * 4) std::abort();
  volatile uint8_t sink = 0;
  for (size_t i = 0; i < image.bgra.size(); i += 4093) sink = sink + image.bgra[i];
}

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  // Mutations rarely keep a chunk's CRC right; a copy with every CRC put right reaches the chunks'
  // contents and the image data.
  if (size < 8) return 0;
  std::vector<uint8_t> fixed(data, data + size);
  for (size_t pos = 8; size - pos >= 12;) {
    const uint32_t length = Be32(&fixed[pos]);
    if (length > size - pos - 12) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &fixed[pos + 4], length + 4));
    for (int i = 0; i < 4; ++i) fixed[pos + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    pos += size_t{length} + 12;
  }
  Check(fixed.data(), fixed.size());
  return 0;
}
