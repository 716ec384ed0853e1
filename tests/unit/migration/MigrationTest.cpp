// Upgrading environment option and key configuration files of older versions as they are read.
#include <gtest/gtest.h>

#include "MigrationFixture.h"

namespace vlm {
namespace {

using namespace vocab;
using test::MigrationFixture;

// ---------------------------------------------------------------------------------------------
// Environment option file

class EnvMigration : public MigrationFixture {
 protected:
  // The profile list is built from player folders 0 and 4, and currentPosition -1 makes each load
  // work on the launcher-wide record. Both copies of the environment file are removed for -1, 0,
  // 4, 10 and 9, so a case loop that calls SetUp again starts with no files.
  void SetUp() override {
    MigrationFixture::SetUp();
    config.BuildProfileList({0, 4});
    config.currentPosition = -1;
    config.changeFlags = 0;
    config.SetEnvironmentDefaults();
    RemoveConf({-1, 0, 4, 10, 9}, kEnvironmentOptionFile);
  }
  // Loads the launcher-wide file written from params.
  void Load(const std::vector<std::pair<std::string, std::string>>& params) {
    WriteConf(-1, kEnvironmentOptionFile, EnvXml(params));
    // A failed assertion here ends only this helper; the calling test runs on after it.
    ASSERT_TRUE(config.LoadEnvironmentOption());
  }
  std::string Saved(bool offline = false) const { return ReadScrambled(Conf(-1, kEnvironmentOptionFile, offline)); }
};

// A 1680X1050 window on the 1920x1080 monitor is lowered to 1600X900. The two interface scales
// each move one step, and the version becomes current.
TEST_F(EnvMigration, OldWindowSizeIsFittedToTheMonitorAndTheFileRewritten) {
  Load({{"VersionNum", "6.3.0"}, {"ScreenMode", "NormalWindow"}, {"ScreenSize", "1680X1050"},
        {"UIScale", "UIScale_Small"}, {"UIScaleParty", "UIScale_Normal"}});
  EXPECT_EQ(config.Env(kScreenSize), Size1600x900);
  EXPECT_EQ(config.Env(kUIScale), UIScaleNormal);
  EXPECT_EQ(config.Env(kUIScaleParty), UIScaleBig);
  EXPECT_EQ(config.Env(kVersionNum), vocab::Version);
  // The flags must be exactly Screen, with no other bit set by the scale changes.
  EXPECT_EQ(config.changeFlags, change::Screen);
  for (const bool offline : {false, true}) {
    // The upgrade rewrites both the online and the offline copy, each with the current version
    // 7.0.0.
    EXPECT_NE(Saved(offline).find("\"VersionNum\" value=\"7.0.0\""), std::string::npos);
    EXPECT_NE(Saved(offline).find("\"ScreenSize\" value=\"1600X900\""), std::string::npos);
  }

  // A second read of the upgraded file changes nothing more.
  config.changeFlags = 0;
  // The text is captured before the reload, so the comparison after it proves that the current
  // file is read without being written again.
  const std::string upgraded = Saved();
  ASSERT_TRUE(config.LoadEnvironmentOption());
  EXPECT_EQ(config.changeFlags, 0u);
  EXPECT_EQ(Saved(), upgraded);
}

// Each case gives a 6.3.0 file one mode and size, on a monitor of the given size with the given
// adapter modes.
TEST_F(EnvMigration, ScreenModeAndSizeByMonitor) {
  struct Case {
    const char* mode;
    const char* size;
    int monitorW, monitorH;
    std::vector<DisplayMode> adapterModes;
    int wantMode, wantSize;
  } cases[] = {
      {"NormalWindow", "1680X1050", 1024, 768, {}, NonFrameWindow, 27},           // small monitor
      {"FullScreen", "1920X1080", 1280, 700, {}, NonFrameWindow, Size1920x1080},  // too low
      {"NonFrameWindow", "800X600", 1024, 768, {}, NonFrameWindow, Size800x600},  // left alone
      {"NormalWindow", "3840X2160", 1920, 1080, {}, NormalWindow, Size3840x2160},  // a table size stays
      {"NormalWindow", "1280X1024", 1366, 768, {}, NormalWindow, Size1280x720},    // lowered to the window list
      {"FullScreen", "1920X1080", 1920, 1080, {{1920, 1080}, {1280, 720}}, FullScreen, Size1920x1080},
      {"FullScreen", "2560X1440", 2560, 1440, {{1920, 1080}, {1280, 720}}, FullScreen, Size1920x1080},
      {"CurrentMonitor", "1680X1050", 1920, 1080, {}, NormalWindow, Size1600x900},  // no mode: a window
  };
  for (const Case& c : cases) {
    SetUp();
    // Set after SetUp, because SetUp puts the monitor back to 1920x1080.
    display.Monitor(c.monitorW, c.monitorH);
    display.info.modes = c.adapterModes;
    Load({{"VersionNum", "6.3.0"}, {"ScreenMode", c.mode}, {"ScreenSize", c.size}});
    EXPECT_EQ(config.Env(kScreenMode), c.wantMode) << c.mode << " " << c.size;
    EXPECT_EQ(config.Env(kScreenSize), c.wantSize) << c.mode << " " << c.size;
    // Every case expects the Screen flag, including the case whose values are left alone.
    EXPECT_EQ(config.changeFlags, change::Screen);
  }
}

// With a named preset such as High, that preset's values replace the stored DrawObjMax and Shadow.
// With CustomSetting, the stored values are kept.
TEST_F(EnvMigration, GraphicPresetIsAppliedAgainAndCustomSettingsStay) {
  Load({{"VersionNum", "5.0.0"}, {"GraphicPreset", "High"}, {"DrawObjMax", "20"}, {"Shadow", "Low"}});
  EXPECT_EQ(config.Env(kDrawObjMax), Num60);
  EXPECT_EQ(config.Env(kShadow), High);

  // Overwrites the same launcher-wide file and reloads it into the same config.
  Load({{"VersionNum", "5.0.0"}, {"GraphicPreset", "CustomSetting"}, {"DrawObjMax", "20"}, {"Shadow", "Low"}});
  EXPECT_EQ(config.Env(kDrawObjMax), Num20);
  EXPECT_EQ(config.Env(kShadow), Low);
}

// In a 7.0.0 file, NormalMap is forced to Disable when MRT is Disable. This happens without any
// version upgrade, and both copies are rewritten.
TEST_F(EnvMigration, NormalMapFollowsMrtInTheCurrentVersion) {
  Load({{"VersionNum", "7.0.0"}, {"MRT", "Disable"}, {"NormalMap", "Enable"}});
  EXPECT_EQ(config.Env(kNormalMap), Disable);
  EXPECT_EQ(config.changeFlags, change::NormalMap);
  EXPECT_NE(Saved().find("\"NormalMap\" value=\"Disable\""), std::string::npos);
  EXPECT_NE(Saved(true).find("\"NormalMap\" value=\"Disable\""), std::string::npos);

  // A current file with nothing to change is neither flagged nor written.
  config.changeFlags = 0;
  // The offline copy from the first half is removed, so the later "<missing>" check shows that the
  // second load wrote nothing.
  RemoveConf({-1}, kEnvironmentOptionFile);
  // Built with the same params that Load writes, so matching it shows the online file was not
  // rewritten.
  const std::string text = EnvXml({{"VersionNum", "7.0.0"}, {"MRT", "Enable"}, {"ScreenSize", "1680X1050"}});
  Load({{"VersionNum", "7.0.0"}, {"MRT", "Enable"}, {"ScreenSize", "1680X1050"}});
  EXPECT_EQ(config.changeFlags, 0u);
  EXPECT_EQ(Saved(), text);
  EXPECT_EQ(Saved(true), "<missing>");
}

TEST_F(EnvMigration, OldInterfaceScalesAreResetForTheResolution) {
  struct Case {
    const char* version;
    const char* size;
    const char* scale;
    int wantScale, wantValue;
  } cases[] = {
      {"3.0.0", "1280X720", "UIScale_Max", UIScaleNormal, Scale1_2},   // class 1 has no Max
      {"3.0.0", "1280X720", "UIScale_Small", UIScaleSmall, Scale0_95},  // offered: kept
      {"3.0.0", "1680X1050", "UIScale_Max", UIScaleNormal, Scale1_2},   // no entry, then fitted to 1600X900
      {"2.0.0", "1920X1080", "UIScale_Small", UIScaleNormal, Scale1_2},  // always reset
      {"3.0.1", "1920X1080", "UIScale_Max", UIScaleMax, Scale0_95},      // other versions keep it
  };
  for (const Case& c : cases) {
    SetUp();
    // Every case stores UIScaleValue 0.95, so a reset shows up as Scale1_2 and a kept value shows
    // up as Scale0_95.
    Load({{"VersionNum", c.version}, {"ScreenMode", "NormalWindow"}, {"ScreenSize", c.size},
          {"UIScale", c.scale}, {"UIScaleValue", "0.95"}});
    EXPECT_EQ(config.Env(kUIScale), c.wantScale) << c.version << " " << c.size << " " << c.scale;
    EXPECT_EQ(config.Env(kUIScaleValue), c.wantValue) << c.version << " " << c.size << " " << c.scale;
  }
}

// A 1.0.0 file read from the launcher-wide folder is copied, in both copies, to every player
// folder in the profile list.
TEST_F(EnvMigration, FirstVersionIsHandedToEveryPlayerFromTheLauncherWideFolderOnly) {
  for (const int folder : {0, 4, 10, 9})  // the players' folders exist; copies make no folders
    for (const char* sub : {"save/Conf/", "save/OfflineConf/"}) EnsureFolder(PlayerFolder(folder) + sub);
  Load({{"VersionNum", "1.0.0"}, {"Gamma", "Level7"}});
  for (const int folder : {0, 4, 10, 9})
    for (const bool offline : {false, true})
      EXPECT_EQ(ReadScrambled(Conf(folder, kEnvironmentOptionFile, offline)), Saved(offline)) << folder;

  // Read for a player, the same version stays with that player.
  const std::string before = ReadScrambled(Conf(4, kEnvironmentOptionFile));
  config.currentPosition = 1;  // folder 0
  WriteConf(0, kEnvironmentOptionFile, EnvXml({{"VersionNum", "1.0.0"}, {"Gamma", "Level2"}}));
  // The load now reads folder 0's own 1.0.0 file.
  ASSERT_TRUE(config.LoadEnvironmentOption());
  // Folder 4's copy is unchanged, so a file read for one player does not spread to the others.
  EXPECT_EQ(ReadScrambled(Conf(4, kEnvironmentOptionFile)), before);
}

// 9.9.9 is not a known version. The Gamma of Level7 is dropped for the default Level5, and the
// file is rewritten as 7.0.0 with the Screen flag.
TEST_F(EnvMigration, UnknownVersionIsRewrittenWithTheDefaults) {
  Load({{"VersionNum", "9.9.9"}, {"Gamma", "Level7"}});
  EXPECT_EQ(config.Env(kGamma), Level5);
  EXPECT_EQ(config.changeFlags, change::Screen);
  EXPECT_NE(Saved().find("\"VersionNum\" value=\"7.0.0\""), std::string::npos);
}

// Text that cannot be parsed makes the load return false. It writes nothing and sets no flag.
TEST_F(EnvMigration, UnreadableFileIsLeftAsItIs) {
  const std::string damaged = "<Valmora><Conf";
  WriteConf(-1, kEnvironmentOptionFile, damaged);
  EXPECT_FALSE(config.LoadEnvironmentOption());
  EXPECT_EQ(Saved(), damaged);
  EXPECT_EQ(config.changeFlags, 0u);
}

// ---------------------------------------------------------------------------------------------
// Key configuration file

class KeyMigration : public MigrationFixture {
 protected:
  // The preset files are installed first, so they exist when the three preset loads below run. The
  // two input lists come from resources 165 and 166, which the base SetUp placed in the fake
  // resources.
  void SetUp() override {
    MigrationFixture::SetUp();
    InstallShippedPresets();
    ASSERT_TRUE(config.LoadInputCommonList(165));
    ASSERT_TRUE(config.LoadInputIgnoreList(166));
    ASSERT_TRUE(config.LoadKeyboardPresets());
    ASSERT_TRUE(config.LoadPadPresets());
    ASSERT_TRUE(config.LoadMousePresets());
    config.BuildProfileList({2});
    config.currentPosition = -1;
    config.changeFlags = 0;
    // The current record is cleared before the defaults, so values from an earlier loop case
    // cannot leak into the next one.
    config.Current() = ProfileSettings{};
    RemoveConf({-1, 2, 10, 9}, kKeyConfigFile);
    // Player folders 2, 10 and 9 are created because copying a key file to a player creates no
    // folders.
    for (const int folder : {2, 10, 9})
      for (const char* sub : {"save/Conf/", "save/OfflineConf/"}) EnsureFolder(PlayerFolder(folder) + sub);
    config.SetEnvironmentDefaults();
    config.SetKeyConfigDefaults();
  }
  void Load(const std::string& text) {
    WriteConf(-1, kKeyConfigFile, text);
    ASSERT_TRUE(config.LoadKeyConfig());
  }
  // Folder -1 by default; a player folder number reads that player's online copy.
  std::string Saved(int folder = -1) const { return ReadScrambled(Conf(folder, kKeyConfigFile)); }
  WindowSettings& Window() { return config.Current().window; }
};

// A version 12 WindowsConfig block is raised to 16. Each old level is moved onto the new scale
// with a matching volume, both long-push times become 500, and UseTouchChar is turned on.
TEST_F(KeyMigration, OldWindowSettingsAreConverted) {
  Load(KeyXml(55, {},
              {{"Version", 12}, {"BGMLevel", 3}, {"SELevel", 4}, {"VoiceLevel", 5}, {"MouseLongPushMilliSecond", 300},
               {"TouchLongPushMilliSecond", 800}, {"UseCameraButtonForCursor", 1}},
              {{"isEnable", 1}, {"UseTouchChar", 0}}));
  EXPECT_EQ(Window()[win::Version], 16);
  EXPECT_EQ(Window()[win::BGMLevel], 5);
  EXPECT_EQ(Window()[win::BGMVolume], 6);
  EXPECT_EQ(Window()[win::SELevel], 9);
  EXPECT_EQ(Window()[win::SEVolume], 10);
  EXPECT_EQ(Window()[win::VoiceLevel], 10);
  EXPECT_EQ(Window()[win::MouseLongPushMilliSecond], 500);
  EXPECT_EQ(Window()[win::TouchLongPushMilliSecond], 500);
  // The virtual pad value was 0 in the file and 1 after the upgrade.
  EXPECT_EQ(config.Current().virtualPad[vpad::UseTouchChar], 1);
  EXPECT_EQ(config.changeFlags, change::KeyConfig);
  EXPECT_NE(Saved().find("<param name=\"BGMLevel\" value=\"5\"/>"), std::string::npos);
  EXPECT_NE(Saved().find("<param name=\"Version\" value=\"16\"/>"), std::string::npos);

  // Levels outside the old scale stay; flags already set are not joined by 0x01.
  config.changeFlags = change::Screen;
  // A version 15 block with levels 1, 0 and 2 keeps them. Only BGMVolume is filled in, here with
  // 2.
  Load(KeyXml(55, {}, {{"Version", 15}, {"BGMLevel", 1}, {"SELevel", 0}, {"VoiceLevel", 2}}));
  EXPECT_EQ(Window()[win::BGMLevel], 1);
  EXPECT_EQ(Window()[win::BGMVolume], 2);
  EXPECT_EQ(Window()[win::SELevel], 0);
  EXPECT_EQ(Window()[win::VoiceLevel], 2);
  EXPECT_EQ(config.changeFlags, change::Screen);
}

TEST_F(KeyMigration, CurrentOrForeignWindowVersionsAreNotWritten) {
  // 16 and a newer game's 17: as read. Below 6: the defaults in memory. The file is left alone.
  for (const int version : {16, 5, 17}) {
    SetUp();
    const std::string text = KeyXml(55, {}, {{"Version", version}, {"BGMLevel", 2}, {"UseCameraButtonForCursor", 1}});
    Load(text);
    // Version 5 is replaced by the defaults, BGMLevel 9 and Version 16, in memory only. Versions
    // 16 and 17 keep BGMLevel 2 and their own version.
    EXPECT_EQ(Window()[win::BGMLevel], version == 5 ? 9 : 2) << version;
    EXPECT_EQ(Window()[win::Version], version == 5 ? 16 : version) << version;
    EXPECT_EQ(config.changeFlags, 0u) << version;
    EXPECT_EQ(Saved(), text) << version;
  }
}

// A version 18 block is kept as read. Params the launcher does not know are held in windowExtra
// and written after the known ones, in the order the file had them.
TEST_F(KeyMigration, NewerWindowSettingsAreWrittenBackWithTheirVersionAndUnknownParams) {
  // A newer game's block: its values, its version and the params it added survive a save.
  Load(KeyXml(55, {},
              {{"Version", 18}, {"BGMLevel", 3}, {"NewFeature", 7}, {"UseCameraButtonForCursor", 1}, {"Later", -2}}));
  EXPECT_EQ(Window()[win::Version], 18);
  EXPECT_EQ(Window()[win::BGMLevel], 3);
  // The save writes both copies, and the loop below checks each one.
  ASSERT_TRUE(config.SaveKeyConfig());
  for (const bool offline : {false, true}) {
    const std::string text = ReadScrambled(Conf(-1, kKeyConfigFile, offline));
    // The block is found by its exact tab and newline layout, so this also checks the format of
    // the saved file.
    const size_t block = text.find("\t<WindowsConfig>\n\t\t<param name=\"Version\" value=\"18\"/>\n");
    ASSERT_NE(block, std::string::npos) << offline;
    EXPECT_NE(text.find("\t\t<param name=\"BGMLevel\" value=\"3\"/>\n", block), std::string::npos) << offline;
    // After the known params, in file order.
    EXPECT_NE(text.find("\t\t<param name=\"UseCameraButtonForCursor\" value=\"1\"/>\n"
                        "\t\t<param name=\"NewFeature\" value=\"7\"/>\n"
                        "\t\t<param name=\"Later\" value=\"-2\"/>\n\t</WindowsConfig>",
                        block),
              std::string::npos)
        << offline;
  }
  // Read back, the same record again.
  const ProfileSettings before = config.Current();
  // The extras are cleared, so only the reload can put them back.
  config.Current().windowExtra.clear();
  Load(ReadScrambled(Conf(-1, kKeyConfigFile)));
  EXPECT_EQ(config.Current().window, before.window);
  EXPECT_EQ(config.Current().windowExtra, before.windowExtra);

  // The defaults take the block back to the launcher's own version, without the extra params.
  config.SetKeyConfigDefaults();
  // After SetKeyConfigDefaults, the saved block has Version 16 and no NewFeature.
  ASSERT_TRUE(config.SaveKeyConfig());
  EXPECT_EQ(Saved().find("NewFeature"), std::string::npos);
  EXPECT_NE(Saved().find("<WindowsConfig>\n\t\t<param name=\"Version\" value=\"16\"/>"), std::string::npos);
}

// Upgrading from 53 fills the unset buttons from their neighbours. SOFTKEY_DECIDE copies
// CONVENIENCE's whole slot {1,0,0,7} and SOFTKEY_CANCEL takes CANCEL's 6. SHIELD_SET_PREV takes
// CURSOR_LEFT's 21 and SHIELD_SET_NEXT takes CURSOR_RIGHT's 22.
TEST_F(KeyMigration, SoftKeyboardAndShieldSetPadButtonsComeFromTheirNeighbours) {
  const std::vector<std::pair<std::string, int>> window = {{"Version", 16}, {"UseCameraButtonForCursor", 1}};
  const std::map<int, std::vector<SlotXml>> slots = {
      {act::CONVENIENCE, {{1, 0, 0, 7}}},   {act::CANCEL, {{1, 0, 0, 6}}},
      {act::CURSOR_LEFT, {{1, 0, 0, 21}}}, {act::CURSOR_RIGHT, {{1, 0, 0, 22}}},
      {act::SOFTKEY_DECIDE, {{1, 0, 0, -1}}}, {act::SOFTKEY_CANCEL, {{1, 0, 0, -1}}},
      {act::SHIELD_SET_PREV, {{1, 0, 0, -1}}}, {act::SHIELD_SET_NEXT, {{1, 0, 0, -1}}}};
  Load(KeyXml(53, slots, window));
  EXPECT_EQ(config.Current().keys[act::SOFTKEY_DECIDE][0], (KeySlot{1, 0, 0, 7}));
  EXPECT_EQ(config.Current().keys[act::SOFTKEY_CANCEL][0].data, 6);
  EXPECT_EQ(config.Current().keys[act::SHIELD_SET_PREV][0].data, 21);
  EXPECT_EQ(config.Current().keys[act::SHIELD_SET_NEXT][0].data, 22);
  EXPECT_EQ(config.changeFlags, change::KeyConfig);
  // Written and handed to the player profiles.
  EXPECT_NE(Saved().find("\"Version\" value=\"55\""), std::string::npos);
  // Player folder 2 gets exactly the launcher-wide text.
  EXPECT_EQ(Saved(2), Saved());

  // 54 only adds the shield-set buttons.
  SetUp();
  // From 54, the soft-key buttons stay unset (-1) while the shield-set buttons are still copied.
  Load(KeyXml(54, slots, window));
  EXPECT_EQ(config.Current().keys[act::SOFTKEY_DECIDE][0].data, -1);
  EXPECT_EQ(config.Current().keys[act::SHIELD_SET_PREV][0].data, 21);
}

TEST_F(KeyMigration, OlderKeyBlocksEndOnTheChosenPresetsWithTheFriendListKeys) {
  for (const int version : {49, 51}) {
    SetUp();
    // Every application of the default preset records it as the chosen one, so the closing
    // application of the chosen preset applies the default again.
    config.Env(kKeyboardPresetType) = 1;
    // MOVE_FORWARD gives its second slot the value 1 and leaves both friend-list slots unset. The
    // expectations show the preset's values replacing them.
    Load(KeyXml(version,
                {{act::MOVE_FORWARD, {{1, 0, 0, 3}, {0, 0, 0, 1}}},   // Esc: not for moving
                 {act::CHAT_SELECT_FREND_NEXT, {{0, 0, 0, -1}, {0, 0, 0, -1}}}},
                {{"Version", 16}, {"UseCameraButtonForCursor", 1}}));
    const KeyTable& keys = config.Current().keys;
    EXPECT_EQ(keys[act::MOVE_FORWARD][1].data, 17) << version;  // W
    EXPECT_EQ(keys[act::CHAT_SELECT_FREND_NEXT][1].data, 52) << version;  // period
    EXPECT_EQ(keys[act::CHAT_SELECT_FREND_PREV][1].data, 51) << version;  // comma
    // The preset type ends at 0 even though this case set it to 1 before the load.
    EXPECT_EQ(config.Env(kKeyboardPresetType), 0) << version;
    EXPECT_EQ(config.changeFlags, change::KeyConfig) << version;
  }
}

// Each action gets a first slot of {1,0,0,9} and then the two given values, with CURSOR_LEFT at
// 203 and 30 and CURSOR_RIGHT at 205 and 32. Take "next 0 is carried into slot 2": next1 0 becomes
// 205, and the unset second slots become 30 and 32. With prev1 -1 nothing is copied. A set next1
// such as 18 leaves the unset second slots at -1.
TEST_F(KeyMigration, ShieldSetKeysFollowTheCursorKeysWithTheCarry) {
  struct Case {
    const char* what;
    int prev1, next1, prev2, next2;
    int wantPrev1, wantNext1, wantPrev2, wantNext2;
    bool flagged;
  } cases[] = {
      {"all set", 16, 18, 30, 32, 16, 18, 30, 32, false},
      {"prev 0 takes cursor left", 0, 18, 30, 32, 203, 18, 30, 32, true},
      {"unset prev starts from a non-zero carry", -1, 18, 30, 32, -1, 18, 30, 32, false},
      {"next 0 is carried into slot 2", 16, 0, -1, -1, 16, 205, 30, 32, true},
      {"unset next takes prev's value", 0, -1, -1, -1, 203, 205, 30, 32, true},
      {"a set next stops the carry", 16, 18, -1, -1, 16, 18, -1, -1, false},
  };
  for (const Case& c : cases) {
    SetUp();
    auto slots = [&](int first, int second) {
      return std::vector<SlotXml>{{1, 0, 0, 9}, {0, 0, 0, first}, {0, 0, 0, second}};
    };
    Load(KeyXml(55,
                {{act::CURSOR_LEFT, slots(203, 30)}, {act::CURSOR_RIGHT, slots(205, 32)},
                 {act::SHIELD_SET_PREV, slots(c.prev1, c.prev2)}, {act::SHIELD_SET_NEXT, slots(c.next1, c.next2)}},
                {{"Version", 16}, {"UseCameraButtonForCursor", 0}}));
    const KeyTable& keys = config.Current().keys;
    EXPECT_EQ(keys[act::SHIELD_SET_PREV][1].data, c.wantPrev1) << c.what;
    EXPECT_EQ(keys[act::SHIELD_SET_NEXT][1].data, c.wantNext1) << c.what;
    EXPECT_EQ(keys[act::SHIELD_SET_PREV][2].data, c.wantPrev2) << c.what;
    EXPECT_EQ(keys[act::SHIELD_SET_NEXT][2].data, c.wantNext2) << c.what;
    EXPECT_EQ(config.changeFlags, c.flagged ? change::ShieldSet : 0u) << c.what;
    // The player's copy exists only in cases that raise the ShieldSet flag, so unflagged cases
    // write nothing.
    EXPECT_EQ(Sys().files->Exists(Conf(2, kKeyConfigFile)), c.flagged) << c.what;
  }

  // With the camera buttons moving the cursor nothing is copied.
  SetUp();
  // With UseCameraButtonForCursor 1, a 0 in SHIELD_SET_PREV stays 0 and no flag is set.
  Load(KeyXml(55, {{act::SHIELD_SET_PREV, {{1, 0, 0, 9}, {0, 0, 0, 0}}}},
              {{"Version", 16}, {"UseCameraButtonForCursor", 1}}));
  EXPECT_EQ(config.Current().keys[act::SHIELD_SET_PREV][1].data, 0);
  EXPECT_EQ(config.changeFlags, 0u);
}

// This text parses as XML but has no KeyConfig element. The load returns false and the file keeps
// its bytes.
TEST_F(KeyMigration, UnreadableFileIsLeftAsItIs) {
  const std::string damaged = "<INPUT_CONFIG><MouseConfig/></INPUT_CONFIG>";
  WriteConf(-1, kKeyConfigFile, damaged);
  EXPECT_FALSE(config.LoadKeyConfig());
  EXPECT_EQ(Saved(), damaged);
}

}  // namespace
}  // namespace vlm
