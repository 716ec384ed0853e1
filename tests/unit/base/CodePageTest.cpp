// The host code page against a plain character-by-character conversion through iconv, one
// descriptor per character, as the port first did it: the same output for every character,
// valid or not, wherever it stands.
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>

#include "platform/Platform.h"

namespace vlm {
namespace {

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::u16string ReferenceToWide(std::string_view ansi) {
  std::u16string out;
  for (size_t i = 0; i < ansi.size();) {
    const size_t len = IsLead(static_cast<unsigned char>(ansi[i])) && i + 1 < ansi.size() ? 2 : 1;
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    char in[2] = {ansi[i], len == 2 ? ansi[i + 1] : '\0'};
    char buf[8];
    char* ip = in;
    char* op = buf;
    size_t il = len, ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0)
      out.push_back(len == 2 ? u'\u30FB' : u'?');
    else
      for (char* p = buf; p + 1 < op; p += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8));
    iconv_close(cd);
    i += len;
  }
  return out;
}

std::string ReferenceToAnsi(std::u16string_view wide) {
  std::string out;
  for (size_t i = 0; i < wide.size();) {
    const size_t units = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() ? 2 : 1;
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    char in[4];
    for (size_t k = 0; k < units; ++k) {
      in[2 * k] = static_cast<char>(wide[i + k] & 0xFF);
      in[2 * k + 1] = static_cast<char>(wide[i + k] >> 8);
    }
    char buf[8];
    char* ip = in;
    char* op = buf;
    size_t il = 2 * units, ol = sizeof buf;
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0)
      out.push_back('?');
    else
      out.append(buf, op);
    iconv_close(cd);
    i += units;
  }
  return out;
}

TEST(HostCodePage, EveryByteAndPairAsConvertedOneByOne) {
  // Each lead byte with every trail byte (valid, unmapped, ASCII), then a lead byte at the end.
  for (int lead = 0x80; lead < 0x100; ++lead) {
    std::string text = "A";
    for (int trail = 0; trail < 0x100; ++trail) {
      text.push_back(static_cast<char>(lead));
      text.push_back(static_cast<char>(trail));
    }
    text.push_back(static_cast<char>(lead));
    ASSERT_EQ(Sys().codePage->ToWide(text), ReferenceToWide(text)) << "lead " << lead;
  }
  std::string bytes;
  for (int b = 1; b < 0x100; ++b) bytes.push_back(static_cast<char>(b));
  EXPECT_EQ(Sys().codePage->ToWide(bytes), ReferenceToWide(bytes));
  EXPECT_EQ(Sys().codePage->ToWide("\x83\x4c\x81\x5b"), u"キー");
  EXPECT_EQ(Sys().codePage->ToWide("x\x81"), u"x?") << "a lead byte without its trail";
}

TEST(HostCodePage, EveryUnitAndSurrogateAsConvertedOneByOne) {
  std::u16string all = u"A";
  for (int u = 1; u < 0x10000; ++u)
    if (u < 0xD800 || u > 0xDFFF) all.push_back(static_cast<char16_t>(u));
  EXPECT_EQ(Sys().codePage->ToAnsi(all), ReferenceToAnsi(all));
  // A pair, a high surrogate before a letter (both go), a lone low one, a high one at the end.
  const std::u16string surrogates = u"\xD83C\xDFAE" u"a\xD800" u"bc\xDC00" u"d\xD800";
  EXPECT_EQ(Sys().codePage->ToAnsi(surrogates), ReferenceToAnsi(surrogates));
  EXPECT_EQ(Sys().codePage->ToAnsi(u"キー"), "\x83\x4c\x81\x5b");
}

TEST(HostCodePage, RandomMixturesAsConvertedOneByOne) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string ansi;
    std::u16string wide;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      ansi.push_back(static_cast<char>(random() % 3 == 0 ? 'a' + random() % 26 : random() % 256));
      const char16_t pick[] = {u'a', u'キ', u'\xD83C', u'\xDFAE', u'\x00E9', u'\x3000', u'\xFFFF'};
      wide.push_back(pick[random() % 7]);
    }
    ASSERT_EQ(Sys().codePage->ToWide(ansi), ReferenceToWide(ansi)) << round;
    ASSERT_EQ(Sys().codePage->ToAnsi(wide), ReferenceToAnsi(wide)) << round;
  }
}

}  // namespace
}  // namespace vlm
