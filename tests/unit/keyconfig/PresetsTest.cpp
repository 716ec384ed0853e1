/*
 * Tests turning preset XML documents for keyboard, pad and mouse into InputPreset records, and
 * applying those records to a profile's key table. Parse builds a document from text and hands it
 * to ReadPresets for one device. A keyboard preset's body holds kKeyboardPresetFields ints per
 * keyboard action, resolved through the file's KEY_VALUE and SP_KEY_VALUE name tables. The fixture
 * tests then load preset files and check ApplyKeyboardPreset, SetKeySlot's copying to related
 * actions, and SetKeyConfigDefaults over the shipped presets.
 */
#include <gtest/gtest.h>

#include "KeyConfigFixture.h"
#include "config/Presets.h"

namespace vlm {
namespace {

using test::kDecl;
using test::KeyConfigFixture;

// Every head gets Auto 257 and EtpNumber 4100, so tests can check that Auto is cut to its low 8
// bits while EtpNumber is kept whole.
std::string Info(int reg, bool isDefault, bool noData, const std::string& name, bool directChat = false) {
  return "<PRESET_INFO><param name=\"RegistNumber\" value=\"" + std::to_string(reg) +
         "\"/><param name=\"Default\" value=\"" + (isDefault ? "1" : "0") + "\"/><param name=\"DirectChat\" value=\"" +
         (directChat ? "1" : "0") + "\"/><param name=\"NoData\" value=\"" + (noData ? "1" : "0") +
         "\"/><param name=\"Auto\" value=\"257\"/><param name=\"EtpNumber\" value=\"4100\"/><param name=\"Name\" value=\"" +
         name + "\"/></PRESET_INFO>";
}

// One action element whose two keys and two special keys are given by name, as the name tables
// spell them.
std::string KeyboardAction(const std::string& action, const std::string& k1, const std::string& s1,
                           const std::string& k2, const std::string& s2) {
  return "<" + action + "><param name=\"Key1\" value=\"" + k1 + "\"/><param name=\"SpecialKey1\" value=\"" + s1 +
         "\"/><param name=\"Key2\" value=\"" + k2 + "\"/><param name=\"SpecialKey2\" value=\"" + s2 + "\"/></" +
         action + ">";
}

// Name tables: key names map to A 30, RSHIFT 54, W 17 and SPACE 57, and special names map to NONE
// 0 and SHIFT 1.
const char kKeyTables[] =
    "<KEY_VALUE><param name=\"A\" value=\"30\"/><param name=\"RSHIFT\" value=\"54\"/>"
    "<param name=\"W\" value=\"17\"/><param name=\"SPACE\" value=\"57\"/></KEY_VALUE>"
    "<SP_KEY_VALUE><param name=\"NONE\" value=\"0\"/><param name=\"SHIFT\" value=\"1\"/></SP_KEY_VALUE>";

std::string KeyboardFile(const std::string& presets) {
  return std::string(kDecl) + "<INPUT_KEYBOARD_PRESET_TYPE>" + kKeyTables + presets +
         "</INPUT_KEYBOARD_PRESET_TYPE>";
}

std::vector<InputPreset> Parse(const std::string& text, PresetDevice device) {
  XmlDocument doc = XmlParseAnsi(text);
  // The document stays alive until ReadPresets returns, so the pointer from doc.get() is valid
  // during the read.
  return ReadPresets(doc.get(), device);
}

TEST(PresetReading, NoDataPresetKeepsItsHeadAndAZeroBody) {
  const auto list = Parse(
      KeyboardFile("<PRESET_TYPE>" + Info(7, true, true, "Custom") + KeyboardAction("JUMP", "SPACE", "NONE", "W", "SHIFT") +
                   "</PRESET_TYPE><PRESET_TYPE>" + Info(8, false, false, "Second") +
                   KeyboardAction("JUMP", "W", "SHIFT", "NOPE", "NONE") + "</PRESET_TYPE>"),
      PresetDevice::Keyboard);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].registrationNumber, 7);
  EXPECT_EQ(list[0].name, "Custom");
  EXPECT_TRUE(list[0].isDefault);
  EXPECT_TRUE(list[0].noData);
  EXPECT_EQ(list[0].autoValue, 1);  // low 8 bits of 257
  EXPECT_EQ(list[0].etpNumber, 4100);
  // NoData keeps the head but leaves the body all zeros, even though a JUMP element is present.
  EXPECT_EQ(list[0].body, std::vector<int32_t>(kKeyboardPresetBody, 0));

  EXPECT_EQ(list[1].name, "Second");
  // JUMP's fields start at its keyboard action index times the number of fields per action.
  const size_t jump = static_cast<size_t>(KeyboardActionIndex(act::JUMP)) * kKeyboardPresetFields;
  // W resolves to 17 and SHIFT to 1 through the two tables.
  EXPECT_EQ(list[1].body[jump + kbfield::Key1], 17);
  EXPECT_EQ(list[1].body[jump + kbfield::SpecialKey1], 1);
  EXPECT_EQ(list[1].body[jump + kbfield::Key2], 0);  // name not in the table
  // Key names are looked up in KEY_VALUE, special names in SP_KEY_VALUE only.
  const auto crossed = Parse(KeyboardFile("<PRESET_TYPE>" + Info(1, true, false, "X") +
                                          KeyboardAction("JUMP", "SHIFT", "W", "A", "NONE") + "</PRESET_TYPE>"),
                             PresetDevice::Keyboard);
  // SHIFT is absent from KEY_VALUE and W is absent from SP_KEY_VALUE, so both give 0, while A as
  // Key2 gives 30.
  EXPECT_EQ(crossed[0].body[jump + kbfield::Key1], 0);
  EXPECT_EQ(crossed[0].body[jump + kbfield::SpecialKey1], 0);
  EXPECT_EQ(crossed[0].body[jump + kbfield::Key2], 30);
}

TEST(PresetReading, PadAndMouseTablesHaveEntryLimits) {
  std::string pad = std::string(kDecl) + "<INPUT_PAD_PRESET_TYPE><KEY_VALUE>";
  // Pad table entries B1..B51 with values 101..151.
  for (int i = 1; i <= 51; ++i) pad += "<param name=\"B" + std::to_string(i) + "\" value=\"" + std::to_string(100 + i) + "\"/>";
  pad += "</KEY_VALUE><PRESET_TYPE>" + Info(0, true, false, "P") +
         "<CONVENIENCE><param name=\"Button\" value=\"B50\"/></CONVENIENCE>"
         "<CANCEL><param name=\"Button\" value=\"B51\"/></CANCEL></PRESET_TYPE></INPUT_PAD_PRESET_TYPE>";
  const auto pads = Parse(pad, PresetDevice::Pad);
  ASSERT_EQ(pads.size(), 1u);
  // B50 is the fiftieth entry and is still read, giving 150.
  EXPECT_EQ(pads[0].body[PadActionIndex(act::CONVENIENCE)], 150);
  EXPECT_EQ(pads[0].body[PadActionIndex(act::CANCEL)], 0);  // the 51st entry is not looked at

  // A comment as first child of the table is an entry without a name.
  const std::string mouse = std::string(kDecl) +
                            "<INPUT_MOUSE_PRESET_TYPE><KEY_VALUE><!-- buttons -->"
                            "<param name=\"M1\" value=\"1\"/><param name=\"M2\" value=\"2\"/><param name=\"M3\" value=\"3\"/>"
                            "<param name=\"M4\" value=\"4\"/><param name=\"M5\" value=\"5\"/><param name=\"M6\" value=\"6\"/>"
                            "<param name=\"M7\" value=\"7\"/></KEY_VALUE><PRESET_TYPE>" +
                            Info(0, true, false, "M") +
                            "<CHARA_MOVE><param name=\"Button0\" value=\"M6\"/><param name=\"Button1\" value=\"M7\"/>"
                            "</CHARA_MOVE></PRESET_TYPE></INPUT_MOUSE_PRESET_TYPE>";
  // The comment occupies the first entry, which pushes M1..M7 to entries two to eight.
  const auto mice = Parse(mouse, PresetDevice::Mouse);
  ASSERT_EQ(mice.size(), 1u);
  // Button0 of CHARA_MOVE is M6, the seventh entry and still inside the mouse table's limit, so it
  // resolves to 6.
  EXPECT_EQ(mice[0].body[0], 6);
  EXPECT_EQ(mice[0].body[1], 0);  // M7 is the eighth entry
}

TEST(PresetReading, ForeignOrMissingDocumentsGiveNoPresets) {
  // A null document gives an empty list rather than failing.
  EXPECT_TRUE(ReadPresets(nullptr, PresetDevice::Pad).empty());
  // The root names keyboard presets, so reading it as pad presets yields nothing.
  EXPECT_TRUE(Parse(KeyboardFile("<PRESET_TYPE/>"), PresetDevice::Pad).empty());
  // A PRESET_TYPE without PRESET_INFO is a preset with a zero head and body.
  const auto list = Parse(KeyboardFile("<PRESET_TYPE>" + KeyboardAction("JUMP", "W", "NONE", "W", "NONE") + "</PRESET_TYPE>"),
                          PresetDevice::Keyboard);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].body, std::vector<int32_t>(kKeyboardPresetBody, 0));
}

// ---------------------------------------------------------------------------------------------
// Assignment rules

TEST_F(KeyConfigFixture, RightShiftKeepsLeftShiftOnTheCompanionSlot) {
  struct Case {
    std::string key1, key2;
    int companion, slot2Special;
  } cases[] = {{"RSHIFT", "A", 0, 1}, {"A", "RSHIFT", keycode::LeftShift, 0}};
  for (const Case& c : cases) {
    // Fresh configuration for each case, so the second case does not see the first case's slots.
    config = GameConfig{};
    config.keyboardPresets =
        Parse(KeyboardFile("<PRESET_TYPE>" + Info(0, true, false, "K") +
                           KeyboardAction("MOVE_FORWARD", c.key1, "SHIFT", c.key2, "SHIFT") + "</PRESET_TYPE>"),
              PresetDevice::Keyboard);
    config.ApplyKeyboardPreset(0);
    const auto& slots = Keys()[act::MOVE_FORWARD];
    EXPECT_EQ(slots[kCompanionSlot].data, c.companion) << c.key1;
    EXPECT_EQ(slots[kCompanionSlot].inputType, 0);
    EXPECT_EQ(slots[2].specialType, c.slot2Special) << c.key1;
    EXPECT_EQ(slots[1].specialType, c.key1 == "RSHIFT" ? 0 : 1);
  }
}

TEST_F(KeyConfigFixture, SlotsAreCopiedToTheCommonActionsOfTheirDevice) {
  LoadLists();
  // SetKeySlot takes the action, key data, special value and slot; slot 1 is a keyboard slot, and
  // the lists from LoadLists decide which actions receive copies.
  config.SetKeySlot(act::JUMP, 57, 0, 1);
  EXPECT_EQ(Keys()[act::JUMP_SPECIAL][1], Keys()[act::JUMP][1]);
  EXPECT_EQ(Keys()[act::ICON_DISP][1], (KeySlot{0, 0, 0, 57}));
  config.SetKeySlot(act::CURSOR_LEFT, 12, 5, 0);  // pad slot: the pad list of CURSOR_LEFT
  // Slot 0 is the pad slot: input type 1 with special 5 and data 12.
  EXPECT_EQ(Keys()[act::CURSOR_LEFT][0], (KeySlot{1, 5, 0, 12}));
  EXPECT_EQ(Keys()[act::SHIELD_SET_PREV][0], Keys()[act::CURSOR_LEFT][0]);
  // Not configurable for the device: nothing is copied.
  config.SetKeySlot(act::CONVENIENCE_ENTER, 28, 0, 0);
  config.SetKeySlot(act::QUIT, 1, 0, 1);
  EXPECT_EQ(Keys()[act::SOFTKEY_DECIDE][0], KeySlot{});
  // Out of range positions are ignored.
  config.SetKeySlot(kActionCount, 1, 0, 1);
  config.SetKeySlot(act::JUMP, 1, 0, kSlotsPerAction);
}

TEST_F(KeyConfigFixture, ShippedPresetsGiveConsistentDefaults) {
  LoadLists();
  InstallShippedPresets();
  ASSERT_TRUE(config.LoadKeyboardPresets());
  ASSERT_TRUE(config.LoadPadPresets());
  ASSERT_TRUE(config.LoadMousePresets());
  ASSERT_EQ(config.keyboardPresets.size(), 3u);  // the camera presets are not keyboard presets
  EXPECT_EQ(config.padPresets.size(), 2u);
  EXPECT_EQ(config.mousePresets.size(), 1u);
  EXPECT_EQ(config.keyboardPresets[0].name, Utf8ToAnsi("\xE6\xA8\x99\xE6\xBA\x96"));  // 標準
  EXPECT_TRUE(config.keyboardPresets[2].noData);

  ProfileSettings& r = config.Current();
  // Non-default values are planted so that the reset below can be seen.
  r.virtualPad[vpad::ShortCutBtn1] = 99;
  r.virtualPad[vpad::isEnable] = 1;
  r.window[win::PadGUIDInstance3] = 5;
  r.captions[2][4] = 9;
  config.SetKeyConfigDefaults();

  EXPECT_EQ(r.window, kWindowDefaults);
  EXPECT_EQ(r.virtualPad[vpad::isEnable], 0);
  EXPECT_EQ(r.virtualPad[vpad::ShortCutBtn1], 99);  // short-cut values are left alone
  EXPECT_EQ(r.captions, IdentityCaptionMaps());
  EXPECT_EQ(r.environment[kKeyboardPresetType], 0);
  EXPECT_EQ(r.environment[kPadPresetType], 0);
  EXPECT_EQ(r.environment[kMousePresetType], 0);

  // No shipped default puts a key that the ignore lists forbid.
  const InputLists& l = config.inputLists;
  // Checks slots 1 and 2 of every keyboard action against both ignore lists.
  for (int i = 0; i < kKeyboardActionCount; ++i)
    for (int s : {1, 2}) {
      const int d = r.keys[kKeyboardActions[i]][s].data;
      // Empty or negative slots carry no key.
      if (d <= 0) continue;
      EXPECT_EQ(std::count(l.ignoreCommon.begin(), l.ignoreCommon.end(), d), 0) << kActionNames[kKeyboardActions[i]];
      EXPECT_EQ(std::count(l.keyboardIgnore[i].begin(), l.keyboardIgnore[i].end(), d), 0)
          << kActionNames[kKeyboardActions[i]];
    }
  // The common list gives JUMP_SPECIAL and ICON_DISP the keyboard slots of JUMP.
  for (int s : {1, 2}) {
    EXPECT_EQ(r.keys[act::JUMP_SPECIAL][s], r.keys[act::JUMP][s]);
    EXPECT_EQ(r.keys[act::ICON_DISP][s], r.keys[act::JUMP][s]);
  }
  EXPECT_EQ(r.keys[act::JUMP][1].data, 57);
  // Fixed assignments.
  EXPECT_EQ(r.keys[act::WINDOW_NEXT_SPECIAL][1], (KeySlot{0, 2, 0, keycode::Tab}));
  EXPECT_EQ(r.keys[act::WINDOW_PREV_SPECIAL][1], (KeySlot{0, 8192, 0, keycode::Tab}));
  EXPECT_EQ(r.keys[act::WINDOW_PREV_SPECIAL][2], (KeySlot{0, 0, 0, 0}));
  EXPECT_EQ(r.keys[act::CHAT_MODE_CHANGE][0], (KeySlot{0, 0, 0, keycode::RightCtrl}));
  EXPECT_EQ(r.keys[act::CHAT_MODE_CHANGE][1].data, keycode::LeftCtrl);
  EXPECT_EQ(r.keys[act::CHAT_MODE_CHANGE][3].data, -1);
  EXPECT_EQ(r.keys[act::CHAT_OPEN][5], (KeySlot{0, 2, 0, keycode::Left}));
  // Pad and mouse tables from their defaults.
  EXPECT_EQ(r.keys[act::CONVENIENCE][0], (KeySlot{1, 0, 0, 2}));
  EXPECT_EQ(r.keys[act::SOFTKEY_DECIDE][0], r.keys[act::CONVENIENCE][0]);
  EXPECT_EQ(r.mouse[0], (MouseButtons{5, -1}));

  // The direct-chat preset switches DirectChat on and uses right Shift.
  config.ApplyKeyboardPreset(1);
  EXPECT_EQ(r.window[win::DirectChat], 1);
  EXPECT_EQ(r.environment[kKeyboardPresetType], 1);
  EXPECT_EQ(r.keys[act::AUTO_RUN][2].data, keycode::RightShift);
  // RSHIFT in key2 puts LeftShift on the companion slot, as in the first fixture test.
  EXPECT_EQ(r.keys[act::AUTO_RUN][kCompanionSlot].data, keycode::LeftShift);
  EXPECT_EQ(r.keys[act::GLIDEBOARD_MOUNT][2], r.keys[act::AUTO_RUN][2]);
  // The no-data preset changes nothing.
  const ProfileSettings before = r;
  // Preset 2 has NoData, and index 3 is past the three presets; neither changes the tables.
  config.ApplyKeyboardPreset(2);
  config.ApplyKeyboardPreset(3);
  EXPECT_EQ(r.keys, before.keys);
  EXPECT_EQ(r.environment, before.environment);
}

TEST_F(KeyConfigFixture, FirstDefaultWithDataIsApplied) {
  // Four pad presets: a default without data, one with data that is not default, and two defaults
  // with data.
  const std::string pad = std::string(kDecl) +
                          "<INPUT_PAD_PRESET_TYPE><KEY_VALUE><param name=\"B1\" value=\"1\"/>"
                          "<param name=\"B2\" value=\"2\"/><param name=\"B3\" value=\"3\"/></KEY_VALUE>"
                          "<PRESET_TYPE>" + Info(4, true, true, "Empty") + "</PRESET_TYPE>"
                          "<PRESET_TYPE>" + Info(5, false, false, "NotDefault") +
                          "<JUMP><param name=\"Button\" value=\"B1\"/></JUMP></PRESET_TYPE>"
                          "<PRESET_TYPE>" + Info(6, true, false, "First") +
                          "<JUMP><param name=\"Button\" value=\"B2\"/></JUMP></PRESET_TYPE>"
                          "<PRESET_TYPE>" + Info(7, true, false, "Second") +
                          "<JUMP><param name=\"Button\" value=\"B3\"/></JUMP></PRESET_TYPE></INPUT_PAD_PRESET_TYPE>";
  // Only a pad preset file is installed.
  InstallPresets("", pad, "");
  // There is no keyboard preset file, so loading keyboard presets fails.
  EXPECT_FALSE(config.LoadKeyboardPresets());
  ASSERT_TRUE(config.LoadPadPresets());
  Keys()[act::MOVE_FORWARD][1] = KeySlot{0, 0, 0, 17};
  config.SetKeyConfigDefaults();
  // The type is 6, the registration number of First: Empty is skipped because it has no data, and
  // Second comes later.
  EXPECT_EQ(config.Env(kPadPresetType), 6);
  EXPECT_EQ(Keys()[act::JUMP][0], (KeySlot{1, 0, 0, 2}));
  EXPECT_EQ(Keys()[act::MOVE_FORWARD][1].data, 17);  // no keyboard presets: the table stays
  // With no keyboard presets the keyboard type is marked as not chosen.
  EXPECT_EQ(config.Env(kKeyboardPresetType), kNoPresetChosen);
}

}  // namespace
}  // namespace vlm
