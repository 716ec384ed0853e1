/*
 * Checks how GameConfig reads and writes the environment option file. It covers the vocabulary
 * that maps stored words to positions, defaults written byte for byte to both the online and
 * offline folders, and graphic presets. It also checks word-by-word reading of known versions, the
 * reset to defaults for unknown versions with preset choices checked against the lists, and the
 * rejection of missing or foreign files. The last tests cover preset names stored by registration
 * number, the profile list with its current record, and copies between the launcher-wide folder
 * and player folders.
 */
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/EnvironmentOption.h"

namespace vlm {
namespace {

using namespace vocab;
using test::ConfigFixture;

const char kDefaultFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Valmora>\n"
    "\t<Config>\n"
    "\t\t<param name=\"VersionNum\" value=\"7.0.0\"/>\n"
    "\t\t<param name=\"Monitor\" value=\"CurrentMonitor\"/>\n"
    "\t\t<param name=\"ScreenMode\" value=\"NormalWindow\"/>\n"
    "\t\t<param name=\"ScreenSize\" value=\"1280X720\"/>\n"
    "\t\t<param name=\"FrameRate\" value=\"60fps\"/>\n"
    "\t\t<param name=\"Gamma\" value=\"Level5\"/>\n"
    "\t\t<param name=\"VSync\" value=\"Enable\"/>\n"
    "\t\t<param name=\"ScreenSaver\" value=\"Disable\"/>\n"
    "\t\t<param name=\"OpeningMovie\" value=\"Disable\"/>\n"
    "\t\t<param name=\"OPMovieToPlay\" value=\"1st_OPMovie\"/>\n"
    "\t\t<param name=\"EndLauncherToGameStart\" value=\"Enable\"/>\n"
    "\t\t<param name=\"UIScale\" value=\"UIScale_Normal\"/>\n"
    "\t\t<param name=\"UIScaleValue\" value=\"0.0\"/>\n"
    "\t\t<param name=\"UIScaleParty\" value=\"UIScale_Big\"/>\n"
    "\t\t<param name=\"UIScalePartyValue\" value=\"1.2\"/>\n"
    "\t\t<param name=\"UseTSF\" value=\"Disable\"/>\n"
    "\t\t<param name=\"GraphicPreset\" value=\"Middle\"/>\n"
    "\t\t<param name=\"DrawObjMax\" value=\"30\"/>\n"
    "\t\t<param name=\"LODAnimation\" value=\"Middle\"/>\n"
    "\t\t<param name=\"FXAA\" value=\"Enable\"/>\n"
    "\t\t<param name=\"DOF_Bloom\" value=\"Enable\"/>\n"
    "\t\t<param name=\"Glare\" value=\"Enable\"/>\n"
    "\t\t<param name=\"GlareEffect\" value=\"Enable\"/>\n"
    "\t\t<param name=\"MRT\" value=\"Enable\"/>\n"
    "\t\t<param name=\"FootVFX\" value=\"Enable\"/>\n"
    "\t\t<param name=\"Shadow\" value=\"Middle\"/>\n"
    "\t\t<param name=\"ShadowBlur\" value=\"Enable\"/>\n"
    "\t\t<param name=\"CloudShadow\" value=\"Enable\"/>\n"
    "\t\t<param name=\"BonePhysics\" value=\"Enable\"/>\n"
    "\t\t<param name=\"UseEventObjNum\" value=\"Enable\"/>\n"
    "\t\t<param name=\"NormalMap\" value=\"Enable\"/>\n"
    "\t\t<param name=\"KeyboardPresetType\" value=\"KeyPresetDefault\"/>\n"
    "\t\t<param name=\"PadPresetType\" value=\"PadPresetDefault\"/>\n"
    "\t\t<param name=\"MousePresetType\" value=\"MousePresetDefault\"/>\n"
    "\t</Config>\n"
    "</Valmora>\n";

// A word's position is its index in the vocabulary, and for a word listed twice the later index
// counts, 68 for "reserved". "InvalidValue" has a word but no position. Position 88 has no word,
// so "3.2" at 87 is the last one. Only listed version strings are known.
TEST(Vocabulary, PositionsAreTheStoredValues) {
  EXPECT_EQ(VocabularyPosition("7.0.0"), 0);
  EXPECT_EQ(VocabularyPosition("FullScreen"), FullScreen);
  EXPECT_EQ(VocabularyPosition("3840X2160"), Size3840x2160);
  EXPECT_EQ(VocabularyPosition("Level10"), Level10);
  EXPECT_EQ(VocabularyPosition("7th_OPMovie"), OPMovie7);
  EXPECT_EQ(VocabularyPosition("reserved"), 68);  // the later of the two equal words
  EXPECT_EQ(VocabularyPosition("CustomSetting"), CustomSetting);
  EXPECT_EQ(VocabularyPosition("3.2"), 87);
  EXPECT_EQ(VocabularyPosition("InvalidValue"), -1);  // never a stored value
  EXPECT_EQ(VocabularyPosition("enable"), -1);        // case matters
  EXPECT_EQ(VocabularyWord(InvalidValue), "InvalidValue");
  EXPECT_EQ(VocabularyWord(88), "");
  EXPECT_TRUE(KnownEnvironmentVersion("0.9.8"));
  EXPECT_TRUE(KnownEnvironmentVersion("6.3.0"));
  EXPECT_FALSE(KnownEnvironmentVersion("6.3.1"));
  EXPECT_FALSE(KnownEnvironmentVersion(""));
}

// A directory at each offline file path makes those writes fail, so both saves report failure
// while the online environment file is still written.
TEST_F(ConfigFixture, AFileThatCannotBeWrittenIsReportedAsNotSaved) {
  config.SetEnvironmentDefaults();
  // A folder stands where the offline copies go: they cannot be written.
  ASSERT_TRUE(Sys().files->CreateDirectories(EnvPath(-1, true) + "/"));
  ASSERT_TRUE(Sys().files->CreateDirectories(GameConfig::ConfFile(-1, kKeyConfigFile, true) + "/"));
  EXPECT_FALSE(config.SaveEnvironmentOption());
  EXPECT_FALSE(config.SaveKeyConfig());
  EXPECT_TRUE(config.HasLauncherWideEnvironmentOption()) << "the online copy is still written";
}

TEST_F(ConfigFixture, DefaultsAreWrittenByteForByteToBothFolders) {
  config.SetEnvironmentDefaults();
  // Stays false until a save writes the launcher-wide online file.
  EXPECT_FALSE(config.HasLauncherWideEnvironmentOption());
  EXPECT_TRUE(config.SaveEnvironmentOption());
  EXPECT_TRUE(config.HasLauncherWideEnvironmentOption());
  EXPECT_EQ(ReadEnv(-1), kDefaultFile);
  EXPECT_EQ(ReadEnv(-1, true), kDefaultFile);
  // Stored under the scrambled name, in "My Games/<title>/save/Conf/".
  EXPECT_EQ(EnvPath(-1), dir.path() + "Documents/My Games/VALMORA/save/Conf/" +
                             ScrambleFileName("EnvironmentOption.win32.xml"));
}

// Low sets its whole group of graphic settings; Fps60 is not a preset, so passing it changes
// nothing.
TEST_F(ConfigFixture, LowPresetIsWritten) {
  config.SetEnvironmentDefaults();
  config.ApplyGraphicPreset(Low);
  config.ApplyGraphicPreset(Fps60);  // not a preset: nothing changes
  config.SaveEnvironmentOption();
  const std::string text = ReadEnv(-1);
  for (const char* line : {"\"GraphicPreset\" value=\"Low\"", "\"DrawObjMax\" value=\"20\"",
                           "\"LODAnimation\" value=\"High\"", "\"FXAA\" value=\"Disable\"", "\"MRT\" value=\"Enable\"",
                           "\"Shadow\" value=\"Low\"", "\"ShadowBlur\" value=\"Enable\"",
                           "\"UseEventObjNum\" value=\"Disable\"", "\"NormalMap\" value=\"Disable\""})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  // High does not raise every setting: DrawObjMax becomes Num60 and Shadow High, but LODAnimation
  // becomes Low.
  config.ApplyGraphicPreset(High);
  EXPECT_EQ(config.Env(kDrawObjMax), Num60);
  EXPECT_EQ(config.Env(kLODAnimation), Low);
  EXPECT_EQ(config.Env(kShadow), High);
}

TEST_F(ConfigFixture, ReadingKnownVersionTakesVocabularyWordsOneByOne) {
  // Two presets share the name "Classic" with numbers 1 and 2, and "Bad" has the number
  // InvalidValue.
  config.keyboardPresets = {{"Standard", 0}, {"Classic", 1}, {"Classic", 2}, {"Bad", InvalidValue}};
  config.SetEnvironmentDefaults();
  // A value set before loading, so the test can see that an unknown word leaves it alone.
  config.Env(kGamma) = Level5 + 2;
  // The current version: older ones are read alike and then upgraded (migration tests).
  WriteEnv(-1, EnvXml({{"VersionNum", "7.0.0"},
                       {"ScreenMode", "FullScreen"},
                       {"Gamma", "Level99"},              // not a word: kept
                       {"Monitor", "InvalidValue"},       // never stored
                       {"Shadow", "reserved"},            // the later "reserved"
                       {"VSync", "1920X1080"},            // any word is taken for any key
                       {"FrameRate", std::string(600, 'x')},  // over-long: just not a word
                       {"KeyboardPresetType", "Classic"},  // last matching preset wins
                       {"PadPresetType", "Bad"}}));
  // For a known version each value is looked up in the vocabulary. A found word replaces the
  // setting whatever the key; an unknown word, "InvalidValue" or an over-long text keeps the
  // earlier value. A keyboard preset name maps to the last preset so named, here number 2, and
  // "Bad" maps to kNoPresetChosen.
  ASSERT_TRUE(config.LoadEnvironmentOption());
  EXPECT_EQ(config.Env(kScreenMode), FullScreen);
  EXPECT_EQ(config.Env(kGamma), Level5 + 2);
  EXPECT_EQ(config.Env(kMonitor), CurrentMonitor);
  EXPECT_EQ(config.Env(kShadow), 68);
  EXPECT_EQ(config.Env(kVSync), Size1920x1080);
  EXPECT_EQ(config.Env(kFrameRate), Fps60);
  EXPECT_EQ(config.Env(kKeyboardPresetType), 2);
  EXPECT_EQ(config.Env(kPadPresetType), kNoPresetChosen);
  EXPECT_EQ(config.Env(kScreenSize), Size1280x720);  // absent: kept
}

// For an unknown version, the environment falls back to defaults and the file's values, including
// its "K10", are ignored. Each preset choice held before loading stays if its list has that
// registration number, becomes the list's default preset number when there is one, and otherwise
// stays as it was; with no mouse list, any mouse value stays.
TEST_F(ConfigFixture, UnknownVersionKeepsOnlyThePresetChoicesWithinTheLists) {
  // Registration numbers that are not list positions; K3 is the keyboard default, the pad list
  // has none and no mouse list is loaded.
  config.keyboardPresets = {{"K10", 10}, {"K3", 3}, {"K7", 7}};
  config.keyboardPresets[1].isDefault = true;
  config.padPresets = {{"P4", 4}, {"P1", 1}};
  display.Monitor(1920, 1080);  // the upgrade that follows keeps the default window
  const struct {
    int32_t keyboard, pad, mouse;
    int32_t wantKeyboard, wantPad, wantMouse;
  } cases[] = {
      {7, 4, 5, 7, 4, 5},                       // numbers the lists have stay, whatever their position
      {9, 9, 9, 3, 9, 9},                       // a number no preset has: the default preset, if any
      {kNoPresetChosen, 1, kNoPresetChosen, 3, 1, kNoPresetChosen},
  };
  for (const auto& c : cases) {
    // Set again each round, so every load must show the reset to NormalWindow.
    config.Env(kScreenMode) = FullScreen;
    config.Env(kKeyboardPresetType) = c.keyboard;
    config.Env(kPadPresetType) = c.pad;
    config.Env(kMousePresetType) = c.mouse;
    WriteEnv(-1, EnvXml({{"VersionNum", "9.9.9"}, {"ScreenMode", "NonFrameWindow"}, {"KeyboardPresetType", "K10"}}));
    ASSERT_TRUE(config.LoadEnvironmentOption());
    EXPECT_EQ(config.Env(kScreenMode), NormalWindow) << c.keyboard;  // default, not the file's value
    EXPECT_EQ(config.Env(kKeyboardPresetType), c.wantKeyboard) << c.keyboard;
    EXPECT_EQ(config.Env(kPadPresetType), c.wantPad) << c.pad;
    EXPECT_EQ(config.Env(kMousePresetType), c.wantMouse) << c.mouse;
  }

  // No VersionNum at all counts as unknown too.
  config.Env(kScreenMode) = FullScreen;
  WriteEnv(-1, EnvXml({{"ScreenMode", "FullScreen"}}));
  ASSERT_TRUE(config.LoadEnvironmentOption());
  EXPECT_EQ(config.Env(kScreenMode), NormalWindow);
}

TEST_F(ConfigFixture, MissingOrForeignFileLeavesTheRecord) {
  config.Env(kScreenMode) = FullScreen;
  // A copy of the environment record; none of the failed loads below may change it.
  const auto before = config.Current().environment;
  EXPECT_FALSE(config.LoadEnvironmentOption());  // no file
  // Foreign files: a wrong root element, a root without Config, and text that is not XML.
  for (const std::string& text : {std::string(test::kDeclLine) + "<Other><Config/></Other>",
                                 std::string(test::kDeclLine) + "<Valmora><Conf/></Valmora>", std::string("garbage")}) {
    WriteEnv(-1, text);
    EXPECT_FALSE(config.LoadEnvironmentOption()) << text;
  }
  EXPECT_EQ(config.Current().environment, before);
}

// Writing looks a preset up by registration number. 3 gives "KeyB", the second entry; 1 is no
// keyboard number and gives the default "KeyA"; pad 9 has no default to fall back to and gives
// "PadPresetDefault".
TEST_F(ConfigFixture, PresetNamesAreWrittenByRegistrationNumber) {
  // The numbers are not the positions: the preset is found by its number, never by position.
  config.SetEnvironmentDefaults();
  config.keyboardPresets = {{"KeyA", 10}, {"KeyB", 3}};
  config.keyboardPresets[0].isDefault = true;
  config.padPresets = {{"PadA", 1}, {"PadB", 0}};
  const struct {
    int32_t keyboard, pad, mouse;
    const char *keyboardName, *padName, *mouseName;
  } cases[] = {
      {3, 1, 0, "KeyB", "PadA", "MousePresetDefault"},
      // No preset has the number: the list's default preset; none in the pad list, no mouse list
      // at all: the device's own word, never a vocabulary word at that position.
      {1, 9, 9, "KeyA", "PadPresetDefault", "MousePresetDefault"},
      {kNoPresetChosen, kNoPresetChosen, kNoPresetChosen, "KeyA", "PadPresetDefault", "MousePresetDefault"},
  };
  for (const auto& c : cases) {
    config.Env(kKeyboardPresetType) = c.keyboard;
    config.Env(kPadPresetType) = c.pad;
    config.Env(kMousePresetType) = c.mouse;
    config.SaveEnvironmentOption();
    const std::string text = ReadEnv(-1);
    for (const auto& [key, name] : {std::pair{"KeyboardPresetType", c.keyboardName}, std::pair{"PadPresetType", c.padName},
                                    std::pair{"MousePresetType", c.mouseName}})
      EXPECT_NE(text.find(std::string("\"") + key + "\" value=\"" + name + "\""), std::string::npos)
          << key << " " << c.keyboard << " " << c.pad << " " << c.mouse;
  }
  // ... and read back to the numbers.
  config.Env(kKeyboardPresetType) = 3;
  config.Env(kPadPresetType) = 1;
  config.SaveEnvironmentOption();
  // Both are cleared before loading, so the 3 and 1 read back must come from the file.
  config.Env(kKeyboardPresetType) = config.Env(kPadPresetType) = kNoPresetChosen;
  ASSERT_TRUE(config.LoadEnvironmentOption());
  EXPECT_EQ(config.Env(kKeyboardPresetType), 3);
  EXPECT_EQ(config.Env(kPadPresetType), 1);
}

TEST_F(ConfigFixture, ProfileListAndCurrentRecord) {
  // The listed folders come after 11, followed by 10 and 9.
  config.BuildProfileList({3, 0});
  EXPECT_EQ(config.profileList, (std::vector<int>{11, 3, 0, 10, 9}));
  struct Case {
    int position, folder;
    const ProfileSettings* record;
  } cases[] = {{-1, -1, &config.records[10]}, {0, 11, &config.records[10]}, {1, 3, &config.records[3]},
               {2, 0, &config.records[0]},    {4, 9, &config.records[9]},   {5, -1, &config.records[10]}};
  for (const auto& c : cases) {
    config.currentPosition = c.position;
    EXPECT_EQ(config.CurrentFolder(), c.folder) << c.position;
    EXPECT_EQ(&config.Current(), c.record) << c.position;
  }
  // A profile's file goes to its own folder.
  config.currentPosition = 1;
  config.Env(kScreenMode) = FullScreen;
  config.SaveEnvironmentOption();
  EXPECT_NE(ReadEnv(3, true).find("FullScreen"), std::string::npos);
  EXPECT_EQ(ReadEnv(-1), "<missing>");
}

TEST_F(ConfigFixture, CopiesBetweenLauncherWideFolderAndProfiles) {
  config.BuildProfileList({3});
  config.SetEnvironmentDefaults();
  config.SaveEnvironmentOption();  // launcher-wide, both folders
  for (int folder : {3, 10, 9}) {
    EnsureFolder(PlayerFolder(folder) + "save/Conf/");
    EnsureFolder(PlayerFolder(folder) + "save/OfflineConf/");
  }
  // The launcher-wide file, online and offline, is copied into each of the player folders checked
  // below.
  EXPECT_TRUE(config.CopyConfigFileToProfiles(kEnvironmentOptionFile));
  for (int folder : {3, 10, 9})
    for (bool offline : {false, true}) EXPECT_EQ(ReadEnv(folder, offline), kDefaultFile) << folder << offline;

  // The player's whole "save/Conf/" replaces the launcher-wide files of the same names.
  dir.Write("Documents/My Games/VALMORA/Players/03/save/Conf/extra.bin", "x");
  WriteEnv(3, EnvXml({{"VersionNum", "7.0.0"}, {"ScreenMode", "FullScreen"}}));
  EXPECT_TRUE(config.CopyProfileConfToLauncherWide(3));
  EXPECT_EQ(ReadEnv(-1), ReadEnv(3));
  EXPECT_EQ(dir.Read("Documents/My Games/VALMORA/save/Conf/extra.bin"), "x");
  // Folder 5 has no saved config, so the copy reports failure.
  EXPECT_FALSE(config.CopyProfileConfToLauncherWide(5));  // nothing to copy
}

}  // namespace
}  // namespace vlm
