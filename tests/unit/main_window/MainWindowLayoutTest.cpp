/*
 * Checks the main window's layout helpers with fixed numbers: the initial window rectangle and DPI
 * scaling, keeping a window on a monitor's work area, saving and restoring its centre, the notice
 * layout, the choice of expansion pictures, the caption band and the paint order per mode. The
 * version display tests run in a temporary folder. Their fixture moves the current directory into
 * a "launcher" subfolder, so the code's "../game" and "../boot" paths land in that folder. The
 * fixture also loads a message catalogue from a fake resource, and its teardown restores the
 * directory.
 */
#include <gtest/gtest.h>

#include <set>

#include "FakePorts.h"
#include "base/Utf.h"
#include "core/Etp.h"
#include "ui/ResourceIds.h"
#include "ui/main_window/MainWindowLayout.h"
#include "ui/main_window/VersionDisplay.h"

namespace vlm {
namespace {

TEST(MainWindowLayout, WindowSizeAndCentre) {
  // Top traced: (1024 - 600 + 1) >> 1 = 212.
  EXPECT_EQ(InitialWindowRect(Scale{96, 96}, 1280, 1024), (Rect{239, 212, 1039, 812}));
  // 144 DPI: 798 x 1.5 + 2 wide, 600 x 1.5 high.
  const Rect r = InitialWindowRect(Scale{144, 144}, 1920, 1080);
  EXPECT_EQ(r.Width(), 1199);
  EXPECT_EQ(r.Height(), 900);
  EXPECT_EQ(r.left, (1920 - 1197 + 1) >> 1);
  EXPECT_EQ(r.top, (1080 - 900 + 1) >> 1);
  // A screen smaller than the window: the shift rounds toward minus infinity.
  EXPECT_EQ(InitialWindowRect(Scale{96, 96}, 640, 480).left, (640 - 801) >> 1);
  EXPECT_EQ(InitialWindowRect(Scale{96, 96}, 640, 480).left, -81);
}

TEST(MainWindowLayout, ScaleFactors) {
  // Each factor is the DPI over 96: 144/96 = 1.5 and 120/96 = 1.25, with Sx taken from the first
  // value and Sy from the second.
  EXPECT_EQ(Scale({144, 144}).Sx(), 1.5f);
  EXPECT_EQ(Scale({120, 96}).Sx(), 1.25f);
  EXPECT_EQ(Scale({120, 96}).Sy(), 1.0f);
  EXPECT_EQ(Scale({144, 144}).Of(kLoginAreaRect), (Rect{383, 344, 984, 860}));
}

TEST(MainWindowLayout, KeepOnScreen) {
  // Work areas (task bars taken off) of the monitor layouts.
  const Rect primary{0, 0, 1280, 984};            // 1280x1024, task bar of 40 at the bottom
  const Rect left{-1920, 0, 0, 1080};             // a larger monitor to the left
  const Rect above{0, -768, 1024, -40};           // a smaller one above, its task bar at its bottom
  const Rect right{1280, 200, 2080, 800};         // a small one to the right, lower down
  const Rect taskbarLeft{60, 0, 1280, 1024};      // the primary with its task bar on the left
  const Rect tiny{0, 0, 640, 480};
  struct Case {
    const char* what;
    std::vector<Rect> monitors;
    Rect in, out;
  };
  // Each window is moved onto the work area of the monitor holding its centre; e.g. "beyond the
  // right edge" moves 700..1500 left by 220 to 480..1280. "partly off the monitor above" has its
  // centre at y = -200 on the upper monitor, so its bottom of 100 is pulled up to -40 and its
  // right of 1100 back to 1024. With no monitors the window is returned unchanged.
  const Case cases[] = {
      {"inside the primary", {primary}, {100, 100, 900, 700}, {100, 100, 900, 700}},
      {"beyond the right edge", {primary}, {700, 100, 1500, 700}, {480, 100, 1280, 700}},
      {"beyond the left edge", {primary}, {-50, 100, 750, 700}, {0, 100, 800, 700}},
      {"below the work area", {primary}, {100, 600, 900, 1200}, {100, 384, 900, 984}},
      {"above the screen", {primary}, {100, -30, 900, 570}, {100, 0, 900, 600}},
      {"larger than the work area: top-left", {primary}, {-10, -10, 1400, 1100}, {0, 0, 1410, 1110}},
      {"larger than a small monitor", {tiny}, {100, 100, 900, 700}, {0, 0, 800, 600}},
      {"kept on the left monitor", {primary, left}, {-1500, 100, -700, 700}, {-1500, 100, -700, 700}},
      {"partly off the left monitor", {primary, left}, {-2000, 100, -1200, 700}, {-1920, 100, -1120, 700}},
      {"kept on the monitor above", {primary, above}, {100, -700, 900, -100}, {100, -700, 900, -100}},
      {"partly off the monitor above", {primary, above}, {300, -500, 1100, 100}, {224, -640, 1024, -40}},
      {"kept on the right monitor", {primary, right}, {1280, 200, 2080, 800}, {1280, 200, 2080, 800}},
      {"centre off every monitor: the nearest", {primary, right}, {1900, 850, 2700, 1450}, {1280, 200, 2080, 800}},
      {"centre on the lower right monitor, window above its top", {primary, right}, {1500, 50, 2300, 650}, {1280, 200, 2080, 800}},
      {"task bar on the left", {taskbarLeft}, {0, 0, 800, 600}, {60, 0, 860, 600}},
      {"task bar on the left, right edge", {taskbarLeft}, {700, 0, 1500, 600}, {480, 0, 1280, 600}},
      {"no monitors known", {}, {-5000, 0, -4200, 600}, {-5000, 0, -4200, 600}},
  };
  // SCOPED_TRACE names the failing case, and the width and height checks confirm the window is
  // only moved, never resized.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rect got = KeepOnScreen(c.in, c.monitors);
    EXPECT_EQ(got, c.out);
    EXPECT_EQ(got.Width(), c.in.Width());
    EXPECT_EQ(got.Height(), c.in.Height());
  }
}

TEST(MainWindowLayout, SavedCentre) {
  // The centre is the integer midpoint: (101 + 1300) / 2 = 700 (from 700.5) and (50 + 950) / 2 =
  // 500.
  EXPECT_EQ(SavedCentre({100, 50, 900, 650}), (Point{500, 350}));
  EXPECT_EQ(SavedCentre({101, 50, 1300, 950}), (Point{700, 500}));
  // An 800 x 600 rectangle around (640, 512) starts at 640 - 400 = 240 and 512 - 300 = 212.
  EXPECT_EQ(RectAroundCentre({0, 0, 800, 600}, {640, 512}), (Rect{240, 212, 1040, 812}));
  EXPECT_EQ(CentredOnScreen({5, 5, 805, 605}, 1280, 1024), (Rect{240, 212, 1040, 812}));
  // Saved and restored, the window comes back where it was.
  const Rect w{123, 45, 923, 645};
  // With an even width and height, the midpoint and rebuild lose nothing, so the round trip is
  // exact.
  EXPECT_EQ(RectAroundCentre(w, SavedCentre(w)), w);
}

TEST(MainWindowLayout, NoticeGrowsFromTheThirdLineBreak) {
  // Four lines have three breaks, the first count that grows the notice: background scale 67/50
  // and a static 67 high.
  const auto three = LayoutNotice(u"a\nb\nc\nd", Scale{96, 96}, 310);
  EXPECT_EQ(three.lineBreaks, 3);
  EXPECT_EQ(three.fontHeight, 14);
  EXPECT_EQ(three.backgroundScaleY, 67.0f / 50.0f);
  EXPECT_EQ(three.staticRect, (Rect{311, 380, 621, 447}));

  // Two breaks keep the unscaled background and a bottom of 432.
  const auto two = LayoutNotice(u"a\nb\nc", Scale{96, 96}, 310);
  EXPECT_EQ(two.backgroundScaleY, 1.0f);
  EXPECT_EQ(two.staticRect.bottom, 402 + 30);

  // At 1.5 scale the font becomes 21 = 14 x 1.5.
  const auto big = LayoutNotice(u"a\nb\nc\nd", Scale{144, 144}, 310);
  EXPECT_EQ(big.fontHeight, 21);
  EXPECT_EQ(big.backgroundScaleY, 88.0f / 64.0f);
  EXPECT_EQ(big.staticRect, (Rect{467, 570, 932, 603 + 66}));
}

TEST(MainWindowLayout, ExpansionPictures) {
  // Builds an existence check that is true only for the data file under each given folder, then
  // lets ChooseExpansionPictures pick from it.
  auto with = [](std::set<std::string> folders) {
    return ChooseExpansionPictures([folders](const std::string& path) {
      for (const auto& f : folders)
        if (path == "../game/Content/" + f + "/Data/data00150000.win32.dat0") return true;
      return false;
    });
  };
  auto pair = [](ExpansionPictures p) { return std::make_pair(p.picture, p.overlay); };
  // An overlay of 0 means no overlay; the paint order test below paints only the picture for {251,
  // 0}.
  EXPECT_EQ(pair(with({"Ex3000", "Ex5000"})), std::make_pair(251, 0));
  EXPECT_EQ(pair(with({"Ex2000"})), std::make_pair(239, 240));
  EXPECT_EQ(pair(with({"Ex3000", "Ex2000"})), std::make_pair(248, 249));
  EXPECT_EQ(pair(with({"Ex7000", "Ex2000"})), std::make_pair(268, 0));
  EXPECT_EQ(pair(with({})), std::make_pair(234, 233));
}

TEST(MainWindowLayout, CaptionBand) {
  const Rect w{100, 200, 1300, 1100};
  // The band starts at the window's top-left corner. From the cases below, it ends before x = left
  // + 798 and before y = top + 19, and points left of the window fall outside.
  EXPECT_TRUE(InCaptionBand({100, 200}, w));
  EXPECT_TRUE(InCaptionBand({897, 218}, w));
  EXPECT_FALSE(InCaptionBand({898, 210}, w));  // device pixels: not scaled by the DPI
  EXPECT_FALSE(InCaptionBand({500, 219}, w));
  EXPECT_FALSE(InCaptionBand({99, 210}, w));
}

TEST(MainWindowLayout, PaintOrderByMode) {
  // These ids are painted first in every mode while the window is not minimised.
  const std::vector<int> frame = {167, 204, 205, 206, 207};
  auto join = [](std::vector<int> a, std::initializer_list<int> b) {
    a.insert(a.end(), b);
    return a;
  };
  PaintState s;
  s.expansion = {239, 240};
  s.mode = 0;
  EXPECT_EQ(PaintOrder(s), join(frame, {239, 240, 136, 194, 171}));
  s.mode = 1;
  s.bgmOn = false;
  // Mode 1 adds 215, 232 and 216, then 244 with the music off.
  EXPECT_EQ(PaintOrder(s), join(frame, {239, 240, 136, 194, 171, 215, 232, 216, 244}));
  s.maintenanceShown = true;
  s.bgmOn = true;
  // With the music on, 245 replaces 244; while maintenance is shown, 235 replaces the overlay 240.
  EXPECT_EQ(PaintOrder(s), join(frame, {239, 235, 136, 194, 171, 215, 232, 216, 245}));
  s.maintenanceShown = false;
  s.mode = 2;
  s.expansion = {251, 0};
  s.loginBrowserVisible = true;
  // Mode 2 adds 202.
  EXPECT_EQ(PaintOrder(s), join(frame, {251, 136, 194, 171, 202}));
  s.loginBrowserVisible = false;
  s.noticeVisible = true;
  // A visible notice adds 210 and 227.
  EXPECT_EQ(PaintOrder(s), join(frame, {251, 136, 194, 171, 202, 210, 227}));
  s.mode = 3;
  s.loginBrowserVisible = true;
  s.noticeVisible = false;
  // Mode 3 paints 210 and 227 even with the notice hidden.
  EXPECT_EQ(PaintOrder(s), join(frame, {251, 136, 194, 171, 202, 210, 227}));
  s.minimised = true;
  // Minimised, nothing is painted at all.
  EXPECT_TRUE(PaintOrder(s).empty());
}

class VersionDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Sys().files->CurrentDirectory();
    // Writing a file creates the "launcher" folder, which must exist before the current directory
    // can move into it.
    dir.Write("launcher/x", "");
    Sys().files->SetCurrentDirectory(dir.path() + "launcher");
    // Catalogue entry 300673 holds the window title and 302678 the version prefix, both looked up
    // by ReadVersionDisplay.
    fake.resources.data[{"ETP", 266}] =
        BuildEtpPack({{300673, Utf16ToUtf8(u"ヴァルモラ　オンライン　【ランチャー】")},
                      {302678, Utf16ToUtf8(u"バージョン　")}});
    LoadMessageCatalogue({266});
  }
  // Restores the directory so later tests see the one they started with.
  void TearDown() override { Sys().files->SetCurrentDirectory(saved); }
  test::FakePlatform fake;
  test::TempDir dir;
  std::string saved;
};

TEST_F(VersionDisplayTest, TitleFromTheThreeFiles) {
  // "1:2:3" becomes "1.2.3", and the trailing CR LF is dropped.
  dir.Write("game/Content/ApplicationRevisionProduct.txt", "1:2:3\r\n");
  dir.Write("boot/Boot.ver", "2026.12.01\r\n");
  dir.Write("game/Game.ver", "2026.12.10\n");
  VersionDisplay d = ReadVersionDisplay();
  ASSERT_TRUE(d.versionText);
  EXPECT_EQ(*d.versionText, u"バージョン　1.2.3");
  // The title is built as catalogue title, a space, the version text, U+3000, then "(boot /
  // game)".
  EXPECT_EQ(d.title, u"ヴァルモラ　オンライン　【ランチャー】 バージョン　1.2.3\u3000(2026.12.01 / 2026.12.10)");

  // Game.ver missing: no parenthesised part.
  std::remove((dir.path() + "game/Game.ver").c_str());
  d = ReadVersionDisplay();
  EXPECT_EQ(d.title, u"ヴァルモラ　オンライン　【ランチャー】 バージョン　1.2.3");

  // No revision file: the title alone, no version text.
  std::remove((dir.path() + "game/Content/ApplicationRevisionProduct.txt").c_str());
  d = ReadVersionDisplay();
  EXPECT_FALSE(d.versionText);
  EXPECT_EQ(d.title, u"ヴァルモラ　オンライン　【ランチャー】");
}

TEST_F(VersionDisplayTest, TextsInTheSystemCodePage) {
  // The revision is given in the system code page; it is converted back, its CR dropped, and ":"
  // turned into ".".
  const std::string revision = Sys().codePage->ToAnsi(u"版:7") + "\r";
  const auto d = BuildVersionDisplay(u"T", u"V ", revision, std::string("a\rb"), std::string(""));
  EXPECT_EQ(*d.versionText, u"V 版.7");
  // The CR inside "a\rb" is removed, and an empty game version, unlike a missing Game.ver, still
  // produces the parentheses.
  EXPECT_EQ(d.title, u"T V 版.7\u3000(ab / )");
}

}  // namespace
}  // namespace vlm
