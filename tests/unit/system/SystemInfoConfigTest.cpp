// The players' blocks and the launcher settings taken from the configuration's records.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Paths.h"
#include "config/GameConfig.h"
#include "platform/Platform.h"
#include "playerdata/PlayerList.h"
#include "support/FakePorts.h"
#include "system/SystemInfoConfig.h"

namespace vlm {
namespace {

class SystemInfoConfigTest : public ::testing::Test {
 protected:
  // Pointing both shell folders into the temporary directory keeps the configuration files written
  // by the tests inside it; the preset SYSID entry becomes the first line of every composed text.
  void SetUp() override {
    fake.shellFolders.personal = Sys().codePage->ToWide(dir.path() + "Documents");
    fake.shellFolders.appData = Sys().codePage->ToWide(dir.path() + "AppData/Roaming");
    holder.entries = {{u"SYSID", u"Unknown"}};
  }
  void AddPlayers(int n) {
    bool error = false;
    for (int i = 0; i < n; ++i) ASSERT_TRUE(players.AddPlayer("token" + std::to_string(i), 0, error));
  }
  // The lines of the block that begins at the n-th "PlayerName".
  std::vector<InfoLine> Block(const std::vector<InfoLine>& lines, int n) {
    // Counting PlayerName keys from -1 stops at the n-th one; the block then runs to the next
    // blank line, and an n beyond the players gives an empty block.
    auto it = lines.begin();
    for (int seen = -1; it != lines.end(); ++it) {
      if (it->key == u"PlayerName" && ++seen == n) break;
    }
    std::vector<InfoLine> block;
    for (; it != lines.end() && !it->IsBlank(); ++it) block.push_back(*it);
    return block;
  }
  static std::u16string ValueOf(const std::vector<InfoLine>& block, const std::u16string& key) {
    for (const InfoLine& l : block)
      if (l.key == key) return l.value;
    // The sentinel tells an absent key apart from one with an empty value.
    return u"<none>";
  }

  test::FakePlatform fake;
  test::TempDir dir;
  PlayerListManager players;
  GameConfig config;
  SystemInfo holder;
};

TEST_F(SystemInfoConfigTest, EachPlayerShowsTheRecordOfItsFolder) {
  AddPlayers(2);
  // Player positions 0 and 1 read profileList[1] and profileList[2], so the first player shows
  // record 4 and the second record 2.
  config.profileList = {11, 4, 2, 10, 9};
  ProfileSettings& first = config.records[4];
  first[kScreenMode] = vocab::FullScreen;
  first[kMonitor] = vocab::CurrentMonitor;
  first.window[win::ButtonCaptionType] = 2;
  first.window[win::SpecialDecideType] = 1;
  first.window[win::PadGUIDInstance3] = 7;
  config.records[2].window[win::BGMLevel] = 7;
  // The current profile (launcher-wide, record 10) gives the virtual pad rows.
  config.records[10].virtualPad[vpad::isEnable] = 1;
  config.records[10].virtualPad[vpad::Size] = 0;
  config.records[10].virtualPad[vpad::UseTouchChar] = 1;
  // Record 4's disabled virtual pad must not show: the rows below read record 10's enabled pad,
  // size 0 as BigType and touch character as Enable.
  config.records[4].virtualPad[vpad::isEnable] = 0;

  const auto lines = ComposeSystemInfo(GatherSystemInfoSources(
      holder, players, LauncherSideOf(config, {u"Pad A"}, u"111"), ConfigRecordsOf(config)));

  // The hardware line, the one pad, a blank line, the launcher rows, then two blank lines before
  // the first player's block.
  const std::vector<InfoLine> head = {{u"SYSID", u"Unknown"}, {u"ConnectedPad01", u"Pad A"}, {},
                                      {u"VirtualPad", u"BigType"}, {u"TouchCharacter", u"Enable"},
                                      {u"OneDriveUsageStatus", u"111"}, {}, {}};
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(std::vector<InfoLine>(lines.begin(), lines.begin() + head.size()), head);

  const auto a = Block(lines, 0), b = Block(lines, 1);
  EXPECT_EQ(ValueOf(a, u"ScreenMode"), u"FullScreen");
  EXPECT_EQ(ValueOf(a, u"ButtonCaptionType"), u"XBOX_TYPE");
  EXPECT_EQ(ValueOf(a, u"SpecialDecideType"), u"TYPE_B");
  // PadGUIDInstance3 set to 7 shows as true; the second player's record leaves it 0, which shows
  // as false.
  EXPECT_EQ(ValueOf(a, u"SelectedPad"), u"true");
  EXPECT_EQ(ValueOf(b, u"ScreenMode"), u"NormalWindow");
  EXPECT_EQ(ValueOf(b, u"BGMLevel"), u"7");
  EXPECT_EQ(ValueOf(b, u"SelectedPad"), u"false");
  // Environment values follow the file's key order; the excluded ones and the preset numbers are out.
  ASSERT_GE(a.size(), 4u);
  // Index 0 is PlayerName, so VersionNum and ScreenMode follow directly, with Monitor dropped
  // though it was set.
  EXPECT_EQ(a[1].key, u"VersionNum");
  EXPECT_EQ(a[2].key, u"ScreenMode");
  for (const char16_t* key : {u"Monitor", u"KeyboardPresetType", u"PadPresetType", u"MousePresetType",
                              u"UIScaleValue", u"BGMVolume", u"PadGUIDInstance1", u"TouchLongPushMilliSecond"})
    EXPECT_EQ(ValueOf(a, key), u"<none>") << std::string(key, key + std::char_traits<char16_t>::length(key));
}

TEST_F(SystemInfoConfigTest, RecordOutsideTheRecordsReadsTheLauncherWideOne) {
  config.records[10].window[win::BGMLevel] = 3;
  PlayerConfigSource source = ConfigRecordsOf(config);
  // -1 and 11 fall just outside 0..10 and 99 far beyond; all three read record 10's BGMLevel of 3.
  for (int record : {-1, 11, 99}) EXPECT_EQ(source(record).window[win::BGMLevel], 3) << record;
}

TEST_F(SystemInfoConfigTest, ProfilesAreReadAgainFromTheirFilesBeforeTheBlocks) {
  AddPlayers(1);
  config.profileList = {11, 4, 10, 9};
  // The game wrote FullScreen into the player's files; the launcher's record still says otherwise.
  config.currentPosition = 1;
  // profileList[1] is record 4, the record player 0 reads; the three saves put FullScreen into its
  // files before the record in memory is changed back.
  config.Current()[kScreenMode] = vocab::FullScreen;
  ASSERT_TRUE(config.SaveEnvironmentOption());
  ASSERT_TRUE(config.SaveKeyConfig());
  ASSERT_TRUE(config.SaveButtonCaptions());
  config.currentPosition = -1;
  config.records[4][kScreenMode] = vocab::NormalWindow;

  // FullScreen in the block shows the lines were built from the saved files rather than the
  // in-memory NormalWindow.
  const auto lines = BuildSystemInfoLines(holder, config, players, {}, u"100");
  EXPECT_EQ(ValueOf(Block(lines, 0), u"ScreenMode"), u"FullScreen");
  EXPECT_EQ(config.currentPosition, -1);  // the current profile stays
}

}  // namespace
}  // namespace vlm
