#pragma once
// UTF-8 <-> UTF-16 without any platform help. Invalid input never reads past the end; a broken
// sequence becomes U+FFFD so a damaged reply or file still converts to something showable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlm {

std::u16string Utf8ToUtf16(std::string_view utf8);
// The same decoding, but all or nothing: false (and out empty) for any invalid, overlong,
// surrogate or cut sequence. For values where a replaced character would change the meaning.
bool StrictUtf8ToUtf16(std::string_view utf8, std::u16string& out);
// The one UTF-8 sequence at in[i]: its length (1 to 4) with the code point in cp, or 0 when the
// bytes there are no valid sequence (or i is at the end). Never looks past in.
size_t DecodeUtf8At(std::string_view in, size_t i, uint32_t& cp);
std::string Utf16ToUtf8(std::u16string_view utf16);

// ASCII-only widening/narrowing for fixed texts (names, keys, numbers).
std::u16string AsciiToU16(std::string_view ascii);
std::string U16ToAscii(std::u16string_view text);  // non-ASCII code units become '?'

// C library atoi semantics (leading blanks, optional sign, digits), saturating instead of
// overflowing. Used where the program reads numbers the way the Windows C library does.
int AtoiLike(std::string_view text);
int AtoiLike(std::u16string_view text);

}  // namespace vlm
