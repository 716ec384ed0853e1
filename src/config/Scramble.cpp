/*
 * Turns logical file names into stored names, and scrambles file contents with a fixed key byte or
 * a four-byte key that cycles. It also converts text between UTF-8 and the system ANSI code page
 * through UTF-16. The name scrambler keeps the length and the folder part. It shifts each
 * character by a running sum of the bytes before it, so the same letter maps differently at each
 * position.
 */
#include "config/Scramble.h"

#include <cstring>

#include "base/Utf.h"
#include "platform/Platform.h"

namespace vlm {

namespace scramble {
const uint8_t kUpperPermutation[26] = {17, 4, 22, 9, 0, 13, 25, 6, 19, 2, 11, 23, 8,
                                       15, 1, 20, 5, 24, 10, 3, 14, 21, 7, 18, 12, 16};
const uint8_t kLowerPermutation[26] = {9, 21, 3, 14, 25, 0, 18, 7, 12, 23, 5, 16, 1,
                                       24, 11, 19, 2, 8, 22, 6, 15, 4, 20, 10, 17, 13};
}  // namespace scramble

// n starts at the name's length modulo 256 and grows by each original byte. For "ab", 'a' is
// shifted by 2 and 'b' by 2 + 97 = 99, so the same letter scrambles differently by position and by
// name length.
std::string ScrambleFileName(std::string_view logical) {
  std::string out(logical);
  // Only the part after the last slash or backslash is scrambled, so folder names stay readable.
  const size_t slash = logical.find_last_of("/\\");
  const size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  uint8_t n = static_cast<uint8_t>(logical.size() - start);
  for (size_t i = start; i < logical.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(logical[i]);
    char o = static_cast<char>(c);
    if (c >= '0' && c <= '9') {
      o = scramble::kDigitAlphabet[(n + c - '0') % 10];
    } else if (c >= 'A' && c <= 'Z') {
      o = static_cast<char>('A' + scramble::kUpperPermutation[(n + c - 'A') % 26]);
    } else if (c >= 'a' && c <= 'z') {
      o = static_cast<char>('a' + scramble::kLowerPermutation[(n + c - 'a') % 26]);
    } else if (c == '.') {
      o = scramble::kDotReplacement;
    } else if (c == '*') {
      o = scramble::kStarReplacement;
    }
    // Any other byte, such as '-', keeps its value but still adds to the running sum n.
    out[i] = o;
    n = static_cast<uint8_t>(n + c);
  }
  return out;
}

// outName needs length + 1 bytes for the terminator, and logicalName must have length readable
// bytes.
void ScrambleFileName(const char* logicalName, char* outName, size_t length) {
  const std::string s = ScrambleFileName(std::string_view(logicalName, length));
  std::memcpy(outName, s.data(), length);
  outName[length] = '\0';
}

void ScrambleBytes(const void* source, void* destination, size_t count) {
  auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = in[i];
    // Zero and the key byte pass through unchanged, so no other byte ever becomes zero or the key.
    // That keeps the map its own inverse and leaves zero bytes in place.
    out[i] = (b == 0 || b == scramble::kKeyByte) ? b : static_cast<uint8_t>(b ^ scramble::kKeyByte);
  }
}

void ScrambleBytesKeyed(const void* source, void* destination, size_t count, uint32_t key) {
  auto* in = static_cast<const uint8_t*>(source);
  auto* out = static_cast<uint8_t*>(destination);
  for (size_t i = 0; i < count; ++i) {
    // Key bytes cycle from the low byte up: position 5 uses bits 8 to 15 of key.
    const uint8_t k = static_cast<uint8_t>(key >> (8 * (i % 4)));
    const uint8_t b = in[i];
    out[i] = (b == 0 || b == k) ? b : static_cast<uint8_t>(b ^ k);
  }
}

std::string Utf8ToAnsi(std::string_view utf8) { return Sys().codePage->ToAnsi(Utf8ToUtf16(utf8)); }
std::string AnsiToUtf8(std::string_view ansi) { return Utf16ToUtf8(Sys().codePage->ToWide(ansi)); }

namespace {
// With no destination, only the needed size plus one for a terminator is reported. With a
// destination, the bytes are copied without a terminator into room the caller must provide.
bool Report(const std::string& converted, char* destination, size_t* length) {
  if (!destination) {
    if (length) *length = converted.size() + 1;
  } else {
    std::memcpy(destination, converted.data(), converted.size());
    if (length) *length = converted.size();
  }
  return true;
}
}  // namespace

bool Utf8ToAnsi(const char* source, char* destination, size_t* length) {
  // A null source converts as the empty string.
  return Report(Utf8ToAnsi(std::string_view(source ? source : "")), destination, length);
}

bool AnsiToUtf8(const char* source, char* destination, size_t* length) {
  return Report(AnsiToUtf8(std::string_view(source ? source : "")), destination, length);
}

}  // namespace vlm
