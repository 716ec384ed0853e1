// A registered player whose save data has a damaged header: listed in file order under its number
// without a character name, counted against the nine slots, warned about at every start, and
// removable with its files like any other player.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerDataFixture.h"
#include "playerdata/PlayerList.h"

namespace vlm::test {
namespace {

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class DamagedSaveTest : public PlayerDataTest {
 protected:
  DamagedSaveTest() { std::filesystem::create_directories(Folder()); }

  void WriteList(const std::string& players) const {
    std::string bytes = std::string(kDecl) + "<Valmora>\n\t<PlayerList Version=\"0.9.0\" LastSelect=\"0\">\n" +
                        players + "\t</PlayerList>\n</Valmora>\n";
    ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), UserNameKey(kUser));
    dir.Write("My Games/VALMORA/" + ScrambleFileName(kPlayerListFileName), bytes);
  }
  static std::string Player(int number, const std::string& token) {
    return "\t\t<Player Number=\"" + std::to_string(number) + "\" Token=\"" + token + "\" YahooUser=\"0\"/>\n";
  }
  // A save whose valid mark is wrong, though its first record still holds a name.
  static std::vector<uint8_t> DamagedImage() {
    SaveDataSummary s;
    s.formatMark = savedata::kFormatMark;
    s.validMark = 0;
    s.firstIndex = 0;
    s.characterNames[0] = "Hero";
    return BuildSaveDataImage(s);
  }
  bool SaveExists(int slot) const { return Sys().files->Exists(dir.File(SlotDir(slot) + "save/bin/system.bin")); }
};

TEST_F(DamagedSaveTest, ListedInFileOrderWithoutANameAndWarnedAtEveryStart) {
  WriteSave(0, ValidImage());
  WriteSave(3, DamagedImage());
  WriteSave(6, ValidImage());
  WriteList(Player(1, "a") + Player(4, "damaged") + Player(7, "b"));
  for (int start = 0; start < 2; ++start) {
    fake.boxes.shown.clear();
    PlayerListManager list;
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.Count(), 3) << start;
    EXPECT_EQ(list.Slot(1), 3) << start;  // shown as player 4
    EXPECT_EQ(list.PlayerToken(1), "damaged") << start;
    EXPECT_EQ(list.CharacterName(1), kNoCharacterName) << start;  // not the "Hero" of the damaged data
    EXPECT_EQ(list.Slot(2), 6) << start;
    ASSERT_EQ(fake.boxes.shown.size(), 1u) << start;
    EXPECT_EQ(fake.boxes.shown[0].text, u"セーブファイルの読み込みに失敗しました。") << start;
    EXPECT_TRUE(list.Save());
  }
}

TEST_F(DamagedSaveTest, DeletedLikeAnyPlayerAndItsSlotIsFreeAgain) {
  WriteSave(0, ValidImage());
  WriteSave(3, DamagedImage());
  dir.Write(SlotDir(3) + "save/bin/00chara.bin", "c");
  WriteList(Player(4, "damaged") + Player(1, "a"));
  PlayerListManager list;
  ASSERT_TRUE(list.Load());
  ASSERT_EQ(list.Count(), 2);
  ASSERT_EQ(list.Slot(0), 3);
  // What the delete button does after the question was answered with OK.
  ASSERT_TRUE(list.DeleteSlotFiles(list.Slot(0)));
  list.RemoveEntry(0);
  ASSERT_TRUE(list.Save());
  EXPECT_FALSE(SaveExists(3));
  EXPECT_FALSE(Sys().files->Exists(dir.File(SlotDir(3) + "save/bin/00chara.bin")));
  EXPECT_FALSE(list.SlotInUse(3));

  fake.boxes.shown.clear();
  PlayerListManager again;
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.Count(), 1);
  EXPECT_EQ(again.PlayerToken(0), "a");
  EXPECT_TRUE(fake.boxes.shown.empty());  // no warning any more
}

TEST_F(DamagedSaveTest, CountsAgainstTheNineSlots) {
  std::string players;
  for (int slot = 0; slot < kPlayerSlots; ++slot) {
    WriteSave(slot, slot == 4 ? DamagedImage() : ValidImage());
    players += Player(slot + 1, "p" + std::to_string(slot));
  }
  WriteList(players);
  PlayerListManager list;
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.Count(), kPlayerSlots);
  bool error = false;
  EXPECT_FALSE(list.AddPlayer("tenth", 0, error));
  EXPECT_TRUE(SaveExists(4));
  // Once it is deleted, its slot takes the next player.
  ASSERT_TRUE(list.DeleteSlotFiles(4));
  list.RemoveEntry(4);
  ASSERT_TRUE(list.AddPlayer("tenth", 0, error));
  EXPECT_EQ(list.Slot(list.Count() - 1), 4);
}

}  // namespace
}  // namespace vlm::test
