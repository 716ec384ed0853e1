// Collecting the hardware part and composing the text of the system information.
#include <gtest/gtest.h>

#include "SystemFakes.h"
#include "support/FakePorts.h"
#include "system/SystemInfo.h"

namespace vlm {
namespace {

// Mirrors the text layout: keys shorter than 30 are padded with spaces to 30 columns, longer ones
// are not, then come "= ", the value and a single "\n".
std::u16string Line(const std::u16string& key, const std::u16string& value) {
  std::u16string s = key;
  if (s.size() < 30) s.append(30 - s.size(), u' ');
  return s + u"= " + value + u"\n";
}

// n must not exceed the text's length, or substr throws std::out_of_range.
std::u16string Tail(const std::u16string& text, size_t n) { return text.substr(text.size() - n); }

std::array<int32_t, kWindowSettingCount> DefaultWindow() {
  // A full set of window settings that the player-block tests then change index by index.
  return {16, 0, 1, 1, 50, 0, 9, 9, 10, 10, 0, 0, 0, 0, 0, 0, 1, 500, 0, 1, 500, 1, 10, 0, 1};
}

TEST(SystemInfoText, LayoutWithoutPlayers) {
  SystemInfoSources s;
  // The third key is exactly 30 characters and the fourth longer, so neither gets padding and
  // their "=" follows the key directly.
  s.hardware = {{u"Vendor", u"Wine"}, {u"ComputerSystemProductName", u"PC-1"},
                {u"ThisKeyIsExactlyThirtyCharsXYZ", u"v30"}, {u"AKeyThatIsLongerThanThirtyCharacters", u"v37"}};
  s.oneDriveStatus = u"100";
  std::u16string text = SystemInfoText(ComposeSystemInfo(s));
  // Without players or pads there is one blank line before the launcher rows, a zero virtual pad
  // reads Disable in both rows, and the text ends with the OneDrive line.
  EXPECT_EQ(text, u"Vendor                        = Wine\n"
                  u"ComputerSystemProductName     = PC-1\n"
                  u"ThisKeyIsExactlyThirtyCharsXYZ= v30\n"
                  u"AKeyThatIsLongerThanThirtyCharacters= v37\n"
                  u"\n"
                  u"VirtualPad                    = Disable\n"
                  u"TouchCharacter                = Disable\n"
                  u"OneDriveUsageStatus           = 100\n");
}

TEST(SystemInfoText, SupportIdAndPads) {
  SystemInfoSources s;
  s.hardware = {{u"SYSID", u"Unknown"}};
  s.supportId = u"TRIAL-123";
  s.padNames = {u"Wireless Controller", u"Xbox Controller"};
  s.virtualPad = {1, 1, 1};
  s.oneDriveStatus = u"221";
  auto lines = ComposeSystemInfo(s);
  std::vector<InfoLine> expected = {{u"SYSID", u"Unknown"},
                                    {u"SUPID", u"TRIAL-123"},
                                    {u"ConnectedPad01", u"Wireless Controller"},
                                    {u"ConnectedPad02", u"Xbox Controller"},
                                    {},
                                    {u"VirtualPad", u"SmallType"},
                                    {u"TouchCharacter", u"Enable"},
                                    {u"OneDriveUsageStatus", u"221"}};
  // SUPID follows the hardware rows, pads are numbered from 01 in two digits, and one blank line
  // closes the pad list; virtual pad {1, 1, 1} reads SmallType and Enable.
  EXPECT_EQ(lines, expected);

  s.supportId.clear();
  s.virtualPad = {1, 0, 0};
  lines = ComposeSystemInfo(s);
  // With no support id the SUPID line is left out entirely, so the pad rows move up; {1, 0, 0}
  // gives BigType with touch character Disable.
  EXPECT_EQ(lines[1].key, u"ConnectedPad01");
  EXPECT_EQ(lines[4].value, u"BigType");
  EXPECT_EQ(lines[5].value, u"Disable");
}

TEST(SystemInfoText, PlayerBlocks) {
  SystemInfoSources s;
  s.oneDriveStatus = u"111";
  PlayerSection p;
  p.playerName = u"アリス";
  // Of these twelve pairs only VersionNum, ScreenMode and Gamma appear in the block, in their
  // given order.
  p.environment = {{u"VersionNum", u"7.0.0"},       {u"Monitor", u"CurrentMonitor"},
                   {u"ScreenMode", u"FullScreen"},  {u"OpeningMovie", u"Disable"},
                   {u"OPMovieToPlay", u"1st_OPMovie"}, {u"EndLauncherToGameStart", u"Enable"},
                   {u"UIScaleValue", u"0.0"},       {u"UIScalePartyValue", u"1.2"},
                   {u"KeyboardPresetType", u"KeyPresetDefault"}, {u"PadPresetType", u"PadPresetDefault"},
                   {u"MousePresetType", u"MousePresetDefault"},  {u"Gamma", u"Level5"}};
  p.window = DefaultWindow();
  p.window[1] = 5;   // DirectChat
  p.window[5] = 1;   // SpecialDecideType
  p.window[6] = 7;   // BGMLevel
  p.window[18] = 2;  // ButtonCaptionType
  p.window[12] = 0x1234;  // PadGUIDInstance3
  PlayerSection q;
  q.playerName = u"Bob";
  q.window = DefaultWindow();
  // Values outside the named ranges keep their lines but with an empty value, as the finds below
  // check.
  q.window[5] = 2;    // outside its names
  q.window[18] = 9;
  s.players = {p, q};

  std::u16string text = SystemInfoText(ComposeSystemInfo(s));
  // DirectChat 5 prints true since any nonzero value counts, and PadGUIDInstance3 0x1234 makes
  // SelectedPad true; Gamma precedes the window values, which start at Version.
  std::u16string expectedFirst = Line(u"OneDriveUsageStatus", u"111") + u"\n\n" + Line(u"PlayerName", u"アリス") +
                                 Line(u"VersionNum", u"7.0.0") + Line(u"ScreenMode", u"FullScreen") +
                                 Line(u"Gamma", u"Level5") + Line(u"Version", u"16") +
                                 Line(u"DirectChat", u"true") + Line(u"SoundNonActive", u"true") +
                                 Line(u"PadNonActive", u"true") + Line(u"PadBias", u"50") +
                                 Line(u"SpecialDecideType", u"TYPE_B") + Line(u"BGMLevel", u"7") +
                                 Line(u"SELevel", u"9") + Line(u"KeyPriInAppMenu", u"false") +
                                 Line(u"MouseCursorDispType", u"true") + Line(u"ButtonCaptionType", u"XBOX_TYPE") +
                                 Line(u"DirectChatAutoSetting", u"true") + Line(u"AutoChangeSoundDevice", u"true") +
                                 Line(u"VoiceLevel", u"10") + Line(u"IsEnableAutoVoice", u"false") +
                                 Line(u"UseCameraButtonForCursor", u"true") + Line(u"SelectedPad", u"true");
  // The failure message narrows each UTF-16 unit to char, so only its ASCII reads correctly.
  ASSERT_NE(text.find(expectedFirst), std::u16string::npos) << std::string(text.begin(), text.end());
  // Two blank lines also separate one player's block from the next.
  std::u16string expectedSecondStart = u"\n\n" + Line(u"PlayerName", u"Bob") + Line(u"Version", u"16");
  EXPECT_NE(text.find(expectedSecondStart), std::u16string::npos);
  EXPECT_NE(text.find(Line(u"SpecialDecideType", u"")), std::u16string::npos);
  EXPECT_NE(text.find(Line(u"ButtonCaptionType", u"")), std::u16string::npos);
  // Bob's block ends the text without trailing blank lines, and his PadGUIDInstance3 of 0 gives
  // false.
  EXPECT_EQ(Tail(text, Line(u"SelectedPad", u"false").size()), Line(u"SelectedPad", u"false"));
}

TEST(SystemInfoText, WindowSettingValueTexts) {
  struct Case {
    int index;
    int32_t value;
    std::u16string text;
  } cases[] = {
      {1, 5, u"true"},        {1, 0, u"false"},        {2, -1, u"true"},         {24, 0, u"false"},
      {5, 0, u"TYPE_A"},      {5, 1, u"TYPE_B"},       {5, 2, u""},              {5, -1, u""},
      {18, 0, u"AUTO_TYPE"},  {18, 1, u"NUMBER_TYPE"}, {18, 2, u"XBOX_TYPE"},    {18, 3, u"WII_TYPE"},
      {18, 4, u"CTR_TYPE"},   {18, 5, u""},            {18, -3, u""},            {6, 7, u"7"},
      {4, -50, u"-50"},       {22, 2147483647, u"2147483647"}, {0, -2147483647 - 1, u"-2147483648"},
      {25, 1, u""},           {-1, 1, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowSettingValueText(c.index, c.value), c.text) << c.index << "=" << c.value;
}

TEST(SystemInfoText, PlayerRecordIndex) {
  const std::vector<int> profiles = {11, 3, 0, 12, -1, 10, 9};
  // Position p reads profiles[p + 1], so position 0 gives 3 and position 1 gives 0; a record
  // number outside 0..10 (12, -1) or a position past the end falls back to record 10.
  EXPECT_EQ(PlayerRecordIndex(profiles, 0), 3);
  EXPECT_EQ(PlayerRecordIndex(profiles, 1), 0);
  EXPECT_EQ(PlayerRecordIndex(profiles, 2), 10);  // number outside 0..10
  EXPECT_EQ(PlayerRecordIndex(profiles, 3), 10);
  EXPECT_EQ(PlayerRecordIndex(profiles, 5), 9);
  EXPECT_EQ(PlayerRecordIndex(profiles, 6), 10);  // position outside the list
  EXPECT_EQ(PlayerRecordIndex(profiles, -1), 10);
  EXPECT_EQ(PlayerRecordIndex({}, 0), 10);
}

TEST(SystemInfoText, ClipboardBytesAreAnsi) {
  test::FakePlatform platform;
  EXPECT_EQ(SystemInfoClipboardBytes(u""), "");
  // The blank InfoLine adds a bare "\n"; line ends stay single "\n" bytes in the clipboard form,
  // and the non-ASCII name passes through the fake platform's ANSI code page.
  std::u16string text = SystemInfoText({{u"PlayerName", u"アリス"}, {}});
  EXPECT_EQ(SystemInfoClipboardBytes(text),
            "PlayerName                    = \x83\x41\x83\x8A\x83\x58\n\n");
}

// ---- collecting ----

struct CollectFixture : ::testing::Test {
  // Each test gets the fakes installed; SetUp scripts one adapter, 8589934592 bytes (8 GiB) of
  // video memory and a WMI answer for each query text the collection asks.
  test::FakeSystemPorts ports;
  void SetUp() override {
    ports.adapters.list = std::vector<NetworkAdapter>{test::Adapter({0x02, 0, 0, 0xaa, 0xbb, 0xcc}, 6, "LAN")};
    ports.videoMemory.size = 8589934592ull;
    ports.wmi.answers[u"Select * from Win32_ComputerSystemProduct"] = {{{u"Vendor", u"Wine"}, {u"Name", u"PC-1"}}};
    ports.wmi.answers[u"Select * from Win32_OperatingSystem"] = {
        {{u"Name", u"Microsoft Windows 7"}, {u"OSArchitecture", u"64-bit"}, {u"BuildNumber", u"7601"},
         {u"ServicePackMajorVersion", u"1"}, {u"ServicePackMinorVersion", u"0"}, {u"OSLanguage", u"1041"},
         {u"CurrentTimeZone", u"540"}, {u"FreePhysicalMemory", u"100"}, {u"FreeSpaceInPagingFiles", u"200"},
         {u"FreeVirtualMemory", u"300"}, {u"TotalVirtualMemorySize", u"400"}, {u"TotalVisibleMemorySize", u"500"},
         {u"SystemDirectory", u"C:\\windows\\system32"}}};
    // The second processor object adds no lines; only the first is reported.
    ports.wmi.answers[u"Select * from Win32_Processor"] = {
        {{u"Name", u"CPU X"}, {u"Description", u"x86 Family 6"}, {u"CurrentClockSpeed", u"3000"},
         {u"MaxClockSpeed", u"3600"}, {u"NumberOfCores", u"4"}, {u"NumberOfLogicalProcessors", u"8"}},
        {{u"Name", u"second socket"}}};
    // Only GPU Z is reported: the first controller has no AdapterRAM, the second no
    // CurrentBitsPerPixel, and Later GPU comes after the first controller that has both.
    ports.wmi.answers[u"Select * from Win32_VideoController"] = {
        {{u"Name", u"Remote Display"}, {u"CurrentBitsPerPixel", u"32"}},  // no AdapterRAM
        {{u"Name", u"Idle GPU"}, {u"AdapterRAM", u"1"}},                  // no colour depth
        {{u"Name", u"GPU Z"}, {u"VideoProcessor", u"Z chip"}, {u"AdapterRAM", u"4293918720"},
         {u"VideoModeDescription", u"1920 x 1080"}, {u"CurrentBitsPerPixel", u"32"}, {u"CurrentRefreshRate", u"60"},
         {u"CurrentScanMode", u"4"}, {u"DriverDate", u"20230101000000.000000-000"}, {u"DriverVersion", u"1.2.3"}},
        {{u"Name", u"Later GPU"}, {u"AdapterRAM", u"5"}, {u"CurrentBitsPerPixel", u"16"}}};
    ports.wmi.answers[u"Select * from Win32_SoundDevice"] = {{{u"Name", u"Wine Audio Device"}}};
  }
  std::vector<std::u16string> Keys(const SystemInfo& info) {
    std::vector<std::u16string> keys;
    for (const auto& e : info.entries) keys.push_back(e.key);
    return keys;
  }
};

TEST_F(CollectFixture, AllQueriesInOrder) {
  SystemInfo info;
  // Stale entries and the failed flag from an earlier run are replaced, not merged.
  info.entries = {{u"stale", u"x"}};
  info.failed = true;
  CollectSystemInfo(info);
  EXPECT_FALSE(info.failed);
  EXPECT_FALSE(NeedsCollection(info));
  // Name properties are renamed per class (ComputerSystemProductName, OSName, CPUName, GPUName,
  // SoundName), memory values gain "KB", AdapterRAM comes from the video memory port rather than
  // WMI's 4293918720, and SYSID, the machine id of the one adapter, comes last.
  std::vector<SystemInfoEntry> expected = {
      {u"Vendor", u"Wine"},
      {u"ComputerSystemProductName", u"PC-1"},
      {u"OSName", u"Microsoft Windows 7"},
      {u"OSArchitecture", u"64-bit"},
      {u"BuildNumber", u"7601"},
      {u"ServicePackMajorVersion", u"1"},
      {u"ServicePackMinorVersion", u"0"},
      {u"OSLanguage", u"1041"},
      {u"CurrentTimeZone", u"540"},
      {u"FreePhysicalMemory", u"100KB"},
      {u"FreeSpaceInPagingFiles", u"200KB"},
      {u"FreeVirtualMemory", u"300KB"},
      {u"TotalVirtualMemorySize", u"400KB"},
      {u"TotalVisibleMemorySize", u"500KB"},
      {u"SystemDirectory", u"C:\\windows\\system32"},
      {u"CPUName", u"CPU X"},
      {u"Description", u"x86 Family 6"},
      {u"CurrentClockSpeed", u"3000"},
      {u"MaxClockSpeed", u"3600"},
      {u"NumberOfCores", u"4"},
      {u"NumberOfLogicalProcessors", u"8"},
      {u"GPUName", u"GPU Z"},
      {u"VideoProcessor", u"Z chip"},
      {u"AdapterRAM", u"8589934592"},
      {u"VideoModeDescription", u"1920 x 1080"},
      {u"CurrentBitsPerPixel", u"32"},
      {u"CurrentRefreshRate", u"60"},
      {u"CurrentScanMode", u"4"},
      {u"DriverDate", u"20230101000000.000000-000"},
      {u"DriverVersion", u"1.2.3"},
      {u"SoundName", u"Wine Audio Device"},
      {u"SYSID", u"240cd1e768354760c5747c7a"},
  };
  EXPECT_EQ(info.entries, expected);
  // Every session opened during collection has been destroyed again.
  EXPECT_EQ(ports.wmi.sessionsOpen, 0);
}

TEST_F(CollectFixture, UnreadablePropertiesAndMissingObjectsAreSkipped) {
  // Missing properties, a controller without the needed values and an empty answer drop their
  // lines but are not failures; an unreadable adapter list gives SYSID Unknown.
  ports.wmi.answers[u"Select * from Win32_ComputerSystemProduct"] = {{{u"Name", u"PC-1"}}};
  ports.wmi.answers[u"Select * from Win32_VideoController"] = {{{u"Name", u"Basic Display"}}};
  ports.wmi.answers[u"Select * from Win32_SoundDevice"] = {};
  ports.videoMemory.size = 0;
  ports.adapters.list = std::nullopt;
  SystemInfo info;
  CollectSystemInfo(info);
  EXPECT_FALSE(info.failed);
  auto keys = Keys(info);
  EXPECT_EQ(keys.front(), u"ComputerSystemProductName");
  EXPECT_EQ(std::count(keys.begin(), keys.end(), u"GPUName"), 0);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), u"SoundName"), 0);
  EXPECT_EQ(info.entries.back(), (SystemInfoEntry{u"SYSID", u"Unknown"}));
}

TEST_F(CollectFixture, FailuresKeepWhatWasGatheredAndStillAddTheMachineId) {
  // Without a Processor answer that query fails, so collection stops there.
  ports.wmi.answers.erase(u"Select * from Win32_Processor");
  SystemInfo info;
  CollectSystemInfo(info);
  EXPECT_TRUE(info.failed);
  EXPECT_TRUE(NeedsCollection(info));  // a failed collection is tried again at the next press
  auto keys = Keys(info);
  // Sixteen keys: Vendor and the product name, the thirteen operating-system rows ending with
  // SystemDirectory at index 14, then SYSID.
  ASSERT_EQ(keys.size(), 16u);
  EXPECT_EQ(keys[14], u"SystemDirectory");
  EXPECT_EQ(keys[15], u"SYSID");
  EXPECT_EQ(ports.wmi.asked.back(), u"Select * from Win32_Processor");  // nothing after the failure

  // Without a session nothing is queried; the same holder is emptied, left with only SYSID, and
  // stays failed.
  ports.wmi.connects = false;
  CollectSystemInfo(info);
  EXPECT_TRUE(info.failed);
  EXPECT_EQ(Keys(info), std::vector<std::u16string>{u"SYSID"});

  // A holder that was never collected also needs collection.
  EXPECT_TRUE(NeedsCollection(SystemInfo{}));
}

}  // namespace
}  // namespace vlm
