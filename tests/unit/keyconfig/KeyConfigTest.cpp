/*
 * Tests the action tables, the sound level setter, the input lists loaded from resources and the
 * key configuration file that GameConfig saves, loads and refreshes. The list tests pin how
 * numbered params are read: each number is searched for by name, and reading stops at the first
 * number not found. The file tests write files scrambled through the fixture. They then check the
 * exact text, the order of sections and slots, the offline copy, which versions are read or
 * rewritten, and how slots fill from sibling elements.
 */
#include <gtest/gtest.h>

#include "KeyConfigFixture.h"
#include "base/Utf.h"
#include "config/InputLists.h"
#include "config/KeyConfig.h"
#include "config/Xml.h"

namespace vlm {
namespace {

using test::kDecl;
using test::KeyConfigFixture;

// Position of an action within the keyboard or pad action list, or -1 when that list lacks it, as
// CHAT_MODE_CHANGE shows for the keyboard.
int KbIndex(int action) { return KeyboardActionIndex(action); }
int PadIndex(int action) { return PadActionIndex(action); }

TEST(ActionTables, PositionsAndSublists) {
  EXPECT_EQ(kActionNames[0], "CONVENIENCE");
  EXPECT_EQ(kActionNames[act::JUMP], "JUMP");
  EXPECT_EQ(act::JUMP, 26);
  EXPECT_EQ(act::GLIDEBOARD_MOUNT, 91);
  EXPECT_EQ(kActionNames[112], "NX_SOFTKEY_CURSOR_MOVE_MODE");
  EXPECT_EQ(ActionPosition("SHIELD_SET_NEXT"), 90);
  // Names match case-sensitively: the lower-case spelling is not found.
  EXPECT_EQ(ActionPosition("shield_set_next"), -1);
  EXPECT_EQ(kKeyboardActions[0], act::MOVE_FORWARD);
  EXPECT_EQ(kKeyboardActions[57], act::CONVENIENCE_ENTER);
  EXPECT_EQ(kPadActions[21], act::MOVE_RIGHT);
  EXPECT_EQ(KbIndex(act::CHAT_MODE_CHANGE), -1);
  EXPECT_EQ(PadIndex(act::CURSOR_LEFT), 12);
}

TEST(SoundLevel, VolumeFollowsLevel) {
  struct Case {
    int setting, level, wantLevel, wantVolume;
  } cases[] = {{win::BGMLevel, 0, 0, 1}, {win::BGMLevel, 9, 9, 10}, {win::SELevel, 3, 3, 4},
               {win::BGMLevel, 10, 9, 10}, {win::SELevel, -1, 9, 10}};
  // The cases show volume is level plus one, and an out-of-range level such as 10 or -1 is stored
  // as 9 with volume 10.
  for (const Case& c : cases) {
    WindowSettings w = kWindowDefaults;
    // Both volumes start at 77, a value no case expects, so a volume left unwritten shows up.
    w[win::BGMVolume] = w[win::SEVolume] = 77;
    SetSoundLevel(w, c.setting, c.level);
    const int volume = c.setting == win::BGMLevel ? win::BGMVolume : win::SEVolume;
    EXPECT_EQ(w[c.setting], c.wantLevel) << c.level;
    EXPECT_EQ(w[volume], c.wantVolume) << c.level;
  }
  WindowSettings w = kWindowDefaults;
  SetSoundLevel(w, win::VoiceLevel, 3);  // no volume of its own: untouched
  EXPECT_EQ(w, kWindowDefaults);
}

// ---------------------------------------------------------------------------------------------
// Input lists

TEST_F(KeyConfigFixture, BuiltInListsCarryTheSharedActionsAndIgnoredKeys) {
  LoadLists();
  const InputLists& l = config.inputLists;
  EXPECT_EQ(l.keyboardCommon[KbIndex(act::AUTO_RUN)], (std::vector<int>{act::GLIDEBOARD_MOUNT, act::GLIDEBOARD_DISMOUNT}));
  EXPECT_EQ(l.keyboardCommon[KbIndex(act::JUMP)], (std::vector<int>{act::JUMP_SPECIAL, act::ICON_DISP}));
  for (const auto* list : {&l.keyboardCommon[KbIndex(act::CURSOR_LEFT)], &l.padCommon[PadIndex(act::CURSOR_LEFT)]})
    EXPECT_NE(std::find(list->begin(), list->end(), act::SHIELD_SET_PREV), list->end());
  for (const auto* list : {&l.keyboardCommon[KbIndex(act::CURSOR_RIGHT)], &l.padCommon[PadIndex(act::CURSOR_RIGHT)]})
    EXPECT_NE(std::find(list->begin(), list->end(), act::SHIELD_SET_NEXT), list->end());
  EXPECT_EQ(l.ignoreCommon.size(), 119u);

  // Every name in the resource is an action (an unknown one would be dropped silently).
  const std::string text = test::ReadSource("resources/xml/165.xml");
  // Counts each occurrence of "ActionName" in the raw resource text and compares it with the total
  // length of the keyboard and pad common lists, so any name that failed to resolve leaves the
  // totals unequal.
  size_t named = 0, listed = 0;
  for (size_t p = text.find("ActionName"); p != std::string::npos; p = text.find("ActionName", p + 1)) ++named;
  for (const auto& v : l.keyboardCommon) listed += v.size();
  for (const auto& v : l.padCommon) listed += v.size();
  EXPECT_EQ(listed, named);
  // Pad actions list no codes; keyboard actions keep Esc/Enter rules of their own.
  for (const auto& v : l.padIgnore) EXPECT_TRUE(v.empty());
  EXPECT_FALSE(l.keyboardIgnore[KbIndex(act::MOVE_FORWARD)].empty());
}

TEST_F(KeyConfigFixture, CommonListSkipsUnknownNamesAndStopsAtTheFirstGap) {
  const std::string text = std::string(kDecl) +
                           "<INPUT_COMMON_LIST><KEYBOARD><JUMP>"
                           "<param name=\"ActionName1\" value=\"NO_SUCH_ACTION\"/>"
                           "<param name=\"ActionName2\" value=\"ICON_DISP\"/>"
                           "<param name=\"ActionName4\" value=\"JUMP_SPECIAL\"/>"
                           "</JUMP></KEYBOARD></INPUT_COMMON_LIST>";
  fake.resources.data[{"xml", 165}] = std::vector<uint8_t>(text.begin(), text.end());
  // ActionName1 names no action and is skipped, ActionName2 is taken, and with no ActionName3
  // reading stops, so ActionName4's JUMP_SPECIAL is never read.
  ASSERT_TRUE(config.LoadInputCommonList(165));
  EXPECT_EQ(config.inputLists.keyboardCommon[KbIndex(act::JUMP)], std::vector<int>{act::ICON_DISP});
  for (const auto& v : config.inputLists.padCommon) EXPECT_TRUE(v.empty());  // no PAD section
}

TEST(InputListReading, NumberedEntriesAreWhatTheSearchForEachNumberFinds) {
  // Out of order, repeated, without a value, nested, in other elements, names that only look
  // numbered: each number takes what a search for its name finds, up to the first gap.
  const std::string text = std::string(kDecl) +
                           "<INPUT_IGNORE_LIST><KEYBOARD><IGNORE_COMMON>"
                           "<param name=\"IgnoreKey3\" value=\"3\"/>"
                           "<param name=\"IgnoreKey1\"/>"
                           "<x><param name=\"IgnoreKey1\" value=\"11\"/></x>"
                           "<param name=\"IgnoreKey1\" value=\"1\"/>"
                           "<param name=\"IgnoreKey02\" value=\"90\"/><param name=\"IgnoreKey2x\" value=\"91\"/>"
                           "<param name=\"IgnoreKey\" value=\"92\"/><param name=\"IgnoreKey0\" value=\"93\"/>"
                           "<param name=\"IgnoreKey99999999999\" value=\"94\"/><other name=\"IgnoreKey2\" value=\"95\"/>"
                           "<param name=\"IgnoreKey2\" value=\"22\"><param name=\"IgnoreKey4\" value=\"4\"/></param>"
                           "<param name=\"IgnoreKey2\" value=\"2\"/>"
                           "<param name=\"IgnoreKey5\" value=\"5\"/><param name=\"IgnoreKey7\" value=\"7\"/>"
                           "</IGNORE_COMMON></KEYBOARD></INPUT_IGNORE_LIST>";
  // Parsed from a narrow string in memory, with no scrambling and no resource involved.
  XmlDocument doc = XmlParseAnsi(text);
  InputLists lists;
  ASSERT_TRUE(ReadInputIgnoreList(doc.get(), lists));
  // Traced: IgnoreKey1 passes the param without a value and finds the 11 nested in <x> before the
  // sibling holding 1; IgnoreKey2 passes the <other> element and finds 22 before the later 2;
  // IgnoreKey4 is the param nested inside that 22; there is no IgnoreKey6, so 7 is never read, and
  // names such as IgnoreKey02 or IgnoreKey2x never match.
  EXPECT_EQ(lists.ignoreCommon, (std::vector<int>{11, 22, 3, 4, 5}));
  std::vector<int> searched;
  const XmlNode* element = XmlFirstChildElement(XmlFirstChildElement(doc->firstChild, "KEYBOARD"), "IGNORE_COMMON");
  // The condition declares v, so the loop ends at the first number whose search finds nothing,
  // giving the list the reader is expected to build.
  for (int n = 1; const std::string* v = XmlFindParam(element, "param", "IgnoreKey" + std::to_string(n)); ++n)
    searched.push_back(AtoiLike(*v));
  EXPECT_EQ(lists.ignoreCommon, searched);
}

TEST_F(KeyConfigFixture, ListLoadsFailWithoutResourceOrRoot) {
  EXPECT_FALSE(config.LoadInputCommonList(999));
  // An empty resource fails like an absent one.
  fake.resources.data[{"xml", 165}] = {};
  EXPECT_FALSE(config.LoadInputCommonList(165));
  const std::string wrongRoot = std::string(kDecl) + "<INPUT_IGNORE_LIST/>";
  fake.resources.data[{"xml", 165}] = std::vector<uint8_t>(wrongRoot.begin(), wrongRoot.end());
  // A root of the ignore list's kind fails the common list load, yet the ignore list loader
  // accepts it.
  EXPECT_FALSE(config.LoadInputCommonList(165));
  EXPECT_TRUE(config.LoadInputIgnoreList(165));  // the root is there, the sections are not
  EXPECT_TRUE(config.inputLists.ignoreCommon.empty());
}

// ---------------------------------------------------------------------------------------------
// The key configuration file

TEST_F(KeyConfigFixture, WrittenFileHoldsEverySlotInOrder) {
  // The four values appear in order as InputType, SpecialType, PadNum and Data in the expected
  // text below; PadNum 65535 and Data -1 are written as given.
  Keys()[act::QUIT][4] = KeySlot{1, 3, 65535, -1};
  config.Current().mouse[2] = MouseButtons{5, -1};
  ASSERT_TRUE(config.SaveKeyConfig());
  const std::string text = ReadScrambled(KeyPath());
  // rfind from position 0 can only match at the start, so this checks that the file begins with
  // the declaration.
  ASSERT_EQ(text.rfind(kDecl, 0), 0u);
  EXPECT_NE(text.find("\t\t<QUIT>\n\t\t\t<param name=\"InputType\" value=\"1\"/>\n"
                      "\t\t\t<param name=\"SpecialType\" value=\"3\"/>\n"
                      "\t\t\t<param name=\"PadNum\" value=\"65535\"/>\n"
                      "\t\t\t<param name=\"Data\" value=\"-1\"/>\n\t\t</QUIT>\n"),
            std::string::npos);

  XmlDocument doc = XmlParseAnsi(text);
  const XmlNode* root = XmlFirstChildElement(doc.get(), "INPUT_CONFIG");
  ASSERT_TRUE(root);
  std::vector<std::string> sections;
  for (const XmlNode* n = root->firstChild; n; n = n->nextSibling) sections.push_back(*n->name);
  EXPECT_EQ(sections, (std::vector<std::string>{"KeyConfig", "MouseConfig", "WindowsConfig", "VirtualPad"}));

  const XmlNode* keys = root->firstChild;
  const XmlNode* n = keys->firstChild;
  // KeyConfig opens with its Version param, 55, before any slot element.
  ASSERT_EQ(*XmlGetAttribute(n, "name"), "Version");
  EXPECT_EQ(*XmlGetAttribute(n, "value"), "55");
  int elements = 0;
  for (n = n->nextSibling; n; n = n->nextSibling, ++elements) {
    // Each action writes kSlotsPerAction consecutive elements named after it, so element e belongs
    // to action e / kSlotsPerAction: elements 0 to kSlotsPerAction - 1 are CONVENIENCE, then the
    // next action follows.
    ASSERT_EQ(*n->name, kActionNames[elements / kSlotsPerAction]) << elements;
    int params = 0;
    for (const XmlNode* p = n->firstChild; p; p = p->nextSibling) ++params;
    EXPECT_EQ(params, 4);
  }
  EXPECT_EQ(elements, kActionCount * kSlotsPerAction);

  // MouseConfig and WindowsConfig carry versions of their own, 10 and 16.
  int v = 0;
  EXPECT_TRUE(XmlFindParamInt(XmlFirstChildElement(root, "MouseConfig"), "param", "Version", v));
  EXPECT_EQ(v, 10);
  EXPECT_TRUE(XmlFindParamInt(XmlFirstChildElement(root, "WindowsConfig"), "param", "Version", v));
  EXPECT_EQ(v, 16);
}

TEST_F(KeyConfigFixture, OfflineCopyDiffersOnlyInTheFourthConvenienceSlot) {
  // Each CONVENIENCE slot gets data 90 plus its index, so only slot 3 holds 93 and the search
  // below finds exactly that slot.
  for (int s = 0; s < kSlotsPerAction; ++s) Keys()[act::CONVENIENCE][s] = KeySlot{1, 4, 2, static_cast<int16_t>(90 + s)};
  ASSERT_TRUE(config.SaveKeyConfig());
  const std::string conf = ReadScrambled(KeyPath());
  const std::string offline = ReadScrambled(KeyPath(true));

  const std::string slot4 =
      "\t\t<CONVENIENCE>\n\t\t\t<param name=\"InputType\" value=\"1\"/>\n"
      "\t\t\t<param name=\"SpecialType\" value=\"4\"/>\n\t\t\t<param name=\"PadNum\" value=\"2\"/>\n"
      "\t\t\t<param name=\"Data\" value=\"93\"/>\n";
  const std::string enter =
      "\t\t<CONVENIENCE>\n\t\t\t<param name=\"InputType\" value=\"0\"/>\n"
      "\t\t\t<param name=\"SpecialType\" value=\"0\"/>\n\t\t\t<param name=\"PadNum\" value=\"0\"/>\n"
      "\t\t\t<param name=\"Data\" value=\"28\"/>\n";
  // Only the opening tag and the four params are swapped for an Enter binding with data 28; the
  // closing tag and every other byte must match.
  const size_t at = conf.find(slot4);
  ASSERT_NE(at, std::string::npos);
  std::string expected = conf;
  expected.replace(at, slot4.size(), enter);
  EXPECT_EQ(offline, expected);
  EXPECT_EQ(Keys()[act::CONVENIENCE][3].data, 93);  // the record itself is unchanged
}

// Builds an unscrambled key file: KeyConfig with the given version and body, then a WindowsConfig
// setting BGMLevel to 3 unless windowVersion is negative, then any extra sections before the
// closing root.
std::string KeyFile(int keyVersion, const std::string& keyBody, int windowVersion = 16,
                    const std::string& extra = "") {
  std::string s = std::string(kDecl) + "<INPUT_CONFIG>\n\t<KeyConfig>\n\t\t<param name=\"Version\" value=\"" +
                  std::to_string(keyVersion) + "\"/>\n" + keyBody + "\t</KeyConfig>\n";
  if (windowVersion >= 0)
    s += "\t<WindowsConfig>\n\t\t<param name=\"Version\" value=\"" + std::to_string(windowVersion) +
         "\"/>\n\t\t<param name=\"BGMLevel\" value=\"3\"/>\n\t</WindowsConfig>\n";
  return s + extra + "</INPUT_CONFIG>\n";
}

// One slot element named for an action, with every field 0 except Data.
std::string Slot(const std::string& name, int data) {
  return "\t\t<" + name + "><param name=\"InputType\" value=\"0\"/><param name=\"SpecialType\" value=\"0\"/>" +
         "<param name=\"PadNum\" value=\"0\"/><param name=\"Data\" value=\"" + std::to_string(data) + "\"/></" +
         name + ">\n";
}

TEST_F(KeyConfigFixture, OldKeyConfigVersionsReadAsTheDefaults) {
  for (const int version : {48, 49}) {
    // Resetting to ProfileSettings{} makes the defaults the baseline, QUIT slot 0 data -1 and
    // BGMLevel 9, which an unread file leaves in place.
    config.Current() = ProfileSettings{};
    WriteScrambled(KeyPath(), KeyFile(version, Slot("QUIT", 16)));
    ASSERT_TRUE(config.LoadKeyConfig()) << version;
    // Version 48 is not read although the load still succeeds; 49 is read, so both the QUIT slot
    // and the WindowsConfig level come from the file.
    const bool read = version >= 49;
    EXPECT_EQ(Keys()[act::QUIT][0].data, read ? 16 : -1) << version;
    EXPECT_EQ(config.Current().window[win::BGMLevel], read ? 3 : 9) << version;
  }
}

TEST_F(KeyConfigFixture, SlotsFillFromFollowingSiblingsWhateverTheirNames) {
  std::string body;
  for (int d : {11, 12, 13}) body += Slot("CONVENIENCE", d);
  for (int d = 21; d <= 29; ++d) body += Slot("CONVENIENCE_SPECIAL", d);
  body += Slot("CANCEL", 31) + "\t\t<!-- a note -->\n" + Slot("CANCEL", 33);
  for (int d : {41, 42, 43}) body += Slot("NX_SOFTKEY_CURSOR_MOVE_MODE", d);
  // Preset values reveal the slots the file does not reach: 77 in every NX slot and 55 in CANCEL
  // slot 1.
  for (auto& slot : Keys()[act::NX_SOFTKEY_CURSOR_MOVE_MODE]) slot = KeySlot{7, 7, 7, 77};
  Keys()[act::CANCEL][1] = KeySlot{5, 5, 5, 55};
  WriteScrambled(KeyPath(), KeyFile(55, body));
  ASSERT_TRUE(config.LoadKeyConfig());

  std::vector<int> convenience, special, nx;
  for (const KeySlot& s : Keys()[act::CONVENIENCE]) convenience.push_back(s.data);
  for (const KeySlot& s : Keys()[act::CONVENIENCE_SPECIAL]) special.push_back(s.data);
  for (const KeySlot& s : Keys()[act::NX_SOFTKEY_CURSOR_MOVE_MODE]) nx.push_back(s.data);
  // CONVENIENCE's nine slots take its three elements and then the next six siblings, the
  // CONVENIENCE_SPECIAL ones holding 21 to 26, while CONVENIENCE_SPECIAL starts again at its own
  // first element and takes all nine.
  EXPECT_EQ(convenience, (std::vector<int>{11, 12, 13, 21, 22, 23, 24, 25, 26}));
  EXPECT_EQ(special, (std::vector<int>{21, 22, 23, 24, 25, 26, 27, 28, 29}));
  // The last children of KeyConfig: the remaining slots keep their values.
  EXPECT_EQ(nx, (std::vector<int>{41, 42, 43, 77, 77, 77, 77, 77, 77}));
  // A comment takes a slot; having no params it leaves that slot as it was.
  EXPECT_EQ(Keys()[act::CANCEL][0].data, 31);
  EXPECT_EQ(Keys()[act::CANCEL][1], (KeySlot{5, 5, 5, 55}));
  EXPECT_EQ(Keys()[act::CANCEL][2].data, 33);
  // Actions without an element keep their slots.
  EXPECT_EQ(Keys()[act::MENU][0], KeySlot{});
}

TEST_F(KeyConfigFixture, SaveAndLoadRoundTrip) {
  ProfileSettings& r = config.Current();
  r.keys[act::MAP][2] = KeySlot{0, 8192, 0, 49};
  // PadNum 40000, the window value -5 and the virtual pad value 42 check that large and negative
  // values come back unchanged.
  r.keys[act::MAP][3] = KeySlot{1, 0, 40000, -1};
  r.mouse[10] = MouseButtons{-1, 3};
  r.window[win::PadGUIDInstance1] = -5;
  r.virtualPad[vpad::ShortCutBtn9] = 42;
  ASSERT_TRUE(config.SaveKeyConfig());
  const ProfileSettings saved = r;
  r = ProfileSettings{};
  // A value differing from the saved -1 shows that the load overwrites the slot instead of keeping
  // what is in memory.
  r.keys[act::MAP][3].data = 12;
  ASSERT_TRUE(config.LoadKeyConfig());
  EXPECT_EQ(r.keys, saved.keys);
  EXPECT_EQ(r.mouse, saved.mouse);
  EXPECT_EQ(r.window, saved.window);
  EXPECT_EQ(r.virtualPad, saved.virtualPad);
}

TEST_F(KeyConfigFixture, LoadFailsWithoutTheFileOrItsSections) {
  // No file exists yet in the temporary folder, so the load fails.
  EXPECT_FALSE(config.LoadKeyConfig());
  // INPUT_CONFIG without KeyConfig fails, and so does a KeyConfig under any other root.
  WriteScrambled(KeyPath(), std::string(kDecl) + "<INPUT_CONFIG><MouseConfig/></INPUT_CONFIG>");
  EXPECT_FALSE(config.LoadKeyConfig());
  WriteScrambled(KeyPath(), std::string(kDecl) + "<Valmora><KeyConfig/></Valmora>");
  EXPECT_FALSE(config.LoadKeyConfig());
}

TEST_F(KeyConfigFixture, EnsureCurrentRewritesOnlyOutdatedFiles) {
  struct Case {
    std::string text;
    bool rewritten;
  } cases[] = {
      {KeyFile(55, Slot("QUIT", 16), 15), true},
      {KeyFile(55, Slot("QUIT", 16), 16), false},
      {KeyFile(54, Slot("QUIT", 16), 16), true},
      {KeyFile(55, Slot("QUIT", 16), -1), true},  // no WindowsConfig
      {std::string(kDecl) + "<INPUT_CONFIG><WindowsConfig><param name=\"Version\" value=\"16\"/></WindowsConfig>"
                            "</INPUT_CONFIG>", true},  // no KeyConfig
      {std::string(kDecl) + "<Valmora/>", false},
  };
  for (const Case& c : cases) {
    // The offline copy is removed each round, so its presence reflects only this case's rewrite.
    Sys().files->Remove(KeyPath(true));
    WriteScrambled(KeyPath(), c.text);
    config.EnsureKeyConfigCurrent();
    // A rewrite follows a KeyConfig version of 54, a WindowsConfig version of 15 or a missing
    // section; a file with another root is left as written and gets no offline copy.
    if (c.rewritten) {
      EXPECT_NE(ReadScrambled(KeyPath()), c.text) << c.text;
      EXPECT_TRUE(Sys().files->Exists(KeyPath(true)));
      EXPECT_TRUE(config.LoadKeyConfig());
      // A rewritten file loads again and carries WindowsConfig version 16.
      EXPECT_EQ(config.Current().window[win::Version], 16);
    } else {
      EXPECT_EQ(ReadScrambled(KeyPath()), c.text) << c.text;
      EXPECT_FALSE(Sys().files->Exists(KeyPath(true)));
    }
  }
}

TEST_F(KeyConfigFixture, HasKeyConfigFileLooksAtTheLauncherWideFolders) {
  EXPECT_FALSE(config.HasKeyConfigFile(false));
  EXPECT_FALSE(config.HasKeyConfigFile(true));
  // A file under folder -1 with the offline flag set is seen only by HasKeyConfigFile(true);
  // before it exists, neither call finds one.
  WriteScrambled(GameConfig::ConfFile(-1, kKeyConfigFile, true), "x");
  EXPECT_FALSE(config.HasKeyConfigFile(false));
  EXPECT_TRUE(config.HasKeyConfigFile(true));
}

}  // namespace
}  // namespace vlm
