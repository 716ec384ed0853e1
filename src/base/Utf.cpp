/*
 * Converts text between UTF-8 and UTF-16 by hand, widens and narrows ASCII, and parses integers
 * the way atoi does but saturating. DecodeUtf8At is the one validator: both UTF-8 readers call it
 * at each position. The lenient reader turns a failed byte into U+FFFD and steps one byte; the
 * strict reader empties its output and fails. AppendUtf16 is the shared encoder, and Utf16ToUtf8
 * does the reverse, joining surrogate pairs and replacing lone halves. No state is kept between
 * calls.
 */
#include "base/Utf.h"

#include <climits>
#include <cstdint>

namespace vlm {

namespace {

// Callers pass only decoded code points or U+FFFD, never a surrogate or a value past U+10FFFF.
// Example: U+1F600 minus 0x10000 is 0xF600, giving the high half 0xD800+0x3D = 0xD83D and the low
// half 0xDC00+0x200 = 0xDE00.
void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

size_t DecodeUtf8At(std::string_view in, size_t i, uint32_t& cp) {
  if (i >= in.size()) return 0;
  const auto b0 = static_cast<unsigned char>(in[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // C0 and C1 only start overlong forms of ASCII, F5 to FF only code points past U+10FFFF.
  if (b0 < 0xC2 || b0 > 0xF4) return 0;
  // C2 to DF start two-byte sequences, E0 to EF three-byte ones, F0 to F4 four-byte ones.
  const size_t need = b0 < 0xE0 ? 2 : (b0 < 0xF0 ? 3 : 4);
  // Cannot wrap: i < in.size() was checked above, so a sequence cut off by the end fails here.
  if (in.size() - i < need) return 0;
  // The mask keeps only the payload bits of the lead byte: five, four or three of them.
  uint32_t v = b0 & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < need; ++k) {
    const auto bk = static_cast<unsigned char>(in[i + k]);
    if ((bk & 0xC0) != 0x80) return 0;
    v = (v << 6) | (bk & 0x3F);
  }
  // Overlong forms would let "<" or a quote hide in a longer sequence; encoded surrogates are
  // half characters.
  const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
  const bool surrogate = v >= 0xD800 && v <= 0xDFFF;
  if (overlong || surrogate || v > 0x10FFFF) return 0;
  cp = v;
  return need;
}

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    uint32_t cp = 0;
    const size_t len = DecodeUtf8At(in, i, cp);
    // A broken sequence gives one U+FFFD for its first byte; the rest is read afresh.
    AppendUtf16(out, len ? cp : 0xFFFD);
    // One byte at a time after a failure: E2 41 gives U+FFFD and then "A", so a valid character
    // right after a broken lead byte is not lost.
    i += len ? len : 1;
  }
  return out;
}

bool StrictUtf8ToUtf16(std::string_view in, std::u16string& out) {
  out.clear();
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    uint32_t cp = 0;
    const size_t len = DecodeUtf8At(in, i, cp);
    if (len == 0) {
      out.clear();
      return false;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return true;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  // One UTF-16 unit never needs more than three bytes, and a surrogate pair (two units) needs
  // four, so this reserve always suffices.
  out.reserve(in.size() * 3);
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t cp = in[i];
    // A high half followed by a low half joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A lone high or low half becomes U+FFFD, written as the three bytes EF BF BD.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string AsciiToU16(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  // Going through unsigned char keeps a byte such as 0xE9 at U+00E9 instead of sign-extending it.
  for (char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string U16ToAscii(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each non-ASCII unit becomes one '?', so a surrogate pair gives two.
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

namespace {
template <typename Ch>
int AtoiImpl(std::basic_string_view<Ch> s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  long long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    // Clamping at INT_MAX + 1 keeps long digit runs from overflowing, and still lets "-2147483648"
    // reach INT_MIN.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    ++i;
  }
  // Examples: "-99999999999" gives INT_MIN, "  +12x" gives 12, text with no digits gives 0.
  if (neg) return v > INT_MAX ? INT_MIN : -static_cast<int>(v);
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}
}  // namespace

int AtoiLike(std::string_view text) { return AtoiImpl<char>(text); }
int AtoiLike(std::u16string_view text) { return AtoiImpl<char16_t>(text); }

}  // namespace vlm
