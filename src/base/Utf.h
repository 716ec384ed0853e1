#pragma once
// UTF-8 <-> UTF-16 without any platform help. Invalid input never reads past the end; a broken
// sequence becomes U+FFFD so a damaged reply or file still converts to something showable.
#include <string>
#include <string_view>

namespace vlm {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// ASCII-only widening/narrowing for fixed texts (names, keys, numbers).
std::u16string AsciiToU16(std::string_view ascii);
std::string U16ToAscii(std::u16string_view text);  // non-ASCII code units become '?'

// C library atoi semantics (leading blanks, optional sign, digits), saturating instead of
// overflowing. Used where the program reads numbers the way the Windows C library does.
int AtoiLike(std::string_view text);
int AtoiLike(std::u16string_view text);

}  // namespace vlm
