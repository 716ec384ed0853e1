// The start-up loading sequence: defaults, the launcher-wide profile with its fallbacks, every
// player profile, and the 6.3.0 files of testing/fixtures upgraded once.
#include <gtest/gtest.h>

#include <map>

#include "MigrationFixture.h"
#include "config/PadConfig.h"

namespace vlm {
namespace {

using namespace vocab;
using test::MigrationFixture;
using test::ReadSource;

class Loading : public MigrationFixture {
 protected:
  void SetUp() override {
    MigrationFixture::SetUp();
    InstallShippedPresets();
  }
  // The 6.3.0 files in the launcher-wide folder, as testing/fixtures/config-6.3.0/layout.py stores them.
  void LayOutFixture() {
    for (const char* name : {kEnvironmentOptionFile, kKeyConfigFile, kPadButtonCaptionFile})
      for (const bool offline : {false, true})
        WriteScrambled(Conf(-1, name, offline), ReadSource(std::string("testing/fixtures/config-6.3.0/") + name));
  }
  void MakePlayerFolders(std::initializer_list<int> folders) {
    for (const int folder : folders)
      for (const char* sub : {"save/Conf/", "save/OfflineConf/"}) EnsureFolder(PlayerFolder(folder) + sub);
  }
  // Every file under the "My Games" title folder with its bytes.
  std::map<std::string, std::vector<uint8_t>> Snapshot() {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> folders = {PlayerFolder(-1)};
    while (!folders.empty()) {
      const std::string folder = folders.back();
      folders.pop_back();
      for (const std::string& name : Sys().files->ListFiles(folder)) {
        if (Sys().files->IsDirectory(folder + name))
          folders.push_back(folder + name + "/");
        else
          files[folder + name] = *Sys().files->ReadFile(folder + name);
      }
    }
    return files;
  }
};

TEST_F(Loading, OldFilesAreUpgradedOnceAndHandedToThePlayers) {
  LayOutFixture();
  MakePlayerFolders({0, 3});
  const uint32_t flags = config.LoadAtStartup({0, 3});
  EXPECT_EQ(config.profileList, (std::vector<int>{11, 0, 3, 10, 9}));
  EXPECT_EQ(config.currentPosition, -1);
  EXPECT_EQ(flags, change::KeyConfig | change::NormalMap | change::Screen);

  const ProfileSettings& wide = config.records[kLauncherWideRecord];
  EXPECT_EQ(wide[kVersionNum], vocab::Version);
  EXPECT_EQ(wide[kScreenSize], Size1600x900);
  EXPECT_EQ(wide[kNormalMap], Disable);
  EXPECT_EQ(wide[kOPMovieToPlay], OPMovie1 + 2);  // the player's own values stay
  EXPECT_EQ(wide.window[win::Version], 16);
  EXPECT_EQ(wide.window[win::BGMLevel], 5);
  EXPECT_EQ(wide.window[win::BGMVolume], 6);
  EXPECT_EQ(wide.keys[act::MOVE_FORWARD][1].data, 17);  // Esc is no key for moving: the default W
  EXPECT_EQ(wide.captions[0][0], 1);

  const std::string key = ReadScrambled(Conf(-1, kKeyConfigFile));
  EXPECT_NE(key.find("<param name=\"Version\" value=\"55\"/>"), std::string::npos);
  EXPECT_NE(key.find("<param name=\"BGMLevel\" value=\"5\"/>"), std::string::npos);
  EXPECT_NE(ReadScrambled(Conf(-1, kEnvironmentOptionFile, true)).find("\"ScreenSize\" value=\"1600X900\""),
            std::string::npos);
  // The key configuration and captions went to every player; the 6.3.0 environment did not.
  for (const int folder : {0, 3}) {
    EXPECT_EQ(ReadScrambled(Conf(folder, kKeyConfigFile)), key) << folder;
    EXPECT_EQ(ReadScrambled(Conf(folder, kPadButtonCaptionFile)), ReadScrambled(Conf(-1, kPadButtonCaptionFile)));
    EXPECT_FALSE(Sys().files->Exists(Conf(folder, kEnvironmentOptionFile))) << folder;
    // Without an environment file of its own the player gets the launcher-wide record.
    EXPECT_EQ(config.records[folder].environment, wide.environment) << folder;
    EXPECT_EQ(config.records[folder].keys, wide.keys) << folder;
  }

  // The next start reads current files: nothing is written, nothing is announced.
  const auto before = Snapshot();
  GameConfig next;
  next.displayModes = &display;
  EXPECT_EQ(next.LoadAtStartup({0, 3}), 0u);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(next.records[kLauncherWideRecord].environment, wide.environment);
  EXPECT_EQ(next.records[kLauncherWideRecord].keys, wide.keys);
}

TEST_F(Loading, NoFilesGiveDefaultsEverywhereAndWriteNothing) {
  MakePlayerFolders({5});
  EXPECT_EQ(config.LoadAtStartup({5}), 0u);
  EXPECT_TRUE(Snapshot().empty());
  const ProfileSettings& wide = config.records[kLauncherWideRecord];
  EXPECT_EQ(wide[kKeyboardPresetType], 0);  // the default presets were applied
  EXPECT_EQ(wide[kScreenMode], NormalWindow);
  EXPECT_EQ(wide.window[win::ButtonCaptionType], 0);
  EXPECT_EQ(wide.keys[act::MOVE_FORWARD][1].data, 17);
  for (int r = 0; r < kProfileRecords; ++r) EXPECT_EQ(config.records[r].keys, wide.keys) << r;
  EXPECT_FALSE(config.padList.size());
}

TEST_F(Loading, ProfileWithAllItsFilesKeepsThemAndOthersTakeTheLauncherWideRecord) {
  auto env = [](const char* gamma) { return EnvXml({{"VersionNum", "7.0.0"}, {"Gamma", gamma}}); };
  const std::string keys = KeyXml(55, {}, {{"Version", 16}, {"BGMLevel", 3}, {"UseCameraButtonForCursor", 1}});
  const std::string captions = std::string(test::kDecl) +
                               "<Valmora><PadButtonCaption><param name=\"Version\" value=\"2\"/>"
                               "</PadButtonCaption></Valmora>";
  WriteConf(-1, kEnvironmentOptionFile, env("Level8"));
  for (const int folder : {1, 2}) {
    WriteConf(folder, kEnvironmentOptionFile, env("Level2"));
    WriteConf(folder, kKeyConfigFile, keys);
  }
  WriteConf(1, kPadButtonCaptionFile, captions);  // folder 2 lacks its caption file

  config.LoadAtStartup({1, 2});
  EXPECT_EQ(config.records[1][kGamma], Level0 + 2);
  EXPECT_EQ(config.records[1].window[win::BGMLevel], 3);
  EXPECT_EQ(config.records[2][kGamma], Level0 + 8);  // the whole launcher-wide record
  EXPECT_EQ(config.records[2].window[win::BGMLevel], 9);
  EXPECT_EQ(config.records[kLauncherWideRecord][kGamma], Level0 + 8);
  EXPECT_EQ(config.currentPosition, -1);

  // One profile at a time, the current one restored.
  config.currentPosition = 2;
  EXPECT_TRUE(config.LoadProfile(1));
  EXPECT_FALSE(config.LoadProfile(2));
  EXPECT_FALSE(config.LoadProfile(17));
  EXPECT_EQ(config.currentPosition, 2);
  EXPECT_FALSE(config.LoadAllProfiles());
}

}  // namespace
}  // namespace vlm
