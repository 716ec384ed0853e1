#include <gtest/gtest.h>

#include <vector>

#include "ui/controls/PngHeader.h"

namespace vlm::ui {
namespace {

std::vector<uint8_t> Header(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  b.insert(b.end(), {8, 6, 0, 0, 0});  // depth, colour type, ...
  return b;
}

TEST(PngHeader, ReadsTheDeclaredSize) {
  uint32_t w = 1, h = 1;
  const auto png = Header(652, 197);
  ASSERT_TRUE(ReadPngSize(png.data(), png.size(), w, h));
  EXPECT_EQ(w, 652u);
  EXPECT_EQ(h, 197u);
  // The 24 bytes up to the height are enough.
  ASSERT_TRUE(ReadPngSize(png.data(), 24, w, h));
  EXPECT_EQ(w, 652u);
}

TEST(PngHeader, RefusesWhatIsNotAPngHeader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}}, {"cut in the height", Header(5, 5)}, {"zero width", Header(0, 5)},
                             {"zero height", Header(5, 0)}, {"width above 2^31-1", Header(0x80000000u, 5)}};
  cases[1].bytes.resize(23);
  auto badSignature = Header(5, 5);
  badSignature[1] = 'X';
  cases.push_back({"signature", badSignature});
  auto otherChunk = Header(5, 5);
  otherChunk[12] = 'X';
  cases.push_back({"first chunk not IHDR", otherChunk});
  auto badLength = Header(5, 5);
  badLength[11] = 14;
  cases.push_back({"IHDR length", badLength});
  for (const Case& c : cases) {
    uint32_t w = 7, h = 7;
    EXPECT_FALSE(ReadPngSize(c.bytes.data(), c.bytes.size(), w, h)) << c.what;
    EXPECT_EQ(w, 0u) << c.what;
    EXPECT_EQ(h, 0u) << c.what;
  }
  uint32_t w = 7, h = 7;
  EXPECT_FALSE(ReadPngSize(nullptr, 100, w, h));
}

}  // namespace
}  // namespace vlm::ui
