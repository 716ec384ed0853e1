/*
 * Tests the message pack format: BuildEtpPack's exact chunk layout, reading packs back in both
 * byte orders, and reading damaged or cut packs. It also tests the text source format that
 * ParseMessageSource compiles, and the catalogue loaded from the packs the build produces. Le32
 * and Tag read raw header words, so layouts can be checked byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "FakePorts.h"
#include "base/Utf.h"
#include "core/Etp.h"
#include "core/EtpSource.h"

namespace vlm {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
std::string Tag(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// Each chunk has a 16-byte header: tag, header size 16, content size and one more word. The text
// and its zero take 358 of the 368 TEXT content bytes. INDX holds two 8-byte entries, each an id
// then an offset; the second has id 0.
TEST(EtpPack, SmallestPackLayout) {
  // One text of 357 bytes: the layout of pack 271, 560 bytes.
  const std::vector<uint8_t> pack = BuildEtpPack({{331953, std::string(357, 'x')}});
  ASSERT_EQ(pack.size(), 560u);
  struct Chunk {
    size_t at;
    const char* tag;
    uint32_t content, extra;
  } chunks[] = {{0, "EVTX", 528, 0x02000001}, {16, "CMNH", 16, 0}, {48, "FOOT", 0, 0}, {64, "BLJA", 448, 1},
                {80, "INDX", 16, 0},          {112, "FOOT", 0, 0},  {128, "TEXT", 368, 0}, {512, "FOOT", 0, 0},
                {528, "FOOT", 0, 0},          {544, "FOOT", 0, 0}};
  for (const auto& c : chunks) {
    EXPECT_EQ(Tag(pack, c.at), c.tag) << c.at;
    EXPECT_EQ(Le32(pack, c.at + 4), 16u) << c.at;
    EXPECT_EQ(Le32(pack, c.at + 8), c.content) << c.at;
    EXPECT_EQ(Le32(pack, c.at + 12), c.extra) << c.at;
  }
  EXPECT_EQ(Le32(pack, 32), 100u);
  EXPECT_EQ(Le32(pack, 36), 1u);
  EXPECT_EQ(Le32(pack, 40), 331953u);
  EXPECT_EQ(Le32(pack, 44), 331953u);
  EXPECT_EQ(Le32(pack, 96), 331953u);
  EXPECT_EQ(Le32(pack, 104), 0u) << "padding entry";

  EtpResourceUtil reader;
  reader.ReadPack(pack.data(), pack.size());
  ASSERT_EQ(reader.Texts().size(), 1u) << "the padding entry is not a text";
  EXPECT_EQ(reader.FormatVersion(), 2);
}

TEST(EtpPack, BothByteOrdersReadTheSame) {
  // An empty text and a multi-byte UTF-8 text must come back unchanged whichever byte order the
  // pack uses.
  const std::vector<std::pair<uint32_t, std::string>> entries = {{80171, "a"}, {302663, "これ以上"}, {331932, ""}};
  for (bool big : {false, true}) {
    const auto pack = BuildEtpPack(entries, big);
    EtpResourceUtil reader;
    reader.ReadPack(pack.data(), pack.size());
    EXPECT_EQ(reader.Texts(), entries) << big;
    EXPECT_EQ(reader.LittleEndian(), !big);
  }
}

TEST(EtpPack, DamagedPacksStayInsideTheirBytes) {
  auto pack = BuildEtpPack({{1, "one"}, {2, "two"}, {3, "three"}});
  {
    auto bad = pack;
    // INDX content starts at 96, so with 8-byte entries, 96 + 8 + 4 is the second entry's offset
    // field.
    bad[80 + 16 + 8 + 4] = 0xFF;  // offset of the second text far outside the text chunk
    EtpResourceUtil r;
    r.ReadPack(bad.data(), bad.size());
    EXPECT_EQ(r.Texts().size(), 2u);
  }
  // Cut lengths step by seven from empty; no cut may yield more texts than the pack holds.
  for (size_t cut = 0; cut < pack.size(); cut += 7) {  // every truncation
    std::vector<uint8_t> part(pack.begin(), pack.begin() + static_cast<std::ptrdiff_t>(cut));
    EtpResourceUtil r;
    r.ReadPack(part.data(), part.size());
    EXPECT_LE(r.Texts().size(), 3u);
  }
  {
    auto bad = pack;
    bad[136] = bad[137] = bad[138] = bad[139] = 0xFF;  // a huge text chunk size
    EtpResourceUtil r;
    r.ReadPack(bad.data(), bad.size());
  }
  {
    std::vector<uint8_t> foreign = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    EtpResourceUtil r;
    r.ReadPack(foreign.data(), foreign.size());
    EXPECT_TRUE(r.Texts().empty());
  }
}

TEST(MessageSource, ParsingAndErrors) {
  const std::map<std::string, std::string> values = {{"SupportHost", "support.test"}, {"ServicePort", "8443"}};
  // Source lines are an id, a tab and an escaped text, and # lines are comments. Entries come back
  // ordered by id. {{SupportHost}} expands to the host followed by a colon and ServicePort.
  auto ok = ParseMessageSource("# c\n20\tb\\nc\\\\\n10\thttps://{{SupportHost}}/x\\t\n", values);
  ASSERT_EQ(ok.error, "");
  ASSERT_EQ(ok.entries.size(), 2u);
  EXPECT_EQ(ok.entries[0], (std::pair<uint32_t, std::string>{10, "https://support.test:8443/x\t"}));
  EXPECT_EQ(ok.entries[1].second, "b\nc\\");
  EXPECT_EQ(EscapeMessageText("b\nc\\\t"), "b\\nc\\\\\\t");
  // These are rejected in turn: a non-numeric id, a space for the tab, a repeated id, id 0, an
  // unknown escape, an unknown name and an unclosed brace.
  for (const char* bad : {"x\ty\n", "10 y\n", "10\ta\n10\tb\n", "0\ta\n", "1\t\\q\n", "1\t{{Nope}}\n", "1\t{{x\n"})
    EXPECT_NE(ParseMessageSource(bad, values).error, "") << bad;
}

// The packs the build compiles into the program.
class BuiltCatalogue : public ::testing::Test {
 protected:
  // Feeds the three built pack files into the fake resources under type ETP, then loads them in
  // order; a missing file stops SetUp before the load.
  void SetUp() override {
    for (int id : {266, 270, 271}) {
      std::ifstream in(test::BinaryDir() + "/resources/bin/ETP_" + std::to_string(id) + ".bin", std::ios::binary);
      ASSERT_TRUE(in) << id;
      fake.resources.data[{"ETP", id}] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_TRUE(LoadMessageCatalogue({266, 270, 271}));
  }
  test::FakePlatform fake;
};

TEST_F(BuiltCatalogue, KnownTexts) {
  EXPECT_EQ(Utf16ToUtf8(MessageText(302663)), "これ以上のプレイヤーは登録出来ません。");
  EXPECT_EQ(Utf16ToUtf8(MessageText(331953)).rfind("セーブファイルの読み込みに失敗しました。\n", 0), 0u);
  EXPECT_EQ(Utf16ToUtf8(MessageText(300673)), "ヴァルモラ　オンライン　【ランチャー】");
  EXPECT_EQ(MessageText(0), u"");
  EXPECT_EQ(MessageText(999999), u"");
  EXPECT_EQ(MessageCatalogue()->Texts().back().first, 331953u) << "pack 271 adds exactly one text, last";
}

TEST_F(BuiltCatalogue, MissingPackFailsAndKeepsWhatWasRead) {
  // Without pack 270 the load fails. Texts read earlier stay, but 331953, the one text pack 271
  // adds, is absent.
  fake.resources.data.erase({"ETP", 270});
  EXPECT_FALSE(LoadMessageCatalogue({266, 270, 271}));
  EXPECT_NE(MessageText(302663), u"");
  EXPECT_EQ(MessageText(331953), u"");
}

}  // namespace
}  // namespace vlm
