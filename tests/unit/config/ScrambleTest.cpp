// Known answers for the scramblers, written out. The game and every installation share these
// names and bytes: a changed table or key byte would orphan every user's files, which a test that
// only compares the scramblers with themselves never notices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/Scramble.h"

namespace vlm {
namespace {

TEST(ScrambleKnownAnswers, StoredFileNames) {
  const struct {
    const char* logical;
    const char* stored;
  } cases[] = {
      {"EnvironmentOption.win32.xml", "NagrmgnzaqvTfjvbw_asc,,_vsl"},
      {"KeyConfigFile.xml", "EwxTxtiweDlug_hbp"},
      {"PadButtonCaption.win32.xml", "UdrHotabuYzcdhlr_hbw,%_obc"},
      {"vlmPlayerList.xml", "bceGadgczThwz_wva"},
      {"PresetKeyboard.win32.xml", "PilojcDfanfoyy_uvh--_wva"},
      // Folder part kept; digits, the full stop and the asterisk each have their own symbols.
      {"Save/Z09*.bin", "Save/G,(~_fqi"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrambleFileName(c.logical), c.stored) << c.logical;
    const std::string logical = c.logical;
    std::vector<char> out(logical.size() + 1, 'x');
    ScrambleFileName(logical.c_str(), out.data(), logical.size());
    EXPECT_EQ(std::string(out.data()), c.stored) << c.logical;
  }
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> v;
  for (const int b : values) v.push_back(static_cast<uint8_t>(b));
  return v;
}

TEST(ScrambleKnownAnswers, ScrambledBytes) {
  // "<?xml v", a zero byte and the key byte (both unchanged), then 0xFF.
  const auto plain = Bytes({'<', '?', 'x', 'm', 'l', ' ', 'v', 0x00, 0xA7, 0xFF});
  const auto stored = Bytes({0x9B, 0x98, 0xDF, 0xCA, 0xCB, 0x87, 0xD1, 0x00, 0xA7, 0x58});
  std::vector<uint8_t> out(plain.size());
  ScrambleBytes(plain.data(), out.data(), plain.size());
  EXPECT_EQ(out, stored);

  // Keyed with 0x12345678: key bytes 78 56 34 12 in turn; the first four bytes equal their key
  // bytes and the zeros stay.
  const auto keyedPlain = Bytes({0x78, 0x56, 0x34, 0x12, '<', 'V', 'a', 'l', 'm', 'o', 'r', 'a', '>',
                                 0x00, 0x00, 0x00, 0x00, 0xFF});
  const auto keyedStored = Bytes({0x78, 0x56, 0x34, 0x12, 0x44, 0x56, 0x55, 0x7E, 0x15, 0x39, 0x46, 0x73, 0x46,
                                  0x00, 0x00, 0x00, 0x00, 0xA9});
  out.assign(keyedPlain.size(), 0);
  ScrambleBytesKeyed(keyedPlain.data(), out.data(), keyedPlain.size(), 0x12345678u);
  EXPECT_EQ(out, keyedStored);
  // In place, back again.
  ScrambleBytesKeyed(out.data(), out.data(), out.size(), 0x12345678u);
  EXPECT_EQ(out, keyedPlain);
}

}  // namespace
}  // namespace vlm
