// The save data reader at the ends of its records and fields: a record index just past the five
// records never reads the bytes that follow them, and a short image ends every field where it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "playerdata/SaveData.h"

namespace vlm {
namespace {

using namespace savedata;

constexpr size_t kAfterRecords = kRecordsOffset + kRecordSize * kRecordCount;  // 4704

// An image whose records 0..4 hold no names, and where a sixth record would be, names that must
// never be shown.
std::vector<uint8_t> ImageWithGhostAfterTheRecords(uint8_t first, uint8_t second) {
  SaveDataSummary s;
  s.formatMark = kFormatMark;
  s.validMark = kValidMark;
  s.firstIndex = first;
  s.secondIndex = second;
  std::vector<uint8_t> image = BuildSaveDataImage(s);
  std::memcpy(image.data() + kAfterRecords, "GhostSecond", 11);
  std::memcpy(image.data() + kAfterRecords + kCharacterNameOffset, "GhostName", 9);
  return image;
}

TEST(SaveDataEnds, RecordIndexAtOrPastTheRecordCountIsNoRecord) {
  struct Case {
    const char* what;
    uint8_t first, second;
    const char16_t* listed;
    const char16_t* easyPlay;
  };
  const Case cases[] = {
      {"first index 5, second unset", 5, 0xFF, kNoCharacterName, kNoCharacterName},
      {"second index 5", 0xFF, 5, kNoCharacterName, kNoCharacterName},
      {"both 5", 5, 5, kNoCharacterName, kNoCharacterName},
      {"first index 6", 6, 6, kNoCharacterName, kNoCharacterName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = ImageWithGhostAfterTheRecords(c.first, c.second);
    EXPECT_EQ(ListedCharacterName(image.data()), c.listed);
    EXPECT_EQ(EasyPlayCharacterName(image.data()), c.easyPlay);
  }

  // With a name in the last record, index 4 finds it and index 5 falls back to the scan.
  SaveDataSummary s;
  s.formatMark = kFormatMark;
  s.validMark = kValidMark;
  s.characterNames[4] = "Last";
  s.secondNames[2] = "Second";
  for (uint8_t first : {uint8_t{4}, uint8_t{5}}) {
    s.firstIndex = first;
    s.secondIndex = 0xFF;
    auto image = BuildSaveDataImage(s);
    std::memcpy(image.data() + kAfterRecords + kCharacterNameOffset, "GhostName", 9);
    EXPECT_EQ(ListedCharacterName(image.data()), first == 4 ? u"Last" : u"Second") << int(first);
    EXPECT_EQ(EasyPlayCharacterName(image.data()), u"Last") << int(first);
  }
}

TEST(SaveDataEnds, SummaryOfAShortImageEndsEachFieldAtTheImage) {
  SaveDataSummary s;
  s.formatMark = kFormatMark;
  s.validMark = kValidMark;
  s.hideFlag = 1;
  s.firstIndex = 3;
  s.secondIndex = 2;
  s.secondNames[0] = "ABCD";
  s.characterNames[4] = std::string(kCharacterNameSize - 1, 'n');
  const std::vector<uint8_t> whole = BuildSaveDataImage(s);
  const size_t lastName = kRecordsOffset + kRecordSize * 4 + kCharacterNameOffset;
  struct Case {
    size_t size;
    uint8_t first;
    std::string second0;
    size_t lastNameLength;
  };
  const Case cases[] = {
      {kFirstIndexOffset, 0, "", 0},                  // ends just before the index: it counts as zero
      {kFirstIndexOffset + 1, 3, "", 0},              // ends just after it
      {kRecordsOffset + 2, 3, "AB", 0},               // a name cut by the end
      {kRecordsOffset + 4, 3, "ABCD", 0},             // a name ending at the end, without its zero
      {lastName + kCharacterNameSize - 1, 3, "ABCD", kCharacterNameSize - 1},
      {kSize, 3, "ABCD", kCharacterNameSize - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // A heap copy of exactly size bytes: a read one past it is an error.
    std::vector<uint8_t> image(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    const SaveDataSummary r = ReadSaveDataSummary(image.data(), image.size());
    EXPECT_EQ(r.firstIndex, c.first);
    EXPECT_EQ(r.secondNames[0], c.second0);
    EXPECT_EQ(r.characterNames[4].size(), c.lastNameLength);
  }
}

TEST(SaveDataEnds, ShownNameStopsAt259UnitsWithoutSplittingAPair) {
  struct Case {
    const char* what;
    std::string field;
    size_t units;
  };
  const std::string pair = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  const Case cases[] = {
      {"259 units kept", std::string(259, 'a'), 259},
      {"260 units cut to 259", std::string(260, 'a'), 259},
      {"a pair at units 258 and 259 is dropped whole", std::string(258, 'a') + pair, 258},
      {"a pair at units 257 and 258 is kept", std::string(257, 'a') + pair + "a", 259},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> field(c.field.begin(), c.field.end());  // no terminator: the field's end ends it
    const std::u16string name = SaveDataName(field.data(), field.size());
    EXPECT_EQ(name.size(), c.units);
    EXPECT_FALSE(name.back() >= 0xD800 && name.back() <= 0xDBFF);
  }
}

}  // namespace
}  // namespace vlm
