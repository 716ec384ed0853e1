// The message pack reader at the exact ends of its chunks: an index offset at the end of the text
// chunk and one past it, a text chunk the pack cuts short, an index longer than the pack.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Etp.h"

namespace vlm {
namespace {

using Bytes = std::vector<uint8_t>;

size_t TagAt(const Bytes& pack, const char* tag) {
  const auto it = std::search(pack.begin(), pack.end(), tag, tag + 4);
  return static_cast<size_t>(it - pack.begin());
}
uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void SetLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads from a heap copy of exactly the given bytes.
EtpResourceUtil Read(const Bytes& pack, size_t size) {
  Bytes exact(pack.begin(), pack.begin() + static_cast<std::ptrdiff_t>(size));
  EtpResourceUtil r;
  r.ReadPack(exact.empty() ? nullptr : exact.data(), exact.size());
  return r;
}

const std::vector<std::pair<uint32_t, std::string>> kEntries = {{1, "one"}, {2, "two"}, {3, "three"}};

TEST(EtpEnds, IndexOffsetAtTheEndOfTheTextChunkAndOnePast) {
  const Bytes pack = BuildEtpPack(kEntries);
  const size_t text = TagAt(pack, "TEXT");
  const uint32_t textSize = Le32(pack, text + 8);
  const size_t secondOffset = TagAt(pack, "INDX") + 16 + 8 + 4;  // the offset field of entry 2
  struct Case {
    uint32_t offset;
    const char* second;  // null: not taken
  };
  const Case cases[] = {{textSize - 1, ""}, {textSize, ""}, {textSize + 1, nullptr}, {0xFFFFFFFFu, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Bytes bad = pack;
    SetLe32(bad, secondOffset, c.offset);
    const EtpResourceUtil r = Read(bad, bad.size());
    const std::string* second = r.Find(2);
    ASSERT_EQ(second != nullptr, c.second != nullptr);
    if (second) {
      EXPECT_EQ(*second, c.second);
    }
    ASSERT_TRUE(r.Find(3));
    EXPECT_EQ(*r.Find(3), "three");
  }
}

TEST(EtpEnds, TextChunkCutShortByThePack) {
  const Bytes pack = BuildEtpPack(kEntries);
  const size_t body = TagAt(pack, "TEXT") + 16;
  // The texts are stored in order with their zero bytes: "one\0two\0three\0".
  const size_t three = body + 8;
  struct Case {
    size_t size;
    const char* third;  // null: not taken
  };
  const Case cases[] = {
      {three + 5 + 1, "three"},  // ends just after the zero
      {three + 5, "three"},      // ends just before the zero: the end ends the text
      {three + 2, "th"},
      {three + 1, "t"},
      {three, nullptr},          // the offset is the end of the bytes: the text is empty there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const EtpResourceUtil r = Read(pack, c.size);
    ASSERT_TRUE(r.Find(1));
    EXPECT_EQ(*r.Find(1), "one");
    const std::string* third = r.Find(3);
    if (c.third) {
      ASSERT_TRUE(third);
      EXPECT_EQ(*third, c.third);
    } else {
      EXPECT_TRUE(!third || third->empty());
    }
  }
}

TEST(EtpEnds, IndexDeclaringMoreEntriesThanThePackHolds) {
  Bytes pack = BuildEtpPack(kEntries);
  const size_t index = TagAt(pack, "INDX");
  // The index's entries end exactly at the cut: all three (and the padding entry) are read.
  const size_t entriesEnd = index + 16 + 4 * 8;
  SetLe32(pack, index + 8, 0x7FFFFFF8u);
  for (size_t size : {entriesEnd, entriesEnd - 1, entriesEnd - 8, index + 16, index + 15}) {
    SCOPED_TRACE(size);
    const EtpResourceUtil r = Read(pack, size);
    EXPECT_TRUE(r.Texts().empty());  // no text chunk follows: no texts
  }
}

}  // namespace
}  // namespace vlm
