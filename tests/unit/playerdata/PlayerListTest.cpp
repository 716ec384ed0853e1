/*
 * Tests the player list manager against a per-user game folder. Each test writes save images and a
 * scrambled list file, calls Load, then reads counts, slots, tokens and names, or saves and reads
 * the file back. The cases cover which registered players survive loading, how free slots are
 * chosen and cleared, how LastSelect is stored, how trial info is read and written, and how values
 * that cannot be stored make a save fail. Boxes the manager shows collect in fake.boxes.shown,
 * which tests check or clear between steps.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerDataFixture.h"
#include "core/MessageBoxes.h"
#include "playerdata/PlayerList.h"

namespace vlm::test {
namespace {

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class PlayerListTest : public PlayerDataTest {
 protected:
  // Resetting the silent-mode cache here and in the destructor means no test sees a value cached
  // by another.
  PlayerListTest() {
    ResetSilentModeCache();
    // The list's folder must exist before the first test step, because a Load on a fresh folder
    // writes the empty list there.
    std::filesystem::create_directories(Folder());
  }
  ~PlayerListTest() override { ResetSilentModeCache(); }

  std::string ListPath() const { return Folder() + ScrambleFileName(kPlayerListFileName); }
  void WriteList(const std::string& text, const std::string& user = kUser) const {
    std::string bytes = text;
    // The same keyed scramble is applied in place to encode here and to decode in ReadList, so the
    // tests rely on it undoing itself under the same user key.
    ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), UserNameKey(user));
    dir.Write("My Games/VALMORA/" + ScrambleFileName(kPlayerListFileName), bytes);
  }
  std::string ReadList(const std::string& user = kUser) const {
    std::string bytes = dir.Read("My Games/VALMORA/" + ScrambleFileName(kPlayerListFileName));
    ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), UserNameKey(user));
    return bytes;
  }
  // Wraps a PlayerList element with the given attributes and children in the declaration and the
  // Valmora root.
  static std::string List(const std::string& playerListAttributes, const std::string& children) {
    return std::string(kDecl) + "<Valmora>\n\t<PlayerList " + playerListAttributes + ">\n" + children +
           "\t</PlayerList>\n</Valmora>\n";
  }

  // Made with the fixture before each test body; tests that check what a new start reads from disk
  // build a second manager instead.
  PlayerListManager list;
};

TEST_F(PlayerListTest, FreshLoadWritesTheEmptyList) {
  EXPECT_TRUE(list.Load());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.LastSelect(), -1);
  // A missing list is written at once as an empty one; its stored LastSelect of "0" reads back as
  // -1.
  EXPECT_EQ(ReadList(), std::string(kDecl) + "<Valmora>\n\t<PlayerList Version=\"0.9.0\" LastSelect=\"0\"/>\n</Valmora>\n");
  EXPECT_TRUE(fake.boxes.shown.empty());
}

// Scrambled with another user's key, the file does not read as a list, so Load fails with the
// damaged-list box, and the next Save replaces it with an empty list.
TEST_F(PlayerListTest, AnotherUsersFileIsReportedAndReplacedAtTheNextSave) {
  WriteSave(0, ValidImage());
  WriteList(List("Version=\"0.9.0\" LastSelect=\"1\"", "\t\t<Player Number=\"1\" Token=\"t1\" YahooUser=\"0\"/>\n"),
            "someone else");
  EXPECT_FALSE(list.Load());
  EXPECT_EQ(list.Count(), 0);
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(fake.boxes.shown[0].caption, u"確認");
  EXPECT_EQ(fake.boxes.shown[0].text, kXmlDamagedPlayerListText);

  EXPECT_TRUE(list.Save());
  EXPECT_EQ(ReadList(), std::string(kDecl) + "<Valmora>\n\t<PlayerList Version=\"0.9.0\" LastSelect=\"0\"/>\n</Valmora>\n");
  fake.boxes.shown.clear();
  EXPECT_TRUE(list.Load());
  EXPECT_TRUE(fake.boxes.shown.empty());
}

TEST_F(PlayerListTest, MissingRootOrListGivesFalseWithoutMessage) {
  // A wrong root or a root without PlayerList fails silently, unlike the unreadable file above.
  for (const std::string& text : {std::string(kDecl) + "<Other/>\n", std::string(kDecl) + "<Valmora>\n</Valmora>\n"}) {
    WriteList(text);
    EXPECT_FALSE(list.Load());
  }
  EXPECT_TRUE(fake.boxes.shown.empty());
}

// Number is the slot plus one. Kept, in file order: 3 (slot 2), the damaged 6 (slot 5), token-less
// 1 (slot 0) and 7 (slot 6). Dropped: 0 and 10 out of range, hidden 4, short 5, 9 without a save,
// and the second 3.
TEST_F(PlayerListTest, LoadTakesOnlyPlayersWithReadableVisibleSaveData) {
  WriteSave(0, ValidImage());     // Number 1
  WriteSave(2, ValidImage());     // Number 3
  WriteSave(3, ValidImage(1));    // Number 4: hidden
  auto shortSave = ValidImage();  // Number 5: short
  // The image is cut to 32767 bytes, which Load treats as too short and skips without a message.
  shortSave.resize(32767);
  WriteSave(4, shortSave);
  auto broken = ValidImage();  // Number 6: damaged header
  broken[0] = 0;
  WriteSave(5, broken);
  WriteSave(6, ValidImage());  // Number 7
  WriteList(List("Version=\"0.9.0\" LastSelect=\"3\"",
                 "\t\t<Player Number=\"0\" Token=\"zero\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"3\" Token=\"three\" YahooUser=\"2\"/>\n"
                 "\t\t<Player Number=\"10\" Token=\"ten\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"4\" Token=\"hidden\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"5\" Token=\"short\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"6\" Token=\"broken\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"9\" Token=\"nosave\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"1\" YahooUser=\"1\"/>\n"
                 "\t\t<Player Number=\"3\" Token=\"again\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"7\" Token=\"seven\" YahooUser=\"1\"/>\n"));
  ASSERT_TRUE(list.Load());
  // The stored "3" reads back one lower.
  EXPECT_EQ(list.LastSelect(), 2);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Slot(0), 2);
  EXPECT_EQ(list.PlayerToken(0), "three");
  EXPECT_EQ(list.IsYahooUser(0), 0);  // "2" is not a Yahoo! user
  // The damaged save's player is listed in file order, without a character name.
  EXPECT_EQ(list.Slot(1), 5);
  EXPECT_EQ(list.PlayerToken(1), "broken");
  EXPECT_EQ(list.CharacterName(1), u"キャラ未作成");
  EXPECT_EQ(list.Slot(2), 0);
  EXPECT_EQ(list.PlayerToken(2), "");
  EXPECT_EQ(list.IsYahooUser(2), 1);
  EXPECT_EQ(list.Slot(3), 6);
  EXPECT_EQ(list.PlayerToken(3), "seven");
  EXPECT_FALSE(list.AddedNow(0));
  // Only kept entries mark a slot; slots 3 and 4 have save files but no kept player.
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(list.SlotInUse(slot), slot == 0 || slot == 2 || slot == 5 || slot == 6) << slot;
  // Only the damaged header spoke up.
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::Warning);
  // Rows outside the list.
  EXPECT_EQ(list.Slot(4), -1);
  EXPECT_EQ(list.Slot(-1), -1);
  EXPECT_EQ(list.PlayerToken(5), "");
  EXPECT_EQ(list.IsYahooUser(5), 0);
  EXPECT_EQ(list.CharacterName(5), u"キャラ未作成");
}

TEST_F(PlayerListTest, ADamagedSaveKeepsItsRegistrationUntilItIsRepaired) {
  WriteSave(0, ValidImage());
  auto broken = ValidImage();
  broken[0] = 0;
  WriteSave(1, broken);
  WriteList(List("Version=\"0.9.0\" LastSelect=\"0\"",
                 "\t\t<Player Number=\"1\" Token=\"a\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"2\" Token=\"b\" YahooUser=\"1\"/>\n"));
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.Count(), 2);
  // A new registration takes another slot and leaves the damaged save alone.
  bool error = false;
  // The lowest slot that is neither in use nor registered is 2, so the damaged slot 1 and its file
  // stay untouched.
  ASSERT_TRUE(list.AddPlayer("new", 0, error));
  EXPECT_EQ(list.Slot(2), 2);
  EXPECT_TRUE(Sys().files->Exists(dir.File(SlotDir(1) + "save/bin/system.bin")));
  ASSERT_TRUE(list.Save());
  EXPECT_NE(ReadList().find("<Player Number=\"2\" Token=\"b\" YahooUser=\"1\"/>"), std::string::npos);
  // Once the save is readable again the player is back ("new" has no save data yet, so it is
  // not listed until the game has made one).
  WriteSave(1, ValidImage());
  PlayerListManager again;
  // "new" has no save data in slot 2, so only the two original players come back.
  ASSERT_TRUE(again.Load());
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.PlayerToken(1), "b");
  EXPECT_EQ(again.Slot(1), 1);
}

TEST_F(PlayerListTest, LastSelectIsStoredPlusOneWithinRange) {
  struct Case {
    int lastSelect;
    const char* stored;
    int readBack;
  } cases[] = {{-1, "0", -1}, {0, "1", 0}, {10, "11", 10}, {11, "0", -1}, {-5, "0", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastSelect);
    list.SetLastSelect(c.lastSelect);
    ASSERT_TRUE(list.Save());
    EXPECT_NE(ReadList().find(std::string("LastSelect=\"") + c.stored + "\""), std::string::npos);
    PlayerListManager again;
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.LastSelect(), c.readBack);
  }
  WriteList(List("Version=\"0.9.0\"", ""));
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.LastSelect(), -1);
}

TEST_F(PlayerListTest, AddPlayerFillsTheLowestGapAfterClearingIt) {
  for (int slot : {0, 2, 3}) WriteSave(slot, ValidImage());
  WriteList(List("Version=\"0.9.0\" LastSelect=\"0\"",
                 "\t\t<Player Number=\"4\" Token=\"d\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"1\" Token=\"a\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"3\" Token=\"c\" YahooUser=\"1\"/>\n"));
  // Loaded entries take slots 3, 0 and 2, leaving 1 as the lowest gap.
  ASSERT_TRUE(list.Load());
  // Slot 1 holds a left-over save with a damaged header and a character file.
  auto broken = ValidImage();
  broken[10] = 0;
  WriteSave(1, broken);
  dir.Write(SlotDir(1) + "save/bin/00chara.bin", "old");

  bool error = false;
  // The leftover damaged save in slot 1 is removed with its character file; reading it sets error
  // and shows one box. The second argument is what the saved file shows as YahooUser.
  ASSERT_TRUE(list.AddPlayer("new", 1, error));
  EXPECT_TRUE(error);
  EXPECT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_FALSE(Sys().files->Exists(dir.File(SlotDir(1) + "save/bin/system.bin")));
  EXPECT_FALSE(Sys().files->Exists(dir.File(SlotDir(1) + "save/bin/00chara.bin")));
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Slot(3), 1);
  EXPECT_EQ(list.PlayerToken(3), "new");
  EXPECT_TRUE(list.AddedNow(3));
  EXPECT_TRUE(list.SlotInUse(1));

  ASSERT_TRUE(list.Save());
  // New entries are appended after the loaded ones, in row order.
  EXPECT_NE(ReadList().find("\t\t<Player Number=\"3\" Token=\"c\" YahooUser=\"1\"/>\n"
                            "\t\t<Player Number=\"2\" Token=\"new\" YahooUser=\"1\"/>\n"),
            std::string::npos);

  error = false;
  // Slots 4 to 8 take the next five players; the tenth is refused once nine are listed.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(list.AddPlayer("more", 0, error));
  EXPECT_FALSE(list.AddPlayer("tenth", 0, error));
  EXPECT_EQ(list.Count(), 9);
  // Row 0 is the first loaded entry, Number 4, so slot 3 frees and the next player takes it at the
  // last row.
  list.RemoveEntry(0);  // slot 3 frees up
  EXPECT_FALSE(list.SlotInUse(3));
  EXPECT_TRUE(list.AddPlayer("again", 0, error));
  EXPECT_EQ(list.Slot(8), 3);
}

TEST_F(PlayerListTest, TrialInfoNeedsIdAndTokenAndReadsOnlyWhatIsThere) {
  list.SetTrialId("device");
  ASSERT_TRUE(list.Save());
  // TrialInfo is written only once both an ID and a token are held.
  EXPECT_EQ(ReadList().find("TrialInfo"), std::string::npos);  // no token yet

  list.SetTrialToken("secret");
  list.SetTrialToken("");  // an empty text changes nothing
  list.SetTrialCode("");
  ASSERT_TRUE(list.Save());
  // The empty token is ignored, but the empty code is still written.
  EXPECT_NE(ReadList().find("\t\t<TrialInfo ID=\"device\" Token=\"secret\" Code=\"\"/>\n"), std::string::npos);

  // A TrialInfo with only an ID keeps the token held so far; valid easy-play save data marks slot 9.
  WriteSave(9, ValidImage());
  WriteList(List("Version=\"0.9.0\" LastSelect=\"0\"", "\t\t<TrialInfo ID=\"other\"/>\n"));
  // The same manager reloads, so the token it held before survives a TrialInfo that carries only
  // an ID.
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.TrialId(), "other");
  EXPECT_EQ(list.TrialToken(), "secret");
  EXPECT_TRUE(list.SlotInUse(9));
  EXPECT_EQ(list.TrialCharacterName(), u"キャラ未作成");

  // A damaged easy-play save: its own message, and slot 9 stays as it was.
  PlayerListManager fresh;
  auto broken = ValidImage();
  broken[0] = 14;
  WriteSave(9, broken);
  ASSERT_TRUE(fresh.Load());
  EXPECT_FALSE(fresh.SlotInUse(9));
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  // A damaged easy-play save shows its own message, not the player warning, and does not mark slot
  // 9.
  EXPECT_EQ(fake.boxes.shown[0].text, u"save data read error 5.");
}

TEST_F(PlayerListTest, AValueWithAQuoteIsNeverWrittenNorDroppedSilently) {
  // The file as saved with one good player; then a value that cannot be written makes the save
  // fail and leaves that file as it was, so no registered player goes missing.
  WriteSave(0, ValidImage());
  WriteSave(1, ValidImage());
  bool error = false;
  ASSERT_TRUE(list.AddPlayer("good", 0, error));
  ASSERT_TRUE(list.Save());
  const std::string before = ReadList();
  // The token holds a quote and markup; AddPlayer accepts it, and the failure only comes at Save.
  ASSERT_TRUE(list.AddPlayer("x\"/><Player Number=\"1\" Token=\"evil", 0, error));
  EXPECT_FALSE(list.Save());
  EXPECT_EQ(ReadList(), before);

  PlayerListManager other;
  other.SetTrialId("id\"");
  other.SetTrialToken("token");
  EXPECT_FALSE(other.Save());
  EXPECT_EQ(ReadList(), before);
  // A quote in any value makes the document builder return null, while angle brackets and
  // ampersands are accepted.
  EXPECT_TRUE(BuildPlayerListDocument(-1, "id", "tok", "co\"de", {}) == nullptr);
  EXPECT_TRUE(BuildPlayerListDocument(-1, "id", "tok", "code<>&", {{0, "a<b>", 0, 0}}) != nullptr);
}

TEST(PlayerValues, WhatTheLauncherTakesFromTheService) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},           {"0123abcdef", true},    {"a b-c_d.e~f!#$%&'()*+,/:;=?@[]^`{|}", true},
      {"\x82\xa0", true},   {"a\"b", false},          {"a<b", false},
      {"a>b", false},       {"a\nb", false},          {"a\rb", false},
      {"a\tb", false},      {std::string("a\0b", 3), false}, {"a\x7f", false},
      {"\x1f", false},
  };
  // Quotes, angle brackets and control bytes (tab, CR, LF, NUL, 0x1F, DEL) are refused; empty
  // text, printable punctuation and bytes above 0x7F pass.
  for (const auto& [value, ok] : cases) EXPECT_EQ(IsStorablePlayerValue(value), ok) << value;
}

TEST_F(PlayerListTest, CharacterNamesComeFromTheEntrysSlot) {
  SaveDataSummary s;
  s.formatMark = savedata::kFormatMark;
  s.validMark = savedata::kValidMark;
  s.firstIndex = 0;
  s.characterNames[0] = "ヴァル";
  WriteSave(4, BuildSaveDataImage(s));
  WriteSave(1, ValidImage());
  WriteList(List("Version=\"0.9.0\" LastSelect=\"0\"",
                 "\t\t<Player Number=\"2\" Token=\"a\" YahooUser=\"0\"/>\n"
                 "\t\t<Player Number=\"5\" Token=\"b\" YahooUser=\"0\"/>\n"));
  // Each entry's name comes from the save in its own slot: Number 5 reads slot 4's "ヴァル", while
  // slot 1's image holds no name and gives the placeholder.
  ASSERT_TRUE(list.Load());
  EXPECT_EQ(list.CharacterName(0), u"キャラ未作成");
  EXPECT_EQ(list.CharacterName(1), u"ヴァル");
}

}  // namespace
}  // namespace vlm::test
