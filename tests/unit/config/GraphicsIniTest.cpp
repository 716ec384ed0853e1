/*
 * Tests for building the graphics ini and fitting the screen size and UI scale to the display. The
 * fixture's `config` is reset with `SetEnvironmentDefaults` and then has single environment words
 * set through `Env`. The fake `display` supplies the monitor size and the Direct3D mode list, and
 * `fake.boxes` records each message box shown. The tests check the ini text and file, the scale
 * and resolution tables, the resolution lists, and the start-up checks. Those checks may lower or
 * raise the screen size, correct the virtual full screen scale, show a box, save the environment
 * option file and write profile values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ConfigFixture.h"
#include "config/GraphicsIni.h"

namespace vlm {
namespace {

using namespace vocab;
using test::ConfigFixture;

// The prepended "\n" lets the first line match, and the trailing "\n" makes this a whole-line
// match: "FPS=" matches only a line with an empty value, never "FPS=60". An empty `line` matches
// only an empty line, and a last line without its newline is never found.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The exact bytes of the defaults, written with CRLF line ends at the fixed path under the
// temporary folder: key order and every default value are part of what is checked, for example
// Gamma=1.0 and Windowed_1280x720.
TEST_F(ConfigFixture, GraphicsIniOfTheDefaultsWithCrLf) {
  config.SetEnvironmentDefaults();
  ASSERT_TRUE(config.WriteGraphicsIni());
  EXPECT_EQ(dir.Read("Documents/My Games/VALMORA/work/config.ini"),
            "[Application]\r\n"
            "start=GameStart\r\n"
            "DisplayMode=Windowed_1280x720\r\n"
            "RenderingAspect=16:9\r\n"
            "FPS=60\r\n"
            "VSyncWait=Enable\r\n"
            "[Graphics]\r\n"
            "FXAAMode=Enable\r\n"
            "ShadowResolution=512\r\n"
            "ShadowBlurMode=Enable\r\n"
            "CloudShadowMode=Enable\r\n"
            "ChrDisplayNumber=30\r\n"
            "AnimLodDistance=1\r\n"
            "AnimLodInterval=1\r\n"
            "DepthOfFieldMode=Enable\r\n"
            "DepthGlareMode=Enable\r\n"
            "GodRayMode=Enable\r\n"
            "Gamma=1.0\r\n"
            "ScreenSaver=Disable\r\n"
            "UIScale=1.2\r\n"
            "UIScaleParty=1.2\r\n"
            "UIScaleLevel=2\r\n"
            "UIScalePartyLevel=3\r\n"
            "UseCharDispNumForEvent=Enable\r\n"
            "NormalMapMode=Enable\r\n");
}

// The 3840X2160 monitor is set once and holds for every case, while the settings are reset per
// case so that no case's words leak into the next. That monitor is why the virtual full screen
// case expects UIScale=2.6.
TEST_F(ConfigFixture, GraphicsIniLinesFollowTheSettings) {
  display.Monitor(3840, 2160);
  struct Case {
    const char* name;
    std::function<void(GameConfig&)> set;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"virtual full screen uses 1280X720",
       [](GameConfig& c) { c.Env(kScreenMode) = NonFrameWindow, c.Env(kScreenSize) = 9; },
       {"DisplayMode=Windowed_NoFrame", "RenderingAspect=16:9"},
       {"AspectSolution=LetterBox"}},
      {"4:3 window", [](GameConfig& c) { c.Env(kScreenSize) = Size1600x1200; },
       {"DisplayMode=Windowed_1600x1200", "RenderingAspect=4:3", "AspectSolution=LetterBox"},
       {}},
      {"full screen, odd mode and size", [](GameConfig& c) { c.Env(kScreenMode) = FullScreen, c.Env(kScreenSize) = 29; },
       {"DisplayMode=FullScreen_1920x1200", "RenderingAspect=16:9"},
       {}},
      {"no screen mode word", [](GameConfig& c) { c.Env(kScreenMode) = High, c.Env(kScreenSize) = Level0; },
       {"DisplayMode=", "UIScale=0.0"},
       {"RenderingAspect=16:9", "RenderingAspect=4:3"}},
      {"depth texture only without DOF and glare",
       [](GameConfig& c) { c.Env(kDOF_Bloom) = Disable, c.Env(kGlare) = Disable, c.Env(kMRT) = Disable; },
       {"DepthTextureMode=Disable", "GodRayMode=Disable"},
       {}},
      {"no depth texture with glare", [](GameConfig& c) { c.Env(kDOF_Bloom) = Disable; }, {}, {"DepthTextureMode=Enable"}},
      {"low preset", [](GameConfig& c) { c.ApplyGraphicPreset(Low); },
       {"ChrDisplayNumber=20", "AnimLodDistance=0", "AnimLodInterval=0", "ShadowResolution=0",
        "DisableFootEffect=", "DisableBonePhysicsOptimize=", "DisableGlareEffect", "DepthTextureMode=Enable",
        "FXAAMode=Disable"},
       {}},
      {"words outside their tables",
       [](GameConfig& c) {
         // The comma operator chains the assignments in one statement. Each word lies outside its
         // key's table, so those keys are written with an empty value, and Gamma falls back to
         // 1.0.
         c.Env(kFrameRate) = Enable, c.Env(kShadow) = Enable, c.Env(kDrawObjMax) = Enable,
         c.Env(kLODAnimation) = Enable, c.Env(kGamma) = 68;
       },
       {"FPS=", "ShadowResolution=", "ChrDisplayNumber=", "", "Gamma=1.0"},
       {"AnimLodDistance=1"}},
      {"TSF and levels", [](GameConfig& c) {
         // UIScaleBig gives level 3 and CustomSetting gives level 5. The custom main value is
         // written as 1.35, while the party value Scale0_0 comes out as 1.2.
         c.Env(kUseTSF) = Enable, c.Env(kUIScale) = UIScaleBig, c.Env(kUIScaleParty) = CustomSetting,
         c.Env(kUIScaleValue) = Scale1_35, c.Env(kUIScalePartyValue) = Scale0_0, c.Env(kGamma) = Level0;
       },
       {"TSF_Mode=Enable", "UIScaleLevel=3", "UIScalePartyLevel=5", "UIScale=1.35", "UIScaleParty=1.2", "Gamma=2"},
       {}},
      {"UIScale 0.0 at 1920X1080", [](GameConfig& c) { c.Env(kScreenSize) = Size1920x1080; }, {"UIScale=1.2"}, {}},
      {"UIScale 0.0 at 3840X2160", [](GameConfig& c) { c.Env(kScreenSize) = Size3840x2160; }, {"UIScale=2.6"}, {}},
      {"UIScale 0.0 outside the table", [](GameConfig& c) { c.Env(kScreenSize) = 9; }, {"UIScale=0.0"}, {}},
      {"UIScale 0.0 in the virtual full screen takes the monitor's class",
       [](GameConfig& c) { c.Env(kScreenMode) = NonFrameWindow; }, {"UIScale=2.6"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    config.SetEnvironmentDefaults();
    c.set(config);
    const std::string text = config.GraphicsIniText();
    // On failure the message shows the line looked for and the whole text.
    for (const auto& line : c.present) EXPECT_TRUE(HasLine(text, line)) << line << "\n" << text;
    for (const auto& line : c.absent) EXPECT_FALSE(HasLine(text, line)) << line << "\n" << text;
  }
}

// Scale0_0 marks "no entry": a class without a row (4), a cell the table leaves empty (class 2,
// Max), or CustomSetting. Word 29 is not in the resolution table, so its lookup yields nullptr.
TEST(ScaleTables, LookupsAndResolutionEntries) {
  EXPECT_EQ(GameConfig::ScaleForClass(0, UIScaleSmall), Scale0_8);
  EXPECT_EQ(GameConfig::ScaleForClass(1, UIScaleBig), Scale1_35);
  EXPECT_EQ(GameConfig::ScaleForClass(2, UIScaleMax), Scale0_0);
  EXPECT_EQ(GameConfig::ScaleForClass(3, UIScaleMax), Scale3_2);
  EXPECT_EQ(GameConfig::ScaleForClass(4, UIScaleNormal), Scale0_0);  // no row
  EXPECT_EQ(GameConfig::ScaleForClass(1, CustomSetting), Scale0_0);
  EXPECT_EQ(PartyScale(2, UIScaleSmall), Scale0_8);
  EXPECT_EQ(PartyScale(1, UIScaleSmall), Scale0_9);
  EXPECT_TRUE(IsFourByThree(15));       // 1280X960
  EXPECT_FALSE(IsFourByThree(16));      // 1280X1024 is drawn at 16:9
  EXPECT_EQ(FindResolution(Size1366x768)->scaleClass, 1);
  EXPECT_EQ(FindResolution(29), nullptr);
}

// In the virtual full screen the entry is the largest table size inside the monitor. For 1680X1050
// that is 1600X900, and no table size fits 1024X768, so the lookup fails.
TEST_F(ConfigFixture, ResolutionEntryAndLists) {
  config.SetEnvironmentDefaults();
  ResolutionEntry e{};
  config.Env(kScreenSize) = Size2560x1440;
  ASSERT_TRUE(config.GetResolutionEntry(e));
  EXPECT_EQ(e.width, 2560);
  config.Env(kScreenSize) = 29;
  EXPECT_FALSE(config.GetResolutionEntry(e));
  config.Env(kScreenMode) = NonFrameWindow;
  display.Monitor(1680, 1050);  // the largest table size inside it
  ASSERT_TRUE(config.GetResolutionEntry(e));
  EXPECT_EQ(e.position, Size1600x900);
  display.Monitor(1024, 768);
  EXPECT_FALSE(config.GetResolutionEntry(e));

  // The window list follows the monitor size from the metrics. The full screen list follows the
  // mode list, where the repeated 1920X1080 and the 800X600 mode yield only the entries 11 and 28.
  display.info = {};
  display.info.monitor = {1400, 900};  // from the metrics
  display.info.modes = {{1920, 1080}, {800, 600}, {1280, 720}, {1920, 1080}};
  config.BuildResolutionLists();
  EXPECT_EQ(config.windowSizes, (std::vector<int>{11, 17, 18}));
  EXPECT_EQ(config.fullScreenSizes, (std::vector<int>{11, 28}));
  display.info = {};  // no Direct3D: both lists fall back to 1280X720
  config.BuildResolutionLists();
  EXPECT_EQ(config.windowSizes, (std::vector<int>{11}));
  EXPECT_EQ(config.fullScreenSizes, (std::vector<int>{11}));
}

// The result is the new size word when the size is lowered, and InvalidValue when it fits or is
// raised. Against a 1600X900 monitor, window sizes above it drop to 1600X900 and 800X600 rises to
// 1280X720. Full screen takes the largest listed mode below the choice, 1366X768. The virtual full
// screen keeps its size.
TEST_F(ConfigFixture, ScreenSizeIsFittedToTheDisplay) {
  struct Case {
    int mode, size;
    int expectSize, expectResult;
  } cases[] = {
      {NormalWindow, Size1920x1080, Size1600x900, Size1600x900},  // lowered: told
      {NormalWindow, Size1600x900, Size1600x900, InvalidValue},   // fits
      {NormalWindow, Size800x600, Size1280x720, InvalidValue},    // raised silently
      {NormalWindow, 29, Size1600x900, Size1600x900},             // 1920X1200: not in the table
      {FullScreen, Size2560x1440, Size1366x768, Size1366x768},    // largest listed mode below
      {FullScreen, Size3840x2160, Size1366x768, Size1366x768},
      {NonFrameWindow, Size3840x2160, Size3840x2160, InvalidValue},
  };
  display.Monitor(1600, 900);
  display.info.modes = {{1280, 720}, {1366, 768}, {1600, 1024}};
  for (const auto& c : cases) {
    config.SetEnvironmentDefaults();
    config.Env(kScreenMode) = c.mode;
    config.Env(kScreenSize) = c.size;
    // UIScaleMax is set so that any size change shows up as a reset to UIScaleNormal with the
    // value Scale1_2.
    config.Env(kUIScale) = UIScaleMax;
    EXPECT_EQ(config.FitScreenSizeToDisplay(), c.expectResult) << c.size;
    EXPECT_EQ(config.Env(kScreenSize), c.expectSize) << c.size;
    const bool changed = c.expectSize != c.size;
    EXPECT_EQ(config.Env(kUIScale), changed ? UIScaleNormal : UIScaleMax) << c.size;
    if (changed) {
      EXPECT_EQ(config.Env(kUIScaleValue), Scale1_2);
    }
  }
}

// The environment is saved first so that the start check has a stored 1920X1080 to lower. The
// lowered size is shown in one information box and saved back.
TEST_F(ConfigFixture, StartCheckTellsThePlayerAboutALoweredSize) {
  config.SetEnvironmentDefaults();
  config.Env(kScreenSize) = Size1920x1080;
  config.SaveEnvironmentOption();
  display.Monitor(1600, 900);
  CheckScreenSizeOnStart(config);
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(fake.boxes.shown[0].text, u"解像度「1600 X 900」");
  EXPECT_EQ(fake.boxes.shown[0].caption, u"確認");
  EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::Information);
  EXPECT_NE(ReadEnv(-1).find("\"ScreenSize\" value=\"1600X900\""), std::string::npos);
  // Outside the virtual full screen the scale levels are only recorded.
  EXPECT_EQ(GetProfileInt(u"General", u"WindowUIScale", -1), UIScaleNormal);
  EXPECT_EQ(GetProfileInt(u"General", u"PrevUIPartyScale", -1), UIScaleBig);

  // 800X600 is raised to 1280X720 without a word.
  config.Env(kScreenSize) = Size800x600;
  // A raised size is saved too but shows no box, so the count stays at one.
  config.SaveEnvironmentOption();
  CheckScreenSizeOnStart(config);
  EXPECT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(config.Env(kScreenSize), Size1280x720);
}

// Max is corrected to Normal for the main window and to Big for the party window, each with the
// value 1.2. The previous levels go to the profile and the corrected party level to the saved
// environment.
TEST_F(ConfigFixture, VirtualFullScreenScaleIsCorrectedAndReportedOnce) {
  display.Monitor(1920, 1080);  // class 2
  config.SetEnvironmentDefaults();
  config.Env(kScreenMode) = NonFrameWindow;
  config.Env(kUIScale) = UIScaleMax;
  config.Env(kUIScaleParty) = UIScaleMax;
  CheckVirtualFullScreenUIScale(config);
  EXPECT_EQ(config.Env(kUIScale), UIScaleNormal);
  EXPECT_EQ(config.Env(kUIScaleValue), Scale1_2);
  EXPECT_EQ(config.Env(kUIScaleParty), UIScaleBig);
  EXPECT_EQ(config.Env(kUIScalePartyValue), Scale1_2);
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(fake.boxes.shown[0].text, u"virtual full screen scale corrected");
  EXPECT_EQ(GetProfileInt(u"General", u"PrevUIScale", -1), UIScaleNormal);
  EXPECT_EQ(GetProfileInt(u"General", u"PrevUIPartyScale", -1), UIScaleBig);
  EXPECT_NE(ReadEnv(-1).find("\"UIScaleParty\" value=\"UIScale_Big\""), std::string::npos);

  // Once the correction has been reported, a repeat call with nothing to correct shows no further
  // box.
  CheckVirtualFullScreenUIScale(config);  // already reported
  EXPECT_EQ(fake.boxes.shown.size(), 1u);

  // A chosen small party window in class 2 is kept and its value set from the table.
  config.Env(kUIScaleParty) = UIScaleSmall;
  // Small is kept with its class 2 table value, Scale0_8, as in `PartyScale(2, UIScaleSmall)`, and
  // this change is reported in a second box.
  CheckVirtualFullScreenUIScale(config);
  EXPECT_EQ(config.Env(kUIScalePartyValue), Scale0_8);
  EXPECT_EQ(fake.boxes.shown.size(), 2u);

  // Without a table size that fits the monitor the levels are only recorded.
  WriteProfileInt(u"General", u"WindowUIScale", UIScaleNormal);
  // Profile values are preset to Normal so that the overwrite with the current Small party level
  // is visible.
  WriteProfileInt(u"General", u"WindowUIPartyScale", UIScaleNormal);
  display.Monitor(1024, 768);  // no table size fits: levels recorded only
  CheckVirtualFullScreenUIScale(config);
  EXPECT_EQ(fake.boxes.shown.size(), 2u);
  EXPECT_EQ(GetProfileInt(u"General", u"WindowUIPartyScale", -1), UIScaleSmall);
}

}  // namespace
}  // namespace vlm
