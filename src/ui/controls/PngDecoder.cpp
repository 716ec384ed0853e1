#include "ui/controls/PngDecoder.h"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace vlm::ui {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;

// Adam7: the first column and row of each pass and its steps. Pass 7 ("pass" 0 of a plain image
// uses the same walk with steps of 1).
constexpr uint8_t kPassX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr uint8_t kPassY[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr uint8_t kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr uint8_t kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

bool Is(const uint8_t* type, const char (&name)[5]) { return std::memcmp(type, name, 4) == 0; }

unsigned Channels(uint8_t colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

bool ValidDepth(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// ---- unfiltering ---------------------------------------------------------------------------

// The Paeth predictor: of a (left), b (up) and c (upper left), the one nearest p = a + b - c, ties
// going to a, then b. Worked out by cases, it needs no distances: with lo <= hi the smaller and
// larger of a and b and t = 3c - (a + b), the predictor is lo when hi <= t (c at or above the
// three-quarter point from lo to hi, or beyond hi), hi when t <= lo (the mirror case), else c.
// A tie between a and b of different values puts p on c, so their order never matters.
inline uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int t = 3 * c - a - b;
  const uint8_t lo = a < b ? a : b, hi = a < b ? b : a;
  const uint8_t notLo = t <= lo ? hi : c;
  return hi <= t ? lo : notLo;
}

// Undoes filter `type` (1..4) on `n` bytes of `row` given the unfiltered row above (zeros for the
// first row of a pass); Bpp is the filter's byte distance, at least 1.
template <size_t Bpp>
void Unfilter(uint8_t type, uint8_t* row, const uint8_t* prev, size_t n) {
  const size_t head = n < Bpp ? n : Bpp;
  switch (type) {
    case 1: {
      uint8_t a[Bpp] = {};  // the pixel to the left, kept out of memory so the compiler need not reload it
      for (size_t k = 0; k < head; ++k) a[k] = row[k];
      for (size_t i = Bpp; i + Bpp <= n; i += Bpp)
        for (size_t k = 0; k < Bpp; ++k) a[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + a[k]);
      break;
    }
    case 2:
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + prev[i]);
      break;
    case 3: {
      uint8_t a[Bpp] = {};
      for (size_t k = 0; k < head; ++k) a[k] = row[k] = static_cast<uint8_t>(row[k] + (prev[k] >> 1));
      for (size_t i = Bpp; i + Bpp <= n; i += Bpp)
        for (size_t k = 0; k < Bpp; ++k)
          a[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + ((unsigned{a[k]} + prev[i + k]) >> 1));
      break;
    }
    case 4: {
      // Pixel by pixel with the left (a) and upper-left (c) pixels in registers; the channels of
      // one pixel are independent of each other, so they overlap.
      uint8_t a[Bpp] = {}, c[Bpp] = {};
      for (size_t k = 0; k < head; ++k) {
        a[k] = row[k] = static_cast<uint8_t>(row[k] + prev[k]);
        c[k] = prev[k];
      }
      for (size_t i = Bpp; i + Bpp <= n; i += Bpp)
        for (size_t k = 0; k < Bpp; ++k) {
          const uint8_t b = prev[i + k];
          a[k] = row[i + k] = static_cast<uint8_t>(row[i + k] + Paeth(a[k], b, c[k]));
          c[k] = b;
        }
      break;
    }
    default:
      break;
  }
}

void UnfilterRow(size_t bpp, uint8_t type, uint8_t* row, const uint8_t* prev, size_t n) {
  switch (bpp) {
    case 1: return Unfilter<1>(type, row, prev, n);
    case 2: return Unfilter<2>(type, row, prev, n);
    case 3: return Unfilter<3>(type, row, prev, n);
    case 4: return Unfilter<4>(type, row, prev, n);
    case 6: return Unfilter<6>(type, row, prev, n);
    default: return Unfilter<8>(type, row, prev, n);
  }
}

// ---- conversion to B, G, R, A ----------------------------------------------------------------

struct Transparency {
  bool hasKey = false;
  uint16_t grey = 0, red = 0, green = 0, blue = 0;  // the colour key, full sample values
};

inline void Put(uint8_t* d, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  d[0] = b;
  d[1] = g;
  d[2] = r;
  d[3] = a;
}

// Writes `n` pixels of an unfiltered row to dst, dst + step, ...
void ConvertRow(uint8_t colorType, uint8_t depth, const uint8_t* s, uint32_t n, uint8_t* d, size_t step,
                const Transparency& t, const uint8_t (*palette)[4]) {
  switch (colorType) {
    case 6:
      if (depth == 8) {
        if (step == 4 && std::endian::native == std::endian::little) {
          // R and B trade places: bytes 0 and 2 of each little-endian word
          for (uint32_t i = 0; i < n; ++i, s += 4, d += 4) {
            uint32_t v;
            std::memcpy(&v, s, 4);
            v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
            std::memcpy(d, &v, 4);
          }
        } else {
          for (uint32_t i = 0; i < n; ++i, s += 4, d += step) Put(d, s[2], s[1], s[0], s[3]);
        }
      } else {
        for (uint32_t i = 0; i < n; ++i, s += 8, d += step) Put(d, s[4], s[2], s[0], s[6]);
      }
      return;
    case 2:
      if (depth == 8) {
        if (!t.hasKey) {
          for (uint32_t i = 0; i < n; ++i, s += 3, d += step) Put(d, s[2], s[1], s[0], 255);
        } else {
          for (uint32_t i = 0; i < n; ++i, s += 3, d += step) {
            const bool key = s[0] == t.red && s[1] == t.green && s[2] == t.blue;
            Put(d, s[2], s[1], s[0], key ? 0 : 255);
          }
        }
      } else {
        for (uint32_t i = 0; i < n; ++i, s += 6, d += step) {
          const bool key = t.hasKey && Be16(s) == t.red && Be16(s + 2) == t.green && Be16(s + 4) == t.blue;
          Put(d, s[4], s[2], s[0], key ? 0 : 255);
        }
      }
      return;
    case 4:
      if (depth == 8) {
        for (uint32_t i = 0; i < n; ++i, s += 2, d += step) Put(d, s[0], s[0], s[0], s[1]);
      } else {
        for (uint32_t i = 0; i < n; ++i, s += 4, d += step) Put(d, s[0], s[0], s[0], s[2]);
      }
      return;
    case 3:
      if (depth == 8) {
        for (uint32_t i = 0; i < n; ++i, d += step) std::memcpy(d, palette[s[i]], 4);
      } else {
        const unsigned mask = (1u << depth) - 1;
        for (uint32_t i = 0; i < n; ++i, d += step) {
          const size_t bit = size_t{i} * depth;
          const unsigned index = (s[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
          std::memcpy(d, palette[index], 4);
        }
      }
      return;
    default:  // grey
      if (depth == 8) {
        for (uint32_t i = 0; i < n; ++i, d += step) {
          const uint8_t v = s[i];
          Put(d, v, v, v, t.hasKey && v == t.grey ? 0 : 255);
        }
      } else if (depth == 16) {
        for (uint32_t i = 0; i < n; ++i, s += 2, d += step) {
          const uint8_t v = s[0];
          Put(d, v, v, v, t.hasKey && Be16(s) == t.grey ? 0 : 255);
        }
      } else {
        const unsigned mask = (1u << depth) - 1;
        for (uint32_t i = 0; i < n; ++i, d += step) {
          const size_t bit = size_t{i} * depth;
          const unsigned raw = (s[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
          const uint8_t v = static_cast<uint8_t>(raw * 255u / mask);
          Put(d, v, v, v, t.hasKey && raw == t.grey ? 0 : 255);
        }
      }
      return;
  }
}

// ---- the decoder -------------------------------------------------------------------------------

class Decoder {
 public:
  Decoder(PngImage& out, uint32_t w, uint32_t h, uint8_t depth, uint8_t colorType, bool interlaced)
      : out_(out), width_(w), height_(h), depth_(depth), colorType_(colorType), interlaced_(interlaced) {
    const unsigned bits = Channels(colorType) * depth;
    bitsPerPixel_ = bits;
    bpp_ = bits >= 8 ? bits / 8 : 1;
  }
  ~Decoder() {
    if (zlibOpen_) inflateEnd(&zs_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  Transparency transparency;
  uint8_t palette[256][4] = {};

  bool Started() const { return started_; }
  bool Done() const { return done_; }

  // Allocates the output and the rows, opens the zlib stream and finds the first pass.
  PngError Start() {
    const uint64_t rowBytes = RowBytes(width_);
    const uint64_t pixels = uint64_t{width_} * height_;
    // zlib counts a row's output in a uInt
    if (pixels > std::numeric_limits<size_t>::max() / 4 || rowBytes + 1 > std::numeric_limits<size_t>::max() / 2 ||
        rowBytes + 1 > std::numeric_limits<uInt>::max())
      return PngError::TooLarge;
    try {
      out_.bgra.resize(static_cast<size_t>(pixels) * 4);
      rows_.resize(2 * static_cast<size_t>(rowBytes + 1));
    } catch (const std::bad_alloc&) {
      return PngError::OutOfMemory;
    } catch (const std::length_error&) {
      return PngError::OutOfMemory;
    }
    cur_ = rows_.data();
    prev_ = rows_.data() + rowBytes + 1;
    std::memset(&zs_, 0, sizeof zs_);
    const int r = inflateInit(&zs_);
    if (r != Z_OK) return r == Z_MEM_ERROR ? PngError::OutOfMemory : PngError::BadData;
    zlibOpen_ = true;
    // The chunks' CRCs guard the data, and decoding stops at the last row, before the stream's
    // Adler-32 would be compared: computing it would only cost time.
    inflateValidate(&zs_, 0);
    started_ = true;
    pass_ = interlaced_ ? 0 : 6;
    BeginPass();
    return PngError::None;
  }

  // Inflates one IDAT chunk's bytes, finishing every row they complete.
  PngError Feed(const uint8_t* data, uint32_t size) {
    if (done_ || ended_) return PngError::None;
    zs_.next_in = const_cast<Bytef*>(data);
    zs_.avail_in = size;
    for (;;) {
      zs_.next_out = cur_ + filled_;
      zs_.avail_out = static_cast<uInt>(rowLength_ - filled_);
      const int r = inflate(&zs_, Z_NO_FLUSH);
      filled_ = rowLength_ - zs_.avail_out;
      if (filled_ == rowLength_) {
        if (cur_[0] > 4) return PngError::BadData;
        FinishRow();
        if (done_) return PngError::None;
      }
      switch (r) {
        case Z_OK:
          if (zs_.avail_in == 0 && zs_.avail_out != 0) return PngError::None;
          break;
        case Z_BUF_ERROR:  // no progress: the input is used up
          if (zs_.avail_in == 0) return PngError::None;
          return PngError::BadData;
        case Z_STREAM_END:
          ended_ = true;
          return PngError::Truncated;  // the data ended before the last row
        case Z_MEM_ERROR: return PngError::OutOfMemory;
        default: return PngError::BadData;
      }
    }
  }

 private:
  uint64_t RowBytes(uint32_t pixels) const { return (uint64_t{pixels} * bitsPerPixel_ + 7) / 8; }

  // Moves to the first pass from pass_ on that has pixels; done_ when none is left.
  void BeginPass() {
    for (; pass_ < 7; ++pass_) {
      passWidth_ = width_ > kPassX[pass_] ? (width_ - kPassX[pass_] + kPassDx[pass_] - 1) / kPassDx[pass_] : 0;
      passHeight_ = height_ > kPassY[pass_] ? (height_ - kPassY[pass_] + kPassDy[pass_] - 1) / kPassDy[pass_] : 0;
      if (pass_ == 6 && !interlaced_) {
        passWidth_ = width_;
        passHeight_ = height_;
      }
      if (passWidth_ == 0 || passHeight_ == 0) continue;
      rowLength_ = static_cast<size_t>(RowBytes(passWidth_)) + 1;
      row_ = 0;
      filled_ = 0;
      std::memset(prev_, 0, rowLength_);
      return;
    }
    done_ = true;
  }

  void FinishRow() {
    const size_t n = rowLength_ - 1;
    UnfilterRow(bpp_, cur_[0], cur_ + 1, prev_ + 1, n);
    uint32_t x0 = 0, y = row_;
    size_t step = 4;
    if (interlaced_) {
      x0 = kPassX[pass_];
      y = kPassY[pass_] + row_ * uint32_t{kPassDy[pass_]};
      step = size_t{4} * kPassDx[pass_];
    }
    uint8_t* dst = out_.bgra.data() + (size_t{y} * width_ + x0) * 4;
    ConvertRow(colorType_, depth_, cur_ + 1, passWidth_, dst, step, transparency, palette);
    std::swap(cur_, prev_);
    filled_ = 0;
    if (++row_ == passHeight_) {
      ++pass_;
      BeginPass();
    }
  }

  PngImage& out_;
  const uint32_t width_, height_;
  const uint8_t depth_, colorType_;
  const bool interlaced_;
  unsigned bitsPerPixel_ = 0;
  size_t bpp_ = 1;

  z_stream zs_{};
  bool zlibOpen_ = false, started_ = false, ended_ = false, done_ = false;
  std::vector<uint8_t> rows_;
  uint8_t* cur_ = nullptr;   // the row being inflated: filter byte, then the filtered bytes
  uint8_t* prev_ = nullptr;  // the row above, unfiltered (filter byte slot unused)
  unsigned pass_ = 0;
  uint32_t passWidth_ = 0, passHeight_ = 0, row_ = 0;
  size_t rowLength_ = 0, filled_ = 0;
};

struct Chunk {
  uint32_t length = 0;
  const uint8_t* type = nullptr;
  const uint8_t* body = nullptr;
  bool crcOk = false;
};

// Reads the chunk at `pos` and moves past it.
PngError ReadChunk(const uint8_t* data, size_t size, size_t& pos, Chunk& c) {
  if (size - pos < 12) return PngError::Truncated;
  c.length = Be32(data + pos);
  if (c.length > kMaxChunkLength) return PngError::BadChunk;
  if (c.length > size - pos - 12) return PngError::Truncated;
  c.type = data + pos + 4;
  for (int i = 0; i < 4; ++i) {
    const uint8_t ch = static_cast<uint8_t>(c.type[i] | 0x20);
    if (ch < 'a' || ch > 'z') return PngError::BadChunk;
  }
  c.body = c.type + 4;
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), c.type, c.length + 4));
  c.crcOk = crc == Be32(c.body + c.length);
  pos += size_t{c.length} + 12;
  return PngError::None;
}

bool Critical(const Chunk& c) { return (c.type[0] & 0x20) == 0; }

PngError Decode(const uint8_t* data, size_t size, PngImage& out, uint64_t maxPixels) {
  if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) return PngError::NotPng;
  size_t pos = 8;
  Chunk c;
  if (PngError e = ReadChunk(data, size, pos, c); e != PngError::None) return e;
  if (!Is(c.type, "IHDR") || c.length != 13) return PngError::BadHeader;
  if (!c.crcOk) return PngError::BadCrc;
  const uint32_t width = Be32(c.body), height = Be32(c.body + 4);
  const uint8_t depth = c.body[8], colorType = c.body[9];
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return PngError::BadHeader;
  if (!ValidDepth(colorType, depth) || c.body[10] != 0 || c.body[11] != 0 || c.body[12] > 1)
    return PngError::BadHeader;
  if (uint64_t{width} * height > maxPixels) return PngError::TooLarge;
  out.width = width;
  out.height = height;

  Decoder dec(out, width, height, depth, colorType, c.body[12] == 1);
  unsigned paletteSize = 0;
  for (uint8_t(&entry)[4] : dec.palette) entry[3] = 255;  // black, opaque
  for (;;) {
    if (PngError e = ReadChunk(data, size, pos, c); e != PngError::None) return e;
    if (Critical(c) && !c.crcOk) return PngError::BadCrc;
    if (Is(c.type, "IDAT")) {
      if (!dec.Started()) {
        if (colorType == 3 && paletteSize == 0) return PngError::MissingPalette;
        if (PngError e = dec.Start(); e != PngError::None) return e;
      }
      if (PngError e = dec.Feed(c.body, c.length); e != PngError::None) return e;
      if (dec.Done()) return PngError::None;
    } else if (Is(c.type, "PLTE")) {
      if (colorType != 3 || dec.Started()) continue;  // a suggestion for true colour; ignored
      if (paletteSize != 0 || c.length == 0 || c.length % 3 != 0 || c.length > 768) return PngError::BadChunk;
      paletteSize = c.length / 3;
      for (unsigned i = 0; i < paletteSize; ++i) {
        const uint8_t* p = c.body + 3 * i;
        dec.palette[i][0] = p[2];
        dec.palette[i][1] = p[1];
        dec.palette[i][2] = p[0];
      }
    } else if (Is(c.type, "IEND")) {
      return PngError::Truncated;
    } else if (Is(c.type, "tRNS")) {
      if (!c.crcOk || dec.Started()) continue;
      Transparency& t = dec.transparency;
      if (colorType == 3) {
        if (paletteSize == 0 || c.length > paletteSize) continue;
        for (uint32_t i = 0; i < c.length; ++i) dec.palette[i][3] = c.body[i];
      } else if (colorType == 0 && c.length == 2) {
        t.hasKey = true;
        t.grey = Be16(c.body);
      } else if (colorType == 2 && c.length == 6) {
        t.hasKey = true;
        t.red = Be16(c.body);
        t.green = Be16(c.body + 2);
        t.blue = Be16(c.body + 4);
      }
    } else if (Critical(c)) {
      return PngError::BadChunk;  // IHDR again, or a critical chunk this decoder does not know
    }
  }
}

}  // namespace

PngError DecodePng(const uint8_t* data, size_t size, PngImage& out, uint64_t maxPixels) {
  out.width = out.height = 0;
  std::vector<uint8_t>().swap(out.bgra);
  const PngError e = Decode(data, size, out, maxPixels);
  if (e != PngError::None) {
    out.width = out.height = 0;
    std::vector<uint8_t>().swap(out.bgra);
  }
  return e;
}

}  // namespace vlm::ui
