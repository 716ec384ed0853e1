/*
 * Tests the text helpers with fixed inputs and exact expected outputs: UTF-8 and UTF-16 conversion
 * with U+FFFD for damaged input, a C-library-style atoi, an INI document that finds, edits and
 * re-serialises profile text, the file-name and byte scramblers, and the code page 932
 * conversions. The INI test runs its lookups before any Set, then compares the whole serialised
 * text, so changes in case folding, trimming or line endings show up directly.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/IniFile.h"
#include "base/Utf.h"
#include "config/Scramble.h"
#include "FakePorts.h"

namespace vlm {
namespace {

TEST(Utf, RoundTripAndDamagedInput) {
  const std::string text = "ヴァルモラ　A\xF0\x9F\x8E\xAE";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
  // Every byte of a bad or cut sequence becomes its own U+FFFD: two bytes give two replacements,
  // and an encoded surrogate's three bytes give three.
  EXPECT_EQ(Utf8ToUtf16("\xE3\x81"), u"\uFFFD\uFFFD") << "a cut sequence never reads past the end";
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD") << "overlong";
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD") << "surrogate";
  // An unpaired UTF-16 surrogate comes out as the UTF-8 bytes of U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(u"\xD800"), "\xEF\xBF\xBD") << "lone surrogate";
}

// Leading blanks and a sign are accepted, parsing stops at the first non-digit, empty or
// non-numeric text gives 0, and values beyond int are clamped to INT_MAX or INT_MIN.
TEST(Utf, AtoiLikeTheCLibrary) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42}, {"  -7x", -7}, {"+3", 3}, {"", 0}, {"abc", 0},
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) EXPECT_EQ(AtoiLike(std::string_view(c.text)), c.value) << c.text;
}

TEST(IniDocument, ProfileLookupRules) {
  IniDocument doc(u"; comment\r\n[General]\r\n PlayBGM = 0 \r\nName=\"quoted\"\r\n[general]\r\nPlayBGM=5\r\n[Other]\r\nx=1");
  // Section and key match without regard to case, and the first [General] wins over the later
  // [general], which holds 5. The value " 0 " is trimmed.
  EXPECT_EQ(doc.Get(u"GENERAL", u"playbgm"), u"0");
  // Surrounding double quotes are removed from the value.
  EXPECT_EQ(doc.Get(u"General", u"Name"), u"quoted");
  EXPECT_EQ(doc.Get(u"Other", u"x"), u"1");
  EXPECT_FALSE(doc.Get(u"Other", u"y").has_value());
  doc.Set(u"Other", u"y", u"2");
  // Setting an existing key rewrites only that line, without the original spaces, and only in the
  // first matching section.
  doc.Set(u"General", u"PlayBGM", u"1");
  doc.Set(u"New", u"k", u"v");
  // A new key goes at the end of its section, so "x=1" gains the CRLF it lacked. A new section is
  // appended with its header at the end of the text.
  EXPECT_EQ(doc.Text(),
            u"; comment\r\n[General]\r\nPlayBGM=1\r\nName=\"quoted\"\r\n[general]\r\nPlayBGM=5\r\n[Other]\r\nx=1\r\ny=2\r\n"
            u"[New]\r\nk=v\r\n");
  EXPECT_EQ(ProfileIntFromText(u" -12"), -12);
  // A 0x prefix is read as hexadecimal, so "0x1F" gives 31.
  EXPECT_EQ(ProfileIntFromText(u"0x1F"), 31);
}

TEST(Scramble, ConstantsAreValid) {
  std::set<int> p(std::begin(scramble::kUpperPermutation), std::end(scramble::kUpperPermutation));
  std::set<int> q(std::begin(scramble::kLowerPermutation), std::end(scramble::kLowerPermutation));
  EXPECT_EQ(p.size(), 26u);
  EXPECT_EQ(q.size(), 26u);
  EXPECT_EQ(*p.rbegin(), 25);
  EXPECT_EQ(*q.rbegin(), 25);
  // The replacement digits, and the replacements for '.' and '*', must differ from letters and
  // digits and be legal in a Windows file name.
  const std::string digits = scramble::kDigitAlphabet;
  EXPECT_EQ(std::set<char>(digits.begin(), digits.end()).size(), 10u);
  for (char c : digits + scramble::kDotReplacement + scramble::kStarReplacement) {
    EXPECT_FALSE(isalnum(static_cast<unsigned char>(c))) << c;
    EXPECT_EQ(std::string("\\/:*?\"<>|").find(c), std::string::npos) << "not valid in a Windows file name: " << c;
  }
}

TEST(Scramble, FileNames) {
  const std::string plain = ScrambleFileName("EnvironmentOption.win32.xml");
  // "EnvironmentOption.win32.xml" is 27 characters, so the scrambled name keeps the length while
  // losing every dot.
  EXPECT_EQ(plain.size(), 27u);
  EXPECT_EQ(plain.find('.'), std::string::npos);
  EXPECT_EQ(ScrambleFileName("C:/a\\b/EnvironmentOption.win32.xml"), "C:/a\\b/" + plain)
      << "the folder part is kept and the counter starts from the name's own length";
  // A change in the last character alone must change the output.
  EXPECT_NE(ScrambleFileName("KeyConfigFile.xml"), ScrambleFileName("KeyConfigFile.xmm"));
  // Comparing with its own first five characters shows that the output for this five-character
  // name is no longer than five.
  EXPECT_EQ(ScrambleFileName("a-b_c"), ScrambleFileName("a-b_c").substr(0, 5));
  char out[32];
  // The buffer form takes the name length, 17 here, and writes a terminated string equal to the
  // string form.
  ScrambleFileName("vlmPlayerList.xml", out, 17);
  EXPECT_EQ(std::string(out), ScrambleFileName("vlmPlayerList.xml"));
  // A path ending in a separator has an empty name and passes through unchanged.
  EXPECT_EQ(ScrambleFileName("x/"), "x/");
}

TEST(Scramble, BytesAreTheirOwnInverseAndKeepZerosAndKeyBytes) {
  // The data holds a zero byte at index 3, the key byte at index 7, and 0xFF at the end. These are
  // the values the scrambler must treat specially or wrap correctly.
  std::string data = std::string("abc\0def", 7) + static_cast<char>(scramble::kKeyByte) + "\xFF";
  std::string once = data;
  ScrambleBytes(once.data(), once.data(), once.size());
  EXPECT_EQ(once[3], '\0');
  EXPECT_EQ(static_cast<uint8_t>(once[7]), scramble::kKeyByte);
  EXPECT_NE(once[0], data[0]);
  std::string twice = once;
  ScrambleBytes(twice.data(), twice.data(), twice.size());
  EXPECT_EQ(twice, data);

  // Byte i is combined with key byte i % 4, counted from the low end, so positions 0 to 3 use
  // 0x11, 0x22, 0x33 and 0x44. Bytes 0 to 4 equal their key byte and stay as they are. Byte 5 is
  // zero and stays. Byte 6 uses 0x33, which gives 0x01 ^ 0x33.
  const uint32_t key = 0x44332211;
  std::string k = std::string("\x11\x22\x33\x44\x11\0\x01", 7);
  std::string out(k.size(), '\0');
  ScrambleBytesKeyed(k.data(), out.data(), k.size(), key);
  EXPECT_EQ(out.substr(0, 5), k.substr(0, 5)) << "bytes equal to their key byte stay";
  EXPECT_EQ(out[5], '\0');
  EXPECT_EQ(out[6], static_cast<char>(0x01 ^ 0x33));
  ScrambleBytesKeyed(out.data(), out.data(), out.size(), key);
  EXPECT_EQ(out, k);
}

TEST(Scramble, AnsiConversionsReportTheirSizes) {
  const char* utf8 = "ヴァルモラ";  // 15 bytes of UTF-8, 10 bytes of code page 932
  size_t length = 0;
  // With no buffer, the call reports the size needed including the terminator: 10 bytes plus 1.
  EXPECT_TRUE(Utf8ToAnsi(utf8, nullptr, &length));
  EXPECT_EQ(length, 11u);
  char buf[16] = {};
  EXPECT_TRUE(Utf8ToAnsi(utf8, buf, &length));
  // With a buffer, the reported length counts only the bytes written, without the terminator.
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(std::string(buf, 10), "\x83\x94\x83\x40\x83\x8B\x83\x82\x83\x89");
  EXPECT_EQ(AnsiToUtf8(std::string(buf, 10)), utf8);
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x8E\xAE"), "?") << "what the code page lacks becomes its default character";
}

}  // namespace
}  // namespace vlm
