/*
 * Tests DecodePng against PNG files built in memory by a small encoder in this file. The encoder
 * path runs MakeImage to FilteredData to Compress to Chunks to Join: deterministic noise samples
 * become rows filtered with every filter type, then zlib-compressed, then split into CRC-checked
 * chunks behind the signature. ExpectedBgra converts the same samples to B, G, R, A on its own, so
 * decoded pixels are compared with an independent result for all 15 colour type and depth pairs,
 * for interlacing and for tRNS. Further cases cover the data the decoder tolerates, each malformed
 * input with its PngError (with the output left empty), and the real skin images, some checked
 * pixel by pixel against ImageMagick.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FakePorts.h"
#include "ui/controls/PngDecoder.h"
#include "ui/controls/PngHeader.h"

namespace vlm::ui {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- a small PNG writer: samples -> filtered rows (every filter type) -> zlib -> chunks ----------

struct Image {
  // Colour type and bit depth as written to IHDR; the defaults describe one 8-bit RGBA pixel.
  uint8_t colorType = 6, depth = 8;
  bool interlaced = false;
  uint32_t width = 1, height = 1;
  // Samples are unscaled, each from 0 to 2^depth - 1; for colour type 3 they are palette indices.
  std::vector<uint16_t> samples;  // width * height * channels, full values
  Bytes palette;                  // RGB triples
  // The tRNS body exactly as written: 2 bytes for a grey key, 6 for an RGB key, or one alpha byte
  // per palette entry.
  Bytes trns;                     // tRNS chunk body, if any
};

// Types 0 and 3, and any unknown value, have one channel.
unsigned ChannelsOf(uint8_t colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// Writes the value big-endian, as PNG lengths and CRCs require.
void Put32(Bytes& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// The length counts only the body. The CRC, computed with zlib's crc32 from 0, covers type and
// body, which is why it starts at c.data() + 4, past the length.
Bytes MakeChunk(const char* type, const Bytes& body) {
  Bytes c;
  Put32(c, static_cast<uint32_t>(body.size()));
  c.insert(c.end(), type, type + 4);
  c.insert(c.end(), body.begin(), body.end());
  Put32(c, static_cast<uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(body.size() + 4))));
  return c;
}

// Compression and filter method are written as 0. The interlace byte is passed through, so
// malformed tests can set it to 2.
Bytes Ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, uint8_t interlace = 0) {
  Bytes b;
  Put32(b, w);
  Put32(b, h);
  b.insert(b.end(), {depth, colorType, 0, 0, interlace});
  return b;
}

// Ties are broken in the order a, b, c. For example, a = b = c gives a, and pa == pb with pc
// larger gives a as well.
uint8_t TextbookPaeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  if (pb <= pc) return static_cast<uint8_t>(b);
  return static_cast<uint8_t>(c);
}

struct Pass {
  uint32_t x0, y0, dx, dy;
};
// Each pass gives its first column, first row, column step and row step. A plain image is handled
// as the single pass {0, 0, 1, 1}.
const Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// The uncompressed image data: each row's filter byte and filtered bytes, the filter type
// changing from row to row so every type is undone by the decoder.
Bytes FilteredData(const Image& im, int forceFilter = -1) {
  // bpp is how far back the "left" byte lies for filtering, never below 1. For example, 16-bit
  // RGBA has bits 64 and bpp 8, while 1-bit grey has bits 1 and bpp 1.
  const unsigned ch = ChannelsOf(im.colorType), bits = ch * im.depth, bpp = bits >= 8 ? bits / 8 : 1;
  const std::vector<Pass> passes =
      im.interlaced ? std::vector<Pass>(std::begin(kAdam7), std::end(kAdam7)) : std::vector<Pass>{{0, 0, 1, 1}};
  Bytes out;
  int rowCount = 0;
  for (const Pass& p : passes) {
    // A pass that starts beyond the image emits nothing, not even filter bytes, as happens with 1
    // x 1 and 3 x 2 images.
    if (im.width <= p.x0 || im.height <= p.y0) continue;
    // Rounded-up division: width 13 with pass {4, 0, 8, 8} gives (13 - 4 + 7) / 8 = 2 columns, x =
    // 4 and x = 12.
    const uint32_t pw = (im.width - p.x0 + p.dx - 1) / p.dx, ph = (im.height - p.y0 + p.dy - 1) / p.dy;
    const size_t rowBytes = (size_t{pw} * bits + 7) / 8;
    // The row above starts as zeros in every pass, because the first row of a pass has no
    // predecessor.
    Bytes prev(rowBytes, 0);
    for (uint32_t r = 0; r < ph; ++r) {
      Bytes raw(rowBytes, 0);
      const uint32_t y = p.y0 + r * p.dy;
      for (uint32_t i = 0; i < pw; ++i) {
        const uint32_t x = p.x0 + i * p.dx;
        for (unsigned c = 0; c < ch; ++c) {
          const uint16_t v = im.samples[(size_t{y} * im.width + x) * ch + c];
          if (im.depth == 16) {
            raw[(size_t{i} * ch + c) * 2] = static_cast<uint8_t>(v >> 8);
            raw[(size_t{i} * ch + c) * 2 + 1] = static_cast<uint8_t>(v);
          } else if (im.depth == 8) {
            raw[size_t{i} * ch + c] = static_cast<uint8_t>(v);
          } else {
            const size_t bit = size_t{i} * im.depth;
            // Sub-byte samples are packed from the high bit down. At depth 2, pixel 1 starts at
            // bit 2 and is shifted left by 8 - 2 - 2 = 4.
            raw[bit / 8] |= static_cast<uint8_t>(v << (8 - im.depth - bit % 8));
          }
        }
      }
      // The row counter runs across all passes, so the types cycle 0 to 4 over the whole image.
      // forceFilter uses one type for every row.
      const uint8_t filter = static_cast<uint8_t>(forceFilter >= 0 ? forceFilter : rowCount++ % 5);
      out.push_back(filter);
      for (size_t i = 0; i < rowBytes; ++i) {
        // a is the byte bpp to the left, b the byte above and c the byte above-left; positions
        // before the row start count as 0.
        const int a = i >= bpp ? raw[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
        int pred = 0;
        if (filter == 1) pred = a;
        if (filter == 2) pred = b;
        if (filter == 3) pred = (a + b) / 2;
        if (filter == 4) pred = TextbookPaeth(a, b, c);
        // The uint8_t cast wraps modulo 256, which the decoder's addition undoes.
        out.push_back(static_cast<uint8_t>(raw[i] - pred));
      }
      // The next row predicts from unfiltered bytes, so prev keeps raw and not the filtered
      // output.
      prev = raw;
    }
  }
  return out;
}

Bytes Compress(const Bytes& data) {
  // compressBound gives the worst-case size. compress2 then writes the real length into n at level
  // 9, and z is shrunk to that length.
  uLongf n = compressBound(static_cast<uLong>(data.size()));
  Bytes z(n);
  EXPECT_EQ(compress2(z.data(), &n, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
  z.resize(n);
  return z;
}

// The chunks of a whole PNG; the compressed data is split into IDAT chunks of `split` bytes.
std::vector<Bytes> Chunks(const Image& im, size_t split = 7, const Bytes* zdata = nullptr) {
  // Chunk order is IHDR, tEXt, PLTE, tRNS, the IDATs and IEND. The tests below rely on index 0
  // being IHDR, index 1 tEXt and, for palette images, index 2 PLTE.
  std::vector<Bytes> chunks = {MakeChunk("IHDR", Ihdr(im.width, im.height, im.depth, im.colorType, im.interlaced))};
  // The ancillary tEXt chunk is always present, so the decoder must skip it. Its body is a
  // keyword, a zero byte and then the text.
  chunks.push_back(MakeChunk("tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'}));
  if (!im.palette.empty()) chunks.push_back(MakeChunk("PLTE", im.palette));
  if (!im.trns.empty()) chunks.push_back(MakeChunk("tRNS", im.trns));
  // zdata lets a test supply any IDAT content, including data that is not zlib or that holds
  // altered rows.
  const Bytes z = zdata ? *zdata : Compress(FilteredData(im));
  // The last IDAT holds the remainder and may be shorter than split; empty data would produce no
  // IDAT at all.
  for (size_t i = 0; i < z.size(); i += split)
    chunks.push_back(MakeChunk("IDAT", Bytes(z.begin() + i, z.begin() + std::min(z.size(), i + split))));
  chunks.push_back(MakeChunk("IEND", {}));
  return chunks;
}

Bytes Join(const std::vector<Bytes>& chunks) {
  // The fixed 8-byte PNG signature.
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  return b;
}

// ---- test images and the pixels they must give ---------------------------------------------------

enum class Key { None, Set };

uint32_t Hash(uint32_t x, uint32_t y, uint32_t c) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 1) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

// Noise, so the filters meet every case (Paeth's ties too). At 16 bits the pixels of each group of
// four in a row share their samples except bit 0 of the low byte: pixel 4k + 1 + c differs from
// pixel 4k in channel c only, so a colour key compared on any channel's high byte alone is caught.
uint16_t Sample(uint32_t x, uint32_t y, unsigned c, uint8_t depth) {
  if (depth == 16) {
    const uint32_t h = Hash(x / 4, y, c);
    // Example: pixels 4 and 5 share h, and only pixel 5 (x % 4 == 1) sets bit 0 in channel 0. A
    // key matched on high bytes alone would therefore also hit the wrong pixel.
    return static_cast<uint16_t>((h >> 24) << 8 | (h & 0xFE) | (x % 4 == c + 1 ? 1 : 0));
  }
  // Below 16 bits the sample is the hash modulo 2^depth, for example 0 to 3 at depth 2.
  return static_cast<uint16_t>(Hash(x, y, c) % (1u << depth));
}

Image MakeImage(uint8_t colorType, uint8_t depth, bool interlaced, uint32_t w, uint32_t h, Key key) {
  Image im;
  im.colorType = colorType;
  im.depth = depth;
  im.interlaced = interlaced;
  im.width = w;
  im.height = h;
  const unsigned ch = ChannelsOf(colorType);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (unsigned c = 0; c < ch; ++c) im.samples.push_back(Sample(x, y, c, depth));
  if (colorType == 3) {
    // The palette has all 2^depth entries, so every index is valid here; the bytes of i * 7 and
    // similar wrap within uint8_t.
    const unsigned entries = 1u << depth;
    for (unsigned i = 0; i < entries; ++i)
      im.palette.insert(im.palette.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i),
                                           static_cast<uint8_t>(i * 3 + 1)});
    if (key == Key::Set)  // alpha for the first half of the entries only
      for (unsigned i = 0; i < (entries + 1) / 2; ++i) im.trns.push_back(static_cast<uint8_t>(i * 13));
  } else if (key == Key::Set && (colorType == 0 || colorType == 2)) {
    // the colour of pixel (0, 1) (or (0, 0)), so the key occurs
    for (unsigned c = 0; c < ch; ++c) {
      // 1 % h picks row 1, or row 0 when h is 1. The key is that row's first pixel, written as
      // 16-bit big-endian per channel at every depth, as tRNS requires.
      const uint16_t v = im.samples[size_t{1 % h} * w * ch + c];
      im.trns.push_back(static_cast<uint8_t>(v >> 8));
      im.trns.push_back(static_cast<uint8_t>(v));
    }
  }
  return im;
}

uint8_t To8(uint16_t v, uint8_t depth) {
  if (depth == 16) return static_cast<uint8_t>(v >> 8);
  // Scales to the full 0 to 255 range: depth 4 value 5 gives 5 * 255 / 15 = 85. At 16 bits only
  // the high byte is kept.
  return static_cast<uint8_t>(v * 255u / ((1u << depth) - 1));
}

Bytes ExpectedBgra(const Image& im) {
  const unsigned ch = ChannelsOf(im.colorType);
  Bytes out;
  for (size_t p = 0; p < size_t{im.width} * im.height; ++p) {
    const uint16_t* s = &im.samples[p * ch];
    uint8_t r = 0, g = 0, b = 0, a = 255;
    switch (im.colorType) {
      case 0:
        r = g = b = To8(s[0], im.depth);
        // The key is compared with the unscaled sample, not with the 8-bit result.
        if (im.trns.size() == 2 && s[0] == (im.trns[0] << 8 | im.trns[1])) a = 0;
        break;
      case 2:
        r = To8(s[0], im.depth);
        g = To8(s[1], im.depth);
        b = To8(s[2], im.depth);
        if (im.trns.size() == 6 && s[0] == (im.trns[0] << 8 | im.trns[1]) && s[1] == (im.trns[2] << 8 | im.trns[3]) &&
            s[2] == (im.trns[4] << 8 | im.trns[5]))
          a = 0;
        break;
      case 3:
        // An index beyond the palette leaves the pixel black.
        if (s[0] * 3u + 2 < im.palette.size()) {
          r = im.palette[s[0] * 3];
          g = im.palette[s[0] * 3 + 1];
          b = im.palette[s[0] * 3 + 2];
        }
        // Indices past the end of tRNS keep alpha 255.
        if (s[0] < im.trns.size()) a = im.trns[s[0]];
        break;
      case 4:
        r = g = b = To8(s[0], im.depth);
        a = To8(s[1], im.depth);
        break;
      default:
        r = To8(s[0], im.depth);
        g = To8(s[1], im.depth);
        b = To8(s[2], im.depth);
        a = To8(s[3], im.depth);
        break;
    }
    // Output is B, G, R, A per pixel, row-major.
    out.insert(out.end(), {b, g, r, a});
  }
  return out;
}

std::string Describe(const Image& im) {
  return "type " + std::to_string(im.colorType) + " depth " + std::to_string(im.depth) +
         (im.interlaced ? " interlaced " : " ") + std::to_string(im.width) + "x" + std::to_string(im.height) +
         (im.trns.empty() ? "" : " tRNS");
}

// ---- decoding every format ---------------------------------------------------------------------

TEST(PngDecoder, DecodesEveryColourTypeDepthAndInterlace) {
  struct Format {
    uint8_t colorType, depth;
  };
  // Every colour type and bit depth pair that PNG allows, 15 in all.
  const Format formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                            {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  // Odd sizes leave partial bytes at the row ends and Adam7 passes without pixels.
  const std::pair<uint32_t, uint32_t> sizes[] = {{13, 11}, {1, 1}, {3, 2}, {33, 5}};
  int decoded = 0;
  for (const Format& f : formats)
    for (bool interlaced : {false, true})
      for (Key key : {Key::None, Key::Set})
        for (auto [w, h] : sizes) {
          const Image im = MakeImage(f.colorType, f.depth, interlaced, w, h, key);
          // Only types 0, 2 and 3 get a tRNS chunk from MakeImage.
          if (key == Key::Set && im.trns.empty()) continue;  // no tRNS for this colour type
          SCOPED_TRACE(Describe(im));
          // Images with an odd pixel count spread their data over 7-byte IDATs; the rest put it in
          // a single IDAT.
          const Bytes png = Join(Chunks(im, (w * h) % 2 ? 7 : 100000));
          PngImage out;
          ASSERT_EQ(DecodePng(png.data(), png.size(), out), PngError::None);
          EXPECT_EQ(out.width, w);
          EXPECT_EQ(out.height, h);
          ASSERT_EQ(out.bgra, ExpectedBgra(im));
          ++decoded;
        }
  // Ensures the nested loops and skips still leave a broad set of decoded images.
  EXPECT_GT(decoded, 150);
}

TEST(PngDecoder, UndoesEachFilterTypeOnItsOwn) {
  for (uint8_t depth : {1, 8, 16})
    for (int filter = 0; filter <= 4; ++filter) {
      // 1-bit depth is valid for grey, so that case uses grey; the others use RGBA.
      const uint8_t colorType = depth == 1 ? 0 : 6;
      const Image im = MakeImage(colorType, depth, false, 9, 6, Key::None);
      SCOPED_TRACE(Describe(im) + " filter " + std::to_string(filter));
      const Bytes z = Compress(FilteredData(im, filter));
      // A split of 1 << 20 keeps the whole stream in one IDAT.
      const Bytes png = Join(Chunks(im, 1 << 20, &z));
      PngImage out;
      ASSERT_EQ(DecodePng(png.data(), png.size(), out), PngError::None);
      EXPECT_EQ(out.bgra, ExpectedBgra(im));
    }
}

TEST(PngDecoder, PaletteIndexBeyondThePaletteIsOpaqueBlack) {
  Image im = MakeImage(3, 8, false, 16, 4, Key::None);
  // Only entries 0 to 9 remain, and tRNS covers just entries 0 to 2.
  im.palette.resize(10 * 3);  // indices 10 and up have no entry
  im.trns = {0, 50, 100};
  const Bytes png = Join(Chunks(im));
  PngImage out;
  ASSERT_EQ(DecodePng(png.data(), png.size(), out), PngError::None);
  const Bytes expected = ExpectedBgra(im);
  EXPECT_EQ(out.bgra, expected);
  // The generator's samples reach past entry 9: those pixels are 0, 0, 0, 255.
  size_t black = 0;
  for (size_t p = 0; p < im.samples.size(); ++p)
    if (im.samples[p] >= 10) {
      ++black;
      EXPECT_EQ(Bytes(out.bgra.begin() + p * 4, out.bgra.begin() + p * 4 + 4), (Bytes{0, 0, 0, 255}));
    }
  // Ensures the sample noise really produced out-of-range indices.
  EXPECT_GT(black, 10u);
}

TEST(PngDecoder, AcceptsWhatFollowsACompleteImage) {
  const Image im = MakeImage(6, 8, false, 5, 4, Key::None);
  const Bytes expected = ExpectedBgra(im);
  struct Case {
    const char* what;
    Bytes png;
  };
  std::vector<Case> cases;
  {
    auto chunks = Chunks(im);
    // Removing the last chunk drops IEND; the image is already complete before it.
    chunks.pop_back();  // IEND
    cases.push_back({"no IEND", Join(chunks)});
  }
  {
    Bytes data = FilteredData(im);
    // Fifty bytes beyond the last row sit inside a valid zlib stream, and the decoder must ignore
    // them.
    data.insert(data.end(), 50, 0x33);  // more than the rows hold
    const Bytes z = Compress(data);
    cases.push_back({"extra image data", Join(Chunks(im, 7, &z))});
  }
  {
    Bytes png = Join(Chunks(im));
    png.insert(png.end(), {1, 2, 3});
    cases.push_back({"bytes after IEND", png});
  }
  {
    auto chunks = Chunks(im);
    Bytes text = chunks[1];
    // Flips the last CRC byte of a copy of the tEXt chunk, then inserts the copy right after the
    // original.
    text[text.size() - 1] ^= 1;
    chunks.insert(chunks.begin() + 2, text);
    cases.push_back({"ancillary chunk with a bad CRC", Join(chunks)});
  }
  {
    auto chunks = Chunks(im);
    // A PLTE in an RGBA image goes straight after IHDR. After that insert, the empty IDAT at index
    // 3 comes before the real ones.
    chunks.insert(chunks.begin() + 1, MakeChunk("PLTE", {1, 2, 3}));  // a suggested palette
    chunks.insert(chunks.begin() + 3, MakeChunk("IDAT", {}));
    cases.push_back({"suggested palette and an empty IDAT", Join(chunks)});
  }
  for (const Case& c : cases) {
    PngImage out;
    EXPECT_EQ(DecodePng(c.png.data(), c.png.size(), out), PngError::None) << c.what;
    EXPECT_EQ(out.bgra, expected) << c.what;
  }
}

TEST(PngDecoder, IgnoresInvalidTransparencyChunks) {
  struct Case {
    const char* what;
    uint8_t colorType;
    Bytes trns;
  };
  // Each tRNS has the wrong size for its colour type or is not allowed for it. 300 alpha values
  // exceed the 100-entry palette set below.
  const Case cases[] = {{"grey key of 4 bytes", 0, {0, 1, 0, 2}},
                        {"rgb key of 2 bytes", 2, {0, 1}},
                        {"alpha for more entries than the palette", 3, Bytes(300, 7)},
                        {"key for RGBA", 6, {0, 1, 0, 2, 0, 3}}};
  for (const Case& c : cases) {
    Image im = MakeImage(c.colorType, 8, false, 6, 3, Key::None);
    // The palette is cut to 100 entries before the expected pixels are computed, so indices of 100
    // or more are black in both results.
    if (c.colorType == 3) im.palette.resize(100 * 3);
    // The expected pixels are computed without tRNS, so the decoder must ignore the invalid chunk
    // entirely.
    const Bytes expected = ExpectedBgra(im);
    im.trns = c.trns;
    const Bytes png = Join(Chunks(im));
    PngImage out;
    EXPECT_EQ(DecodePng(png.data(), png.size(), out), PngError::None) << c.what;
    EXPECT_EQ(out.bgra, expected) << c.what;
  }
}

// ---- malformed input ---------------------------------------------------------------------------

TEST(PngDecoder, RefusesMalformedInputWithItsError) {
  const Image rgba = MakeImage(6, 8, false, 13, 7, Key::None);
  const Image palette = MakeImage(3, 4, false, 13, 7, Key::None);
  // Splitting at 40 bytes gives several IDATs, so cuts and flips can land in a later one.
  const Bytes good = Join(Chunks(rgba, 40));
  const auto chunks = Chunks(rgba, 40);
  // The first IDAT starts after the signature, the 25-byte IHDR chunk and the tEXt chunk.
  const size_t idatStart = 8 + chunks[0].size() + chunks[1].size();

  struct Case {
    std::string what;
    Bytes png;
    PngError expected;
    // The default pixel limit passed to DecodePng; single cases override it.
    uint64_t maxPixels = 16u * 1024 * 1024;
  };
  std::vector<Case> cases;
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
  auto with = [&](std::vector<Bytes> cs, size_t index, Bytes chunk) {
    cs[index] = std::move(chunk);
    return Join(cs);
  };
  // Toggling 0x40 changes a byte without re-computing any CRC.
  auto flip = [](Bytes b, size_t at) {
    b[at] ^= 0x40;
    return b;
  };

  cases.push_back({"empty", {}, PngError::NotPng});
  cases.push_back({"cut in the signature", cut(5), PngError::NotPng});
  cases.push_back({"not a PNG", flip(good, 1), PngError::NotPng});
  // cut(8) keeps exactly the signature, and cut(33) keeps the signature and the whole 25-byte IHDR
  // chunk.
  cases.push_back({"signature only", cut(8), PngError::Truncated});
  cases.push_back({"cut in IHDR", cut(20), PngError::Truncated});
  cases.push_back({"cut after IHDR", cut(33), PngError::Truncated});
  cases.push_back({"cut in the first IDAT", cut(idatStart + 20), PngError::Truncated});
  cases.push_back({"cut in a later IDAT", cut(good.size() - 40), PngError::Truncated});
  // IEND takes 12 bytes, so removing 14 cuts off the last two bytes of the final IDAT's CRC.
  cases.push_back({"cut before the last IDAT's CRC", cut(good.size() - 14), PngError::Truncated});
  {
    Bytes data = FilteredData(rgba);
    // Half the rows form a complete, valid zlib stream that still ends before the image does.
    data.resize(data.size() / 2);
    const Bytes z = Compress(data);
    cases.push_back({"image data ends early", Join(Chunks(rgba, 40, &z)), PngError::Truncated});
  }
  {
    auto cs = chunks;
    // Keeps IHDR, tEXt and IEND with no IDAT between them.
    cs.erase(cs.begin() + 2, cs.end() - 1);
    cases.push_back({"IEND without IDAT", Join(cs), PngError::Truncated});
  }
  // 8 signature bytes, 8 for length and type, 13 for the body: the first byte of IHDR's CRC.
  cases.push_back({"bad CRC in IHDR", flip(good, 8 + 8 + 13), PngError::BadCrc});
  cases.push_back({"bad CRC in IDAT", flip(good, idatStart + 10), PngError::BadCrc});
  {
    auto cs = chunks;
    // The IEND CRC is damaged and the IDATs are also removed; the bad CRC must be reported, not
    // the missing data.
    cs.back().back() ^= 1;
    cs.erase(cs.begin() + 2, cs.end() - 1);
    cases.push_back({"bad CRC in IEND", Join(cs), PngError::BadCrc});
  }
  {
    Bytes data = FilteredData(rgba);
    // Each row is 1 filter byte plus 13 * 4 pixel bytes, so row index 3 starts at 53 * 3 = 159.
    data[(13 * 4 + 1) * 3] = 5;  // the fourth row's filter byte
    const Bytes z = Compress(data);
    cases.push_back({"filter type 5", Join(Chunks(rgba, 40, &z)), PngError::BadData});
  }
  {
    Bytes z = Compress(FilteredData(rgba));
    // Bytes 0 and 1, the zlib header, are left intact; every third byte after them is changed.
    for (size_t i = 2; i < z.size(); i += 3) z[i] ^= 0x5A;
    cases.push_back({"corrupt deflate data", Join(Chunks(rgba, 40, &z)), PngError::BadData});
  }
  {
    Bytes raw = FilteredData(rgba);
    // The filtered rows go into IDAT as they are, without the zlib header or compression.
    cases.push_back({"stored bytes without the zlib header", Join(Chunks(rgba, 40, &raw)), PngError::BadData});
  }
  {
    auto cs = Chunks(palette);
    // Index 2 of a palette image's chunks is PLTE.
    cs.erase(cs.begin() + 2);  // PLTE
    cases.push_back({"palette image without PLTE", Join(cs), PngError::MissingPalette});
  }
  // A PLTE of 0 bytes, of 4 bytes (not a multiple of 3) or of 771 bytes (257 entries) is refused.
  for (size_t len : {0u, 4u, 771u}) {
    auto cs = Chunks(palette);
    cases.push_back({"PLTE of " + std::to_string(len) + " bytes", with(cs, 2, MakeChunk("PLTE", Bytes(len, 9))),
                     PngError::BadChunk});
  }
  {
    auto cs = Chunks(palette);
    cs.insert(cs.begin() + 2, cs[2]);
    cases.push_back({"two PLTE chunks", Join(cs), PngError::BadChunk});
  }
  // 13 * 7 = 91 pixels against a limit of 90; the same file passes at exactly 91 at the end of
  // this test.
  cases.push_back({"too large for maxPixels", good, PngError::TooLarge, 13 * 7 - 1});
  // With no pixel limit, a single row of 0x7FFFFFFF pixels at 8 bytes each is still refused as
  // TooLarge.
  cases.push_back({"row longer than zlib counts, without a pixel bound",
                   with(chunks, 0, MakeChunk("IHDR", Ihdr(0x7FFFFFFFu, 1, 16, 6))), PngError::TooLarge, ~uint64_t{0}});
  struct HeaderCase {
    const char* what;
    Bytes ihdr;
  };
  // Each header breaks one rule: a zero size, a width of 2^31, a depth not allowed for its colour
  // type, an unknown colour type or an unknown interlace method.
  const HeaderCase headers[] = {{"zero width", Ihdr(0, 7, 8, 6)},
                                {"zero height", Ihdr(13, 0, 8, 6)},
                                {"width 2^31", Ihdr(0x80000000u, 1, 8, 6)},
                                {"RGB of 4 bits", Ihdr(13, 7, 4, 2)},
                                {"palette of 16 bits", Ihdr(13, 7, 16, 3)},
                                {"grey of 3 bits", Ihdr(13, 7, 3, 0)},
                                {"colour type 5", Ihdr(13, 7, 8, 5)},
                                {"interlace method 2", Ihdr(13, 7, 8, 6, 2)}};
  for (const HeaderCase& h : headers) cases.push_back({h.what, with(chunks, 0, MakeChunk("IHDR", h.ihdr)), PngError::BadHeader});
  {
    Bytes ihdr = Ihdr(13, 7, 8, 6);
    // Body bytes 10 and 11 are the compression and filter methods, which must both be 0.
    ihdr[10] = 1;
    cases.push_back({"compression method 1", with(chunks, 0, MakeChunk("IHDR", ihdr)), PngError::BadHeader});
    ihdr[10] = 0;
    ihdr[11] = 1;
    cases.push_back({"filter method 1", with(chunks, 0, MakeChunk("IHDR", ihdr)), PngError::BadHeader});
    Bytes longer = Ihdr(13, 7, 8, 6);
    longer.push_back(0);
    cases.push_back({"IHDR of 14 bytes", with(chunks, 0, MakeChunk("IHDR", longer)), PngError::BadHeader});
  }
  {
    auto cs = chunks;
    // Swapping the first two chunks puts tEXt ahead of IHDR.
    std::swap(cs[0], cs[1]);
    cases.push_back({"IHDR not first", Join(cs), PngError::BadHeader});
  }
  {
    auto cs = chunks;
    cs.insert(cs.begin() + 2, cs[0]);
    cases.push_back({"second IHDR", Join(cs), PngError::BadChunk});
    // An upper-case first letter marks a chunk as critical, so an unknown one cannot be skipped.
    cs[2] = MakeChunk("ABCD", {1});
    cases.push_back({"unknown critical chunk", Join(cs), PngError::BadChunk});
    cs[2] = MakeChunk("a1cd", {1});
    cases.push_back({"chunk type with a digit", Join(cs), PngError::BadChunk});
    // Only the 8-byte chunk header, with length 0x80000000: above the largest length a chunk may
    // declare.
    cs[2] = {0x80, 0, 0, 0, 't', 'E', 'X', 't'};
    cases.push_back({"chunk length above 2^31-1", Join(cs), PngError::BadChunk});
    // A 1 MiB length with nothing after it; resize(3) drops the rest of the file.
    cs[2] = {0x00, 0x10, 0, 0, 't', 'E', 'X', 't'};
    cs.resize(3);
    cases.push_back({"chunk longer than the rest", Join(cs), PngError::Truncated});
  }

  for (const Case& c : cases) {
    PngImage out;
    // The output is filled with stale values first, so each failure must reset width and height
    // and release the buffer down to capacity 0.
    out.width = out.height = 3;
    out.bgra.assign(36, 1);
    EXPECT_EQ(DecodePng(c.png.data(), c.png.size(), out, c.maxPixels), c.expected) << c.what;
    EXPECT_EQ(out.width, 0u) << c.what;
    EXPECT_EQ(out.height, 0u) << c.what;
    EXPECT_TRUE(out.bgra.empty()) << c.what;
    EXPECT_EQ(out.bgra.capacity(), 0u) << c.what;
  }
  PngImage out;
  // A null pointer with a nonzero size is refused as not a PNG.
  EXPECT_EQ(DecodePng(nullptr, 100, out), PngError::NotPng);
  EXPECT_EQ(DecodePng(good.data(), good.size(), out, 13 * 7), PngError::None);  // exactly maxPixels
}

// ---- the launcher's own skin ---------------------------------------------------------------------

Bytes ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  // Reads the whole file; a file that cannot be opened yields no bytes.
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// ImageMagick's reading of the same file, as B, G, R, A.
bool ReferenceBgra(const std::filesystem::path& p, Bytes& bgra) {
  // convert writes raw 8-bit RGBA to stdout with stderr discarded. The path is wrapped in single
  // quotes for the POSIX shell that popen starts.
  const std::string cmd = "convert '" + p.string() + "' -depth 8 rgba:- 2>/dev/null";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (!f) return false;
  Bytes rgba;
  uint8_t buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) rgba.insert(rgba.end(), buf, buf + n);
  // A nonzero exit status, for example when convert is missing or fails, counts as no reference.
  if (::pclose(f) != 0) return false;
  bgra = rgba;
  // Swaps R and B in each pixel to match the decoder's order.
  for (size_t i = 0; i + 3 < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return true;
}

TEST(PngDecoder, DecodesTheSkinImages) {
  const std::filesystem::path dir = std::filesystem::path(test::BinaryDir()) / "resources" / "vlm_art";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".png") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  // Guards against an empty or wrong folder quietly passing the loop below.
  ASSERT_GT(files.size(), 20u);
  for (const auto& p : files) {
    const Bytes png = ReadFile(p);
    uint32_t w = 0, h = 0;
    // The header-only size reader must agree with the full decoder.
    ASSERT_TRUE(ReadPngSize(png.data(), png.size(), w, h)) << p;
    PngImage out;
    ASSERT_EQ(DecodePng(png.data(), png.size(), out), PngError::None) << p;
    EXPECT_EQ(out.width, w) << p;
    EXPECT_EQ(out.height, h) << p;
    EXPECT_EQ(out.bgra.size(), size_t{w} * h * 4) << p;
  }
  // Every pixel of a few of them against ImageMagick: a wide gradient panel, a translucent
  // overlay, a button with text.
  for (const char* name : {"167.png", "235.png", "216.png", "232.png"}) {
    const auto p = dir / name;
    // Files not present in this build are skipped.
    if (!std::filesystem::exists(p)) continue;
    Bytes reference;
    ASSERT_TRUE(ReferenceBgra(p, reference)) << p;
    const Bytes png = ReadFile(p);
    PngImage out;
    ASSERT_EQ(DecodePng(png.data(), png.size(), out), PngError::None) << p;
    EXPECT_TRUE(out.bgra == reference) << p;
  }
}

}  // namespace
}  // namespace vlm::ui
