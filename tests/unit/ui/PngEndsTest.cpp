// The PNG decoder at the exact ends of its chunks and tables: the last palette entry, a
// transparency table exactly as long as the palette, and a file cut at each of its bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ui/controls/PngDecoder.h"

namespace vlm::ui {
namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

Bytes Chunk(const char* type, const Bytes& body) {
  Bytes c;
  Put32(c, static_cast<uint32_t>(body.size()));
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), body.begin(), body.end());
  Put32(c, static_cast<uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(body.size() + 4))));
  return c;
}

// A palette image, 8 bits per index, one row of the given indices (filter 0).
Bytes PalettePng(const Bytes& indices, size_t paletteEntries, size_t trnsEntries) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  Put32(ihdr, static_cast<uint32_t>(indices.size()));
  Put32(ihdr, 1);
  ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
  Bytes palette;
  for (size_t i = 0; i < paletteEntries; ++i) palette.insert(palette.end(), {uint8_t(i), uint8_t(i ^ 0x55), 7});
  Bytes trns(trnsEntries, 0x80);
  Bytes raw = {0};
  raw.insert(raw.end(), indices.begin(), indices.end());
  Bytes z(compressBound(static_cast<uLong>(raw.size())));
  uLongf zSize = static_cast<uLongf>(z.size());
  compress(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(zSize);
  for (const Bytes& c : {Chunk("IHDR", ihdr), Chunk("PLTE", palette), Chunk("tRNS", trns), Chunk("IDAT", z),
                         Chunk("IEND", {})})
    if (c.size() > 12 || std::string(c.begin() + 4, c.begin() + 8) != "tRNS") png.insert(png.end(), c.begin(), c.end());
  return png;
}

// B, G, R, A of the only row's pixel x.
Bytes Pixel(const PngImage& im, size_t x) { return Bytes(im.bgra.begin() + x * 4, im.bgra.begin() + x * 4 + 4); }

TEST(PngEnds, LastPaletteEntryAndTransparencyAsLongAsThePalette) {
  struct Case {
    const char* what;
    size_t palette, trns;
    PngError error;
    Bytes pixel255;  // B, G, R, A of index 255
    uint8_t alpha0;
  };
  const Case cases[] = {
      {"256 entries: index 255 is the last one", 256, 0, PngError::None, {7, 255 ^ 0x55, 255, 255}, 255},
      {"255 entries: index 255 is past the palette", 255, 0, PngError::None, {0, 0, 0, 255}, 255},
      {"transparency for every entry", 256, 256, PngError::None, {7, 255 ^ 0x55, 255, 0x80}, 0x80},
      {"transparency one entry longer than the palette is ignored", 255, 256, PngError::None, {0, 0, 0, 255}, 255},
      {"257 entries", 257, 0, PngError::BadChunk, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes png = PalettePng({0, 254, 255}, c.palette, c.trns);
    PngImage out;
    ASSERT_EQ(DecodePng(png.data(), png.size(), out), c.error);
    if (c.error != PngError::None) continue;
    EXPECT_EQ(Pixel(out, 2), c.pixel255);
    EXPECT_EQ(Pixel(out, 0)[3], c.alpha0);
  }
}

TEST(PngEnds, EveryCutBeforeTheLastImageByteFailsAndNothingIsReadPastTheCut) {
  const Bytes png = PalettePng({1, 2, 3, 4, 5, 6, 7, 8}, 16, 16);
  const size_t imageEnd = png.size() - 12;  // the end of the IDAT chunk's CRC; IEND follows
  PngImage whole;
  ASSERT_EQ(DecodePng(png.data(), png.size(), whole), PngError::None);
  for (size_t n = 0; n <= png.size(); ++n) {
    Bytes part(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(n));  // exactly n bytes on the heap
    PngImage out;
    const PngError e = DecodePng(part.empty() ? nullptr : part.data(), part.size(), out);
    if (n >= imageEnd) {
      EXPECT_EQ(e, PngError::None) << n;
      EXPECT_EQ(out.bgra, whole.bgra) << n;
    } else {
      EXPECT_NE(e, PngError::None) << n;
      EXPECT_TRUE(out.bgra.empty()) << n;
    }
  }
}

TEST(PngEnds, ChunkLengthEqualToTheRestIsWholeAndOneMoreIsCut) {
  Bytes png = PalettePng({1, 2}, 4, 0);
  png.resize(png.size() - 12);  // without IEND: the IDAT chunk ends the file
  // The IDAT length field sits 8 + 25 + 24 bytes in (signature, IHDR, PLTE of 4 entries).
  const size_t idat = 8 + 25 + 12 + 12;
  PngImage out;
  ASSERT_EQ(DecodePng(png.data(), png.size(), out), PngError::None);
  const uint32_t length = (uint32_t{png[idat]} << 24) | (png[idat + 1] << 16) | (png[idat + 2] << 8) | png[idat + 3];
  ASSERT_EQ(idat + 12 + length, png.size());
  png[idat + 3] = static_cast<uint8_t>(png[idat + 3] + 1);
  EXPECT_EQ(DecodePng(png.data(), png.size(), out), PngError::Truncated);
}

}  // namespace
}  // namespace vlm::ui
