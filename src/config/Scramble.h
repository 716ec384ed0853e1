#pragma once
// Scrambled names and contents of the files the launcher shares with the game, and the
// UTF-8 <-> ANSI code page conversions of file and reply boundaries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vlm {

// The constants below are the same wherever these files are named, written or read.
namespace scramble {
inline constexpr uint8_t kKeyByte = 0xA7;
inline constexpr char kDigitAlphabet[11] = "#$%&'()+,-";  // stands in for 0..9
inline constexpr char kDotReplacement = '_';
inline constexpr char kStarReplacement = '~';
extern const uint8_t kUpperPermutation[26];  // P
extern const uint8_t kLowerPermutation[26];  // Q
}  // namespace scramble

// The stored name of a logical file name (folder part kept, same length).
std::string ScrambleFileName(std::string_view logicalName);
void ScrambleFileName(const char* logicalName, char* outName, size_t length);  // out: length + 1 bytes

// Content scramblers; each is its own inverse. Zero bytes, and bytes equal to the key byte they
// meet, pass unchanged. source and destination may be the same buffer.
void ScrambleBytes(const void* source, void* destination, size_t count);
void ScrambleBytesKeyed(const void* source, void* destination, size_t count, uint32_t key);

// UTF-8 <-> the system ANSI code page through UTF-16. With no destination, length receives the
// size the converted text needs including its terminator; with one, the bytes are copied without
// a terminator and length receives their number. Always true.
bool Utf8ToAnsi(const char* source, char* destination, size_t* length);
bool AnsiToUtf8(const char* source, char* destination, size_t* length);
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace vlm
