/*
 * Tests pad configuration in three parts. A pad GUID is packed into five signed ints and turned
 * into braced hex text, which also serves as the pad's file name. The button caption file is
 * versioned, scrambled and written as an online and an offline copy. Each pad has its own file
 * under save/PadConf/. The fixture builds caption XML by hand and copies the current pad's packed
 * GUID into the launcher-wide record's window values, which SaveCurrentPadConfig reads to name the
 * file it writes. The load tests cover pad files read in name order, the first of two files with
 * the same GUID winning, and fields a file lacks being carried over from the file read before it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "KeyConfigFixture.h"
#include "config/PadConfig.h"

namespace vlm {
namespace {

using test::kDecl;
using test::KeyConfigFixture;

// GUID of the fake current pad; kGuidText is its text form and also the name of its file under
// PadConf.
const PadGuid kGuid{0x12345678, 0x9ABC, 0xDEF0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}};
const char kGuidText[] = "{12345678-9ABC-DEF0-1122-334455667788}";

TEST(PadGuid, PackingAndFileName) {
  const PadInstance v = PackPadGuid(kGuid);
  // The five ints are the first three fields, then the eight trailing bytes four per int with the
  // first byte highest: 0x11,0x22,0x33,0x44 give 0x11223344 = 287454020, and the last four give
  // 0x55667788.
  EXPECT_EQ(v, (PadInstance{0x12345678, 0x9ABC, 0xDEF0, 287454020, 0x55667788}));
  EXPECT_EQ(PadGuidText(v), kGuidText);
  // Chosen so that the first packed int and the fourth (0xF0000001) have the top bit set, while
  // the text must still show exactly the original hex digits.
  const PadGuid high{0xFEDCBA98, 0xFFFF, 0x0001, {0xF0, 0, 0, 1, 0xAB, 0xCD, 0xEF, 0x99}};
  const PadInstance h = PackPadGuid(high);
  EXPECT_LT(h[0], 0);  // stored as signed values
  EXPECT_LT(h[3], 0);
  EXPECT_EQ(PadGuidText(h), "{FEDCBA98-FFFF-0001-F000-0001ABCDEF99}");
  // Unpacking and packing again must give the same text, so storing the parts as signed ints loses
  // no bits.
  EXPECT_EQ(PadGuidText(PackPadGuid(UnpackPadGuid(h))), PadGuidText(h));
}

class PadFixture : public KeyConfigFixture {
 protected:
  // Folder -1 is the launcher-wide location and a profile number selects that profile's folder;
  // offline selects the second copy that SaveButtonCaptions writes next to the online one.
  std::string CaptionPath(int folder = -1, bool offline = false) const {
    return GameConfig::ConfFile(folder, kPadButtonCaptionFile, offline);
  }
  std::string PadConfDir() const { return PlayerFolder(-1) + "save/PadConf/"; }
  // A caption file with one element per button given (value = entry for all four maps).
  static std::string CaptionFile(int version, const std::vector<std::pair<int, int>>& buttons) {
    // Written without line breaks or tabs, unlike the indented layout SaveButtonCaptions produces,
    // so a byte comparison afterwards shows whether the loader rewrote the file.
    std::string s = std::string(kDecl) + "<Valmora><PadButtonCaption><param name=\"Version\" value=\"" +
                    std::to_string(version) + "\"/>";
    for (const auto& [b, v] : buttons) {
      s += "<Button" + std::to_string(b) + ">";
      for (const char* m : {"Number", "Wii", "XBox", "CTR"})
        s += std::string("<param name=\"") + m + "\" value=\"" + std::to_string(v) + "\"/>";
      s += "</Button" + std::to_string(b) + ">";
    }
    return s + "</PadButtonCaption></Valmora>";
  }
  void SetCurrentPad() {
    const PadInstance v = PackPadGuid(kGuid);
    // Relies on PadGUIDInstance1..5 being consecutive window indexes.
    for (int i = 0; i < 5; ++i) config.records[kLauncherWideRecord].window[win::PadGUIDInstance1 + i] = v[i];
  }
};

TEST_F(PadFixture, CaptionsRoundTripAndMissingButtonsAreIdentity) {
  // No caption file exists yet, so loading reports failure.
  EXPECT_FALSE(config.LoadButtonCaptions());
  config.Current().captions[1][3] = 17;
  // Two entries moved away from identity, so the reload below can be told apart from a reset to
  // IdentityCaptionMaps.
  config.Current().captions[3][49] = 0;
  ASSERT_TRUE(config.SaveButtonCaptions());
  const std::string text = ReadScrambled(CaptionPath());
  // The saved layout is tab-indented with one element per line, at version 2, with Button0 first.
  EXPECT_NE(text.find("<Valmora>\n\t<PadButtonCaption>\n\t\t<param name=\"Version\" value=\"2\"/>\n\t\t<Button0>\n"
                      "\t\t\t<param name=\"Number\" value=\"0\"/>\n"),
            std::string::npos);
  // The offline copy is byte-identical to the online one.
  EXPECT_TRUE(ReadScrambled(CaptionPath(-1, true)) == text);
  const CaptionMaps saved = config.Current().captions;
  // Cleared before loading so that equality proves the values came from the file.
  config.Current().captions = IdentityCaptionMaps();
  ASSERT_TRUE(config.LoadButtonCaptions());
  EXPECT_EQ(config.Current().captions, saved);

  std::vector<std::pair<int, int>> buttons;
  for (int b = 0; b < kCaptionButtons; ++b)
    if (b != 7) buttons.push_back({b, 49 - b});
  const std::string file = CaptionFile(2, buttons);
  WriteScrambled(CaptionPath(), file);
  ASSERT_TRUE(config.LoadButtonCaptions());
  for (int m = 0; m < kCaptionMapCount; ++m) {
    // A button missing from the file keeps its identity entry, equal to its own number, in every
    // map.
    EXPECT_EQ(config.Current().captions[m][7], 7);
    EXPECT_EQ(config.Current().captions[m][8], 41);
  }
  EXPECT_TRUE(ReadScrambled(CaptionPath()) == file);  // current version: not rewritten
}

TEST_F(PadFixture, OldVersionIsRewrittenWithTheMapsRead) {
  WriteScrambled(CaptionPath(), CaptionFile(1, {{0, 5}, {5, 0}}));
  ASSERT_TRUE(config.LoadButtonCaptions());
  // Each CaptionFile value goes to all four maps, so map 2 of button 0 reads 5.
  EXPECT_EQ(config.Current().captions[2][0], 5);
  const std::string text = ReadScrambled(CaptionPath());
  // A version 1 file is rewritten at version 2 in the indented layout, keeping the values read
  // (button 5 maps to 0).
  EXPECT_NE(text.find("<param name=\"Version\" value=\"2\"/>"), std::string::npos);
  EXPECT_NE(text.find("\t\t<Button5>\n\t\t\t<param name=\"Number\" value=\"0\"/>"), std::string::npos);
}

TEST_F(PadFixture, CaptionAboveFortyNineResetsAndRewritesEverywhere) {
  // Profile 0 exists and gets Conf and OfflineConf folders so the reset can be copied into its
  // files.
  config.BuildProfileList({0});
  config.currentPosition = -1;  // launcher-wide
  EnsureFolder(PlayerFolder(0) + "save/Conf/");
  EnsureFolder(PlayerFolder(0) + "save/OfflineConf/");
  SetCurrentPad();
  for (const int bad : {50, 306, -1}) {  // cut to 8 bits: 50, 50, 255
    // The pad's file is removed each round, so the Exists check at the end proves this round wrote
    // it.
    Sys().files->Remove(PadConfDir() + kGuidText);
    // 50 is the first value past the valid 0..49 range; the other two values land on 50 and 255
    // after truncation.
    WriteScrambled(CaptionPath(), CaptionFile(2, {{0, 3}, {1, 4}, {20, bad}}));
    ASSERT_TRUE(config.LoadButtonCaptions());
    // One bad entry resets every map to identity, including buttons 0 and 1, which were valid.
    EXPECT_EQ(config.Current().captions, IdentityCaptionMaps()) << bad;
    // Rewritten, copied to the profiles, and the current pad's file written.
    config.Current().captions[0][0] = 1;
    // Loading after a change reads identity back, which shows the file on disk was rewritten with
    // the reset maps.
    ASSERT_TRUE(config.LoadButtonCaptions());
    EXPECT_EQ(config.Current().captions, IdentityCaptionMaps());
    // Profile 0's caption file received the same rewritten content as the launcher-wide one.
    EXPECT_TRUE(ReadScrambled(CaptionPath(0)) == ReadScrambled(CaptionPath()));
    EXPECT_TRUE(Sys().files->Exists(PadConfDir() + kGuidText));
  }
  // 256 is 0 after the cut: a valid entry.
  WriteScrambled(CaptionPath(), CaptionFile(2, {{3, 256}}));
  ASSERT_TRUE(config.LoadButtonCaptions());
  EXPECT_EQ(config.Current().captions[0][3], 0);
}

TEST_F(PadFixture, CurrentPadFileIsNamedAfterItsGuid) {
  SetCurrentPad();
  ProfileSettings& wide = config.records[kLauncherWideRecord];
  wide.window[win::PadBias] = 70;
  wide.window[win::SpecialDecideType] = 1;
  wide.keys[act::MOVE_RIGHT][0].data = 39;
  wide.captions[0][15] = 2;
  config.padPresets = {InputPreset{"TypeA", 0}, InputPreset{"TypeB", 1}};
  wide.environment[kPadPresetType] = 1;
  // Saving the current pad's file empties padList, so the following LoadPadConfigs builds it
  // fresh.
  config.SaveCurrentPadConfig();
  EXPECT_TRUE(config.padList.empty());

  const std::string text = ReadScrambled(PadConfDir() + kGuidText);
  // The GUID is stored as its five packed ints; the fourth is 287454020, as derived for kGuid.
  EXPECT_NE(text.find("\t\t\t<param name=\"PadGUIDInstance4\" value=\"287454020\"/>\n"), std::string::npos);
  // The preset is stored by name: type 1 matches the registration number of TypeB.
  EXPECT_NE(text.find("\t\t\t<param name=\"PadPresetType\" value=\"TypeB\"/>\n"), std::string::npos);
  // MOVE_RIGHT is the last ACTION element, matching buttons[kPadActionCount - 1] read back below.
  EXPECT_NE(text.find("\t\t\t<param name=\"MOVE_RIGHT\" value=\"39\"/>\n\t\t</ACTION>"), std::string::npos);

  ASSERT_TRUE(config.LoadPadConfigs());
  ASSERT_EQ(config.padList.size(), 1u);
  const PadRecord& r = config.padList[0];
  EXPECT_EQ(r.instance, PackPadGuid(kGuid));
  EXPECT_EQ(r.padBias, 70);
  EXPECT_EQ(r.specialDecideType, 1);
  EXPECT_EQ(r.padNonActive, 1);
  EXPECT_EQ(r.buttons[kPadActionCount - 1], 39);
  // An action left untouched in this record comes back as -1.
  EXPECT_EQ(r.buttons[0], -1);
  EXPECT_EQ(r.captions[15], 2);
  EXPECT_EQ(r.presetName, "TypeB");
}

TEST_F(PadFixture, CaptionSaveReportsAFailedWrite) {
  // Creates both copies first so that each round below only has to break one of them.
  ASSERT_TRUE(config.SaveButtonCaptions());
  // A folder where the offline copy goes: that write fails, the online copy is still written.
  for (const bool offline : {true, false}) {
    Sys().files->Remove(CaptionPath(-1, offline));
    // A folder at the file's path makes that single write fail.
    EnsureFolder(CaptionPath(-1, offline) + "/");
    config.Current().captions[0][1] = offline ? 9 : 8;
    // One failed copy makes the whole save return false, while the other copy still receives the
    // new value.
    EXPECT_FALSE(config.SaveButtonCaptions()) << offline;
    EXPECT_NE(ReadScrambled(CaptionPath(-1, !offline)).find("<param name=\"Number\" value=\"" +
                                                            std::string(offline ? "9" : "8") + "\"/>"),
              std::string::npos)
        << offline;
    // std::filesystem::remove deletes the now-empty folder so that the next round and the final
    // save can write the file again.
    std::filesystem::remove(CaptionPath(-1, offline));
  }
  EXPECT_TRUE(config.SaveButtonCaptions());
}

TEST_F(PadFixture, CurrentPadReplacesItsStaleRecordAndNamesItsPresetByNumber) {
  SetCurrentPad();
  ProfileSettings& wide = config.records[kLauncherWideRecord];
  // The pad's file as an earlier run wrote it, read into the pad list.
  wide.window[win::PadBias] = 20;
  wide.keys[act::CONVENIENCE][0].data = 3;
  // TypeB carries registration number 0 and is the default, which makes it the fallback for an
  // unknown preset number.
  config.padPresets = {InputPreset{"TypeA", 5}, InputPreset{"TypeB", 0}};
  config.padPresets[1].isDefault = true;
  wide.environment[kPadPresetType] = 5;
  config.SaveCurrentPadConfig();
  ASSERT_TRUE(config.LoadPadConfigs());
  ASSERT_EQ(config.padList.size(), 1u);

  // The user changes the pad's settings; the record in the list is now stale.
  wide.window[win::PadBias] = 80;
  wide.keys[act::CONVENIENCE][0].data = 6;
  wide.environment[kPadPresetType] = 9;  // no preset has it: the default preset's name
  config.SaveCurrentPadConfig();
  EXPECT_TRUE(config.padList.empty());
  ASSERT_TRUE(config.LoadPadConfigs());
  ASSERT_EQ(config.padList.size(), 1u);
  EXPECT_EQ(config.padList[0].padBias, 80);
  EXPECT_EQ(config.padList[0].buttons[PadActionIndex(act::CONVENIENCE)], 6);
  // Number 9 matches no preset, so the default preset's name TypeB is stored.
  EXPECT_EQ(config.padList[0].presetName, "TypeB");
}

TEST_F(PadFixture, FieldsAFileLacksComeFromTheFileReadBefore) {
  // Files are read in name order; the second lacks most fields.
  WriteScrambled(PadConfDir() + "{1}", std::string(kDecl) +
                                           "<Valmora><PAD_CONFIG><PAD_INFO>"
                                           "<param name=\"PadGUIDInstance1\" value=\"1\"/>"
                                           "<param name=\"PadGUIDInstance5\" value=\"55\"/>"
                                           "<param name=\"SpecialDecideType\" value=\"2\"/>"
                                           "<param name=\"PadNonActive\" value=\"0\"/>"
                                           "<param name=\"PadBias\" value=\"70\"/>"
                                           "<param name=\"ButtonCaptionType\" value=\"3\"/>"
                                           "<param name=\"PadPresetType\" value=\"TypeB\"/>"
                                           "</PAD_INFO><ACTION>"
                                           "<param name=\"CONVENIENCE\" value=\"4\"/>"
                                           "<param name=\"MOVE_RIGHT\" value=\"9\"/>"
                                           "</ACTION><PadButtonCaption>"
                                           "<param name=\"Button0\" value=\"7\"/>"
                                           "<param name=\"Button15\" value=\"12\"/>"
                                           "</PadButtonCaption></PAD_CONFIG></Valmora>");
  // {2} sorts after {1} and sets only Instance1, PadBias and MOVE_RIGHT; all its other fields must
  // come from {1}.
  WriteScrambled(PadConfDir() + "{2}", std::string(kDecl) +
                                           "<Valmora><PAD_CONFIG><PAD_INFO>"
                                           "<param name=\"PadGUIDInstance1\" value=\"2\"/>"
                                           "<param name=\"PadBias\" value=\"30\"/>"
                                           "</PAD_INFO><ACTION>"
                                           "<param name=\"MOVE_RIGHT\" value=\"1\"/>"
                                           "</ACTION></PAD_CONFIG></Valmora>");
  ASSERT_TRUE(config.LoadPadConfigs());
  ASSERT_EQ(config.padList.size(), 2u);
  const PadRecord& first = config.padList[0];
  const PadRecord& second = config.padList[1];
  // Instance1 is its own value; Instance5 = 55 is carried over from {1}, and the middle parts are
  // zero because {1} lacks them too.
  EXPECT_EQ(second.instance, (PadInstance{2, 0, 0, 0, 55}));
  EXPECT_EQ(second.padBias, 30);
  // These fields come from {1}, because {2} does not name them.
  EXPECT_EQ(second.specialDecideType, 2);
  EXPECT_EQ(second.padNonActive, 0);
  EXPECT_EQ(second.buttonCaptionType, 3);
  EXPECT_EQ(second.presetName, "TypeB");
  EXPECT_EQ(second.buttons[PadActionIndex(act::CONVENIENCE)], 4);
  EXPECT_EQ(second.buttons[PadActionIndex(act::MOVE_RIGHT)], 1);
  EXPECT_EQ(second.captions[0], 7);
  EXPECT_EQ(second.captions[15], 12);
  // The first record is as its own file says, the rest zero.
  EXPECT_EQ(first.instance, (PadInstance{1, 0, 0, 0, 55}));
  EXPECT_EQ(first.buttons[PadActionIndex(act::MOVE_RIGHT)], 9);
  EXPECT_EQ(first.buttons[PadActionIndex(act::CANCEL)], 0);
  EXPECT_EQ(first.captions[1], 0);
}

TEST_F(PadFixture, FirstOfDuplicatePadFilesWins) {
  // Every file built here names the same GUID part 9, so {A} and {B} are duplicates that differ
  // only in PadBias.
  auto file = [](int bias) {
    return std::string(kDecl) + "<Valmora><PAD_CONFIG><PAD_INFO><param name=\"PadGUIDInstance1\" value=\"9\"/>" +
           "<param name=\"PadBias\" value=\"" + std::to_string(bias) + "\"/></PAD_INFO></PAD_CONFIG></Valmora>";
  };
  WriteScrambled(PadConfDir() + "{A}", file(10));
  WriteScrambled(PadConfDir() + "{B}", file(20));
  // Neither {C}, which has no PAD_CONFIG, nor the subfolder adds a record.
  WriteScrambled(PadConfDir() + "{C}", std::string(kDecl) + "<Valmora><Other/></Valmora>");
  EnsureFolder(PadConfDir() + "sub/");
  ASSERT_TRUE(config.LoadPadConfigs());
  ASSERT_EQ(config.padList.size(), 1u);
  // {A} sorts first, so its bias 10 wins over the duplicate in {B}.
  EXPECT_EQ(config.padList[0].padBias, 10);
  EXPECT_EQ(config.padList[0].instance[0], 9);

  config.padList.clear();
  Sys().files->Remove(PadConfDir() + "{A}");
  Sys().files->Remove(PadConfDir() + "{B}");
  // Only {C} and the subfolder remain, so no record is read and loading reports failure.
  EXPECT_FALSE(config.LoadPadConfigs());
  // With the list empty there is no record 0 to save.
  EXPECT_FALSE(config.SavePadConfig(0));
}

}  // namespace
}  // namespace vlm
