/*
 * Tests SaveDataManager against save files written through the player-data fixture. It covers
 * which file sizes ReadSlot accepts, what each slot's buffer keeps after a failed read, and which
 * message box each header fault shows. It also covers how CharacterName and TrialCharacterName
 * pick a name from the five records, and which files DeleteSlotFiles removes. Every test gets a
 * fresh fixture and manager, so buffers start zero-filled. SaveDataName and ReadSaveDataSummary
 * are checked directly on byte vectors.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PlayerDataFixture.h"

namespace vlm::test {
namespace {

using namespace savedata;

class SaveDataManagerTest : public PlayerDataTest {
 protected:
  std::string SavePath(int slot) const { return SlotDir(slot) + "save/bin/system.bin"; }
  SaveDataManager manager;
};

// Slot 3 is rewritten for each size, with the valid head padded or cut. One byte short of 32768
// fails and longer files succeed, but neither outcome counts as a header fault or shows a box.
TEST_F(SaveDataManagerTest, ReadsOnlyWholeFilesWithTheirFirst32KiB) {
  struct Case {
    size_t size;
    bool ok;
  } cases[] = {{32768, true}, {32767, false}, {40000, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto image = ValidImage();
    image.resize(c.size, 0x5A);
    WriteSave(3, image);
    bool fault = false;
    EXPECT_EQ(manager.ReadSlot(3, fault), c.ok);
    EXPECT_FALSE(fault);
  }
  EXPECT_TRUE(fake.boxes.shown.empty());
  // Even a short read replaces the buffer: the empty file left it zero-filled.
  EXPECT_EQ(manager.Buffer(3)[0], 0);
}

// The buffer is compared with the plain image the test built, over kSize bytes only.
TEST_F(SaveDataManagerTest, BufferHoldsTheUnscrambledHead) {
  auto image = ValidImage();
  image.resize(40000, 0x5A);
  WriteSave(4, image);
  bool fault = false;
  ASSERT_TRUE(manager.ReadSlot(4, fault));
  EXPECT_EQ(0, std::memcmp(manager.Buffer(4), image.data(), kSize));
}

// Slot 1's buffer is filled first from a valid file, so the later failures can be seen to leave it
// alone.
TEST_F(SaveDataManagerTest, MissingOrReadOnlyFilesFailSilentlyAndKeepTheBuffer) {
  WriteSave(1, ValidImage());
  bool fault = false;
  ASSERT_TRUE(manager.ReadSlot(1, fault));

  // Marking system.bin read-only in the fake file store makes the next read of slot 1 fail, even
  // though a zero image was just written there.
  saveFiles.readOnly.insert("system.bin");
  WriteSave(1, std::vector<uint8_t>(kSize, 0));
  EXPECT_FALSE(manager.ReadSlot(1, fault));
  EXPECT_EQ(manager.Buffer(1)[kFormatMarkOffset], kFormatMark);  // unchanged
  EXPECT_FALSE(manager.ReadSlot(2, fault));                      // no file at all
  EXPECT_FALSE(manager.ReadSlot(9, fault));                      // not a player slot
  EXPECT_FALSE(manager.ReadSlot(-1, fault));
  EXPECT_FALSE(fault);
  EXPECT_TRUE(fake.boxes.shown.empty());
}

// The shown boxes are cleared for each image, so the count of one holds per image. A wrong format
// mark and a wrong valid mark raise the same warning box, marked as owned.
TEST_F(SaveDataManagerTest, HeaderFaultsShowTheirOwnMessages) {
  auto wrongFormat = ValidImage();
  wrongFormat[kFormatMarkOffset] = 12;
  auto wrongValid = ValidImage();
  wrongValid[kValidMarkOffset + 1] = 1;  // 0x0101
  for (const auto& image : {wrongFormat, wrongValid}) {
    fake.boxes.shown.clear();
    WriteSave(0, image);
    bool fault = false;
    EXPECT_FALSE(manager.ReadSlot(0, fault));
    EXPECT_TRUE(fault);
    ASSERT_EQ(fake.boxes.shown.size(), 1u);
    EXPECT_EQ(fake.boxes.shown[0].caption, u"ヴァルモラ　オンライン　【ランチャー】");
    EXPECT_EQ(fake.boxes.shown[0].text, u"セーブファイルの読み込みに失敗しました。");
    EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(fake.boxes.shown[0].owned);
  }

  // The trial slot reports the same fault with a different box: English caption and text, no icon,
  // not owned.
  fake.boxes.shown.clear();
  WriteSave(9, wrongFormat);
  bool fault = false;
  EXPECT_FALSE(manager.ReadTrialSlot(fault));
  EXPECT_TRUE(fault);
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(fake.boxes.shown[0].caption, u"error");
  EXPECT_EQ(fake.boxes.shown[0].text, u"save data read error 5.");
  EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::None);
  EXPECT_FALSE(fake.boxes.shown[0].owned);

  // The trial save lives in Players/99/.
  WriteSave(9, ValidImage());
  // The failed trial read above set fault, so it is reset before the good read is expected to
  // leave it false.
  fault = false;
  EXPECT_TRUE(manager.ReadTrialSlot(fault));
  EXPECT_FALSE(fault);
}

// Silent mode hides the box but still sets fault. The save is written for a different user name
// than the fixture's, and ReadSlot treats that like a broken header.
TEST_F(SaveDataManagerTest, AnotherUsersSaveIsAHeaderFaultAndSilentModeHidesTheBox) {
  FixtureSilent() = true;
  WriteSave(5, ValidImage(), "someone else");
  bool fault = false;
  EXPECT_FALSE(manager.ReadSlot(5, fault));
  EXPECT_TRUE(fault);
  EXPECT_TRUE(fake.boxes.shown.empty());
}

TEST_F(SaveDataManagerTest, NoGameFolderReadsAndDeletesNothing) {
  WriteSave(0, ValidImage());
  PlayerDataHooks().gameFolder = nullptr;
  bool fault = false;
  EXPECT_FALSE(manager.ReadSlot(0, fault));
  EXPECT_FALSE(manager.DeleteSlotFiles(0));
  EXPECT_TRUE(Sys().files->Exists(dir.File(SavePath(0))));
}

// Record names for the CharacterName cases: {second name, character name} per record.
struct NameCase {
  const char* label;
  uint8_t first, second;
  std::array<std::pair<const char*, const char*>, 5> records;
  std::u16string expected, expectedTrial;
};

// For a slot the cases show this order: the first index's character name if it is in range and
// non-empty, then the second index's, then the first record in order holding a name of either
// kind, then the placeholder. The trial name ignores the second index and second names: with
// indexes 7 and 2 it scans and takes record 0's A, and with only S3 present it gives the
// placeholder.
TEST_F(SaveDataManagerTest, CharacterNameRules) {
  const NameCase cases[] = {
      {"first index wins", 1, 2, {{{"", "A"}, {"", "B"}, {"", "C"}, {"", ""}, {"", ""}}}, u"B", u"B"},
      {"first out of range, second used", 7, 2, {{{"", "A"}, {"", "B"}, {"", "C"}, {"", ""}, {"", ""}}}, u"C", u"A"},
      {"first record empty, second used", 0, 3, {{{"x", ""}, {"", ""}, {"", ""}, {"", "D"}, {"", ""}}}, u"D", u"D"},
      {"only a second name", 0xFF, 0xFF, {{{"", ""}, {"", ""}, {"", ""}, {"S3", ""}, {"", ""}}}, u"S3", u"キャラ未作成"},
      {"scan takes record order", 9, 9, {{{"", ""}, {"S1", ""}, {"", "C2"}, {"", ""}, {"", ""}}}, u"S1", u"C2"},
      {"nothing at all", 0, 0, {{{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}}, u"キャラ未作成", u"キャラ未作成"},
      {"UTF-8 name", 4, 0xFF, {{{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", "勇者ヴァル"}}}, u"勇者ヴァル", u"勇者ヴァル"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SaveDataSummary s;
    s.formatMark = kFormatMark;
    s.validMark = kValidMark;
    s.firstIndex = c.first;
    s.secondIndex = c.second;
    for (size_t k = 0; k < 5; ++k) {
      s.secondNames[k] = c.records[k].first;
      s.characterNames[k] = c.records[k].second;
    }
    // The same image goes to slot 2 and the trial slot, so both rules are checked on one set of
    // records; each case overwrites both buffers of the reused manager.
    WriteSave(2, BuildSaveDataImage(s));
    WriteSave(9, BuildSaveDataImage(s));
    bool fault = false;
    ASSERT_TRUE(manager.ReadSlot(2, fault));
    ASSERT_TRUE(manager.ReadTrialSlot(fault));
    EXPECT_EQ(manager.CharacterName(2), c.expected);
    EXPECT_EQ(manager.TrialCharacterName(), c.expectedTrial);
  }
  EXPECT_EQ(manager.CharacterName(10), u"キャラ未作成");
  EXPECT_EQ(manager.CharacterName(0), u"キャラ未作成");  // zero-filled buffer
}

// SaveDataName takes an explicit length and caps its result at 259 UTF-16 units. A full field of
// 'a' therefore gives 259 units, and a 10-byte field gives all 10.
TEST(SaveDataName, StaysWithinItsFieldAnd259Units) {
  // A field without a terminator: exactly its bytes, nothing after them.
  std::vector<uint8_t> field(kCharacterNameSize, 'a');
  EXPECT_EQ(SaveDataName(field.data(), field.size()), std::u16string(259, u'a'));
  std::vector<uint8_t> shortField(10, 'b');
  EXPECT_EQ(SaveDataName(shortField.data(), shortField.size()), std::u16string(10, u'b'));

  // 258 letters then a character outside the BMP: its surrogate pair is not cut in half.
  std::string text(258, 'c');
  text += "\xF0\x9F\x98\x80";
  std::vector<uint8_t> pair(text.begin(), text.end());
  // 258 units plus the pair's two would make 260, over the cap, so both halves are dropped.
  EXPECT_EQ(SaveDataName(pair.data(), pair.size()), std::u16string(258, u'c'));

  // A broken UTF-8 sequence at the field end does not read past it.
  std::vector<uint8_t> broken = {'x', 0xE3, 0x81};
  EXPECT_EQ(SaveDataName(broken.data(), broken.size()).substr(0, 1), u"x");
}

// The aggregate fills formatMark, validMark, hideFlag, secondIndex, firstIndex and then the two
// name arrays, in that order, as the expectations confirm.
TEST(SaveDataSummary, ShortImagesReadAsZeros) {
  auto image = BuildSaveDataImage({13, 1, 1, 2, 3, {"s0", "", "", "", ""}, {"", "", "", "", "c4"}});
  const auto full = ReadSaveDataSummary(image.data(), image.size());
  EXPECT_EQ(full.formatMark, 13);
  EXPECT_EQ(full.validMark, 1);
  EXPECT_EQ(full.hideFlag, 1);
  EXPECT_EQ(full.secondIndex, 2);
  EXPECT_EQ(full.firstIndex, 3);
  EXPECT_EQ(full.secondNames[0], "s0");
  EXPECT_EQ(full.characterNames[4], "c4");
  // A cut at 1177 bytes keeps secondIndex but zeroes firstIndex and the last name, so secondIndex
  // lies before byte 1177 and firstIndex at or after it.
  const auto cut = ReadSaveDataSummary(image.data(), 1177);
  EXPECT_EQ(cut.secondIndex, 2);
  EXPECT_EQ(cut.firstIndex, 0);
  EXPECT_EQ(cut.characterNames[4], "");
}

// The list is in the order the deletions are checked: 0 is system.bin, 1 to 5 are the character
// files 00 to 04, 6 to 8 are the scrambled names in save/Conf, and 9 to 11 are those in
// save/OfflineConf.
class DeleteSlotFilesTest : public SaveDataManagerTest {
 protected:
  std::vector<std::string> AllFiles(int slot) const {
    std::vector<std::string> files = {SlotDir(slot) + "save/bin/system.bin"};
    for (int k = 0; k < 5; ++k) files.push_back(SlotDir(slot) + "save/bin/0" + std::to_string(k) + "chara.bin");
    for (const char* sub : {"save/Conf/", "save/OfflineConf/"})
      for (const char* logical : {"EnvironmentOption.win32.xml", "KeyConfigFile.xml", "PadButtonCaption.win32.xml"})
        files.push_back(SlotDir(slot) + sub + ScrambleFileName(logical));
    return files;
  }
  void CreateAll(int slot) const {
    for (const auto& f : AllFiles(slot)) dir.Write(f, "x");
  }
  bool Present(const std::string& f) const { return Sys().files->Exists(dir.File(f)); }
};

TEST_F(DeleteSlotFilesTest, RemovesEverythingAndToleratesMissingFiles) {
  EXPECT_TRUE(manager.DeleteSlotFiles(6));  // nothing there
  CreateAll(6);
  CreateAll(7);
  dir.Write(SlotDir(6) + "save/Conf/other.xml", "keep");
  EXPECT_TRUE(manager.DeleteSlotFiles(6));
  for (const auto& f : AllFiles(6)) EXPECT_FALSE(Present(f)) << f;
  for (const auto& f : AllFiles(7)) EXPECT_TRUE(Present(f)) << f;
  EXPECT_TRUE(Present(SlotDir(6) + "save/Conf/other.xml"));
  EXPECT_FALSE(manager.DeleteSlotFiles(10));
}

TEST_F(DeleteSlotFilesTest, StopsAtTheFirstSaveFileThatCannotBeDeleted) {
  CreateAll(0);
  saveFiles.locked.insert("02chara.bin");
  EXPECT_FALSE(manager.DeleteSlotFiles(0));
  const auto files = AllFiles(0);
  // 02chara.bin is entry 3, so entries 0 to 2 are gone and everything from entry 3 on is still
  // there, config files included.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Present(files[i]), i >= 3) << files[i];

  // A configuration file that cannot be deleted does not matter.
  saveFiles.locked = {ScrambleFileName("KeyConfigFile.xml")};
  EXPECT_TRUE(manager.DeleteSlotFiles(0));
  EXPECT_TRUE(Present(files[7]));
  EXPECT_TRUE(Present(files[10]));
  EXPECT_FALSE(Present(files[8]));
}

}  // namespace
}  // namespace vlm::test
