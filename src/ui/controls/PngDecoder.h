#pragma once
// PNG decoding for the skin's images and the service's banner, without the system's imaging
// component: every colour type and bit depth, palettes and tRNS transparency, Adam7 interlacing.
// The compressed data is inflated chunk by chunk and unfiltered one row at a time straight into
// the output pixels, so the peak memory is the image itself plus two rows and zlib's window.
// Gamma and the other ancillary chunks are not applied.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vlm::ui {

struct PngImage {
  uint32_t width = 0, height = 0;
  // width * height * 4 bytes, top-down rows of width * 4 bytes, each pixel B, G, R, A with straight
  // (not premultiplied) alpha: the memory layout of GDI+'s PixelFormat32bppARGB.
  std::vector<uint8_t> bgra;
};

enum class PngError { None, NotPng, BadHeader, TooLarge, BadChunk, BadCrc, MissingPalette, BadData, Truncated, OutOfMemory };

// Decodes a whole PNG held in memory. maxPixels bounds width * height (the banner comes from the
// network); the memory taken is the output plus at most two rows of the image's own format.
// On any error `out` is left empty and the error returned.
//
// Samples of 16 bits give their high byte, grey of 1, 2 or 4 bits is scaled to 0..255. A palette
// index beyond the palette's entries gives opaque black. Critical chunks must have a correct
// CRC; an ancillary chunk with a wrong one is skipped. The image is complete when all its rows are
// decoded: what follows (more compressed data, further chunks, IEND) is not looked at.
PngError DecodePng(const uint8_t* data, size_t size, PngImage& out, uint64_t maxPixels = 16u * 1024 * 1024);

}  // namespace vlm::ui
