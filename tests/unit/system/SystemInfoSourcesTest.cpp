// The system information's sources gathered from the player list and the configuration records.
#include <gtest/gtest.h>

#include "support/FakePorts.h"
#include "playerdata/PlayerList.h"
#include "system/SystemInfoSources.h"

namespace vlm {
namespace {

TEST(SystemInfoSources, PlayersInListOrderWithTheirFoldersRecords) {
  test::FakePlatform platform;
  PlayerListManager players;
  bool error = false;
  ASSERT_TRUE(players.AddPlayer("first", 0, error));
  ASSERT_TRUE(players.AddPlayer("second", 0, error));
  ASSERT_TRUE(players.AddPlayer("third", 0, error));

  SystemInfo holder;
  holder.entries = {{u"SYSID", u"Unknown"}};
  LauncherSideInfo launcher;
  launcher.profileList = {11, 4, 0, 10, 9};  // the third player's position lies outside the list
  launcher.virtualPad = {1, 0, 1};
  launcher.padNames = {u"Pad"};
  launcher.oneDriveStatus = u"100";
  std::vector<int> asked;
  auto config = [&](int record) {
    asked.push_back(record);
    PlayerConfigView v;
    v.environment = {{u"ScreenMode", u"FullScreen"}};
    v.window[6] = record;  // BGMLevel tells the records apart
    return v;
  };

  SystemInfoSources s = GatherSystemInfoSources(holder, players, launcher, config);
  EXPECT_EQ(asked, (std::vector<int>{4, 0, 10}));
  ASSERT_EQ(s.players.size(), 3u);
  EXPECT_EQ(s.players[0].window[6], 4);
  EXPECT_EQ(s.players[2].window[6], 10);
  EXPECT_EQ(s.players[1].playerName, players.CharacterName(1));
  EXPECT_EQ(s.supportId, u"");

  // The support id comes through the ANSI code page.
  players.SetTrialCode("\x83\x41-42");
  s = GatherSystemInfoSources(holder, players, launcher, config);
  EXPECT_EQ(s.supportId, u"ア-42");
  std::u16string text = SystemInfoText(ComposeSystemInfo(s));
  const std::u16string head = u"SYSID                         = Unknown\nSUPID                         = ア-42\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
}

}  // namespace
}  // namespace vlm
