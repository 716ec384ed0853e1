/*
 * Drives RunMainPhase against fakes that record each call as a text event, so tests can check the
 * exact order of host, service and configuration steps and the values handed to the main window.
 * FakeHost, FakeService and FakeConfig implement the three ports the phase takes.
 * RecordingProcesses replaces the process port to capture launched command lines, and FakePlatform
 * supplies the clock, message boxes, resources, shell folders and environment. SetUp loads a small
 * message catalogue and points the profile file into a temporary directory. TearDown clears the
 * process port, the profile file and the silent-mode cache so no state carries over to the next
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ChildProcess.h"
#include "app/MainPhase.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "base/Utf.h"
#include "FakePorts.h"
#include "core/Etp.h"

namespace vlm {
namespace {

// Records each host call in order. DestroySplash stamps the fake clock's time so a test can check
// how long the splash stayed up. clock must be set before a run, as SetUp does, because
// DestroySplash reads through it.
struct FakeHost final : MainPhaseHost {
  std::vector<std::string> events;
  // What StartGdiplus returns; false makes the phase end with GdiplusFailed before anything is
  // loaded.
  bool gdiplus = true;
  // Copy of the start data from the last RunMainWindow call, read by tests after Run returns.
  MainWindowStart received;
  test::FakeClock* clock = nullptr;
  void CreateSystemInfoHolderAndComSecurity() override { events.push_back("sysinfo"); }
  void ShowSplash() override { events.push_back("splash"); }
  void DestroySplash() override { events.push_back("splash end at " + std::to_string(clock->now)); }
  bool StartGdiplus() override {
    events.push_back("gdiplus");
    return gdiplus;
  }
  void MakeProcessDpiUnaware() override { events.push_back("dpi"); }
  void ShowFirstRunToolFailure() override { events.push_back("first-run failure box"); }
  StartupEnd RunMainWindow(const MainWindowStart& s) override {
    events.push_back("window");
    received = s;
    return StartupEnd::DialogEnded;
  }
  void DeleteSystemInfoHolder() override { events.push_back("sysinfo deleted"); }
};

// Answers the maintenance check and the banner fetch from its fields. When events points at the
// host's list, its calls are written into the same sequence as the host's, so ordering across both
// ports can be asserted.
struct FakeService final : ServicePort {
  bool reachable = true;
  int32_t status = 0;
  std::string message;
  bool special = true;
  std::vector<uint8_t> image = {1, 2, 3};
  std::string seenIdHash = "<none>";
  std::vector<std::string>* events = nullptr;  // the host's, to see the order of both
  void StartRequests(const std::string& idHash) override {
    if (events) events->push_back("requests start");
  }
  void DiscardSpecialInformation() override {
    if (events) events->push_back("special discarded");
  }
  bool CheckServerState(const std::string& idHash, std::string& m, int32_t& s) override {
    if (events) events->push_back("check");
    seenIdHash = idHash;
    // Unreachable returns false and leaves m and s untouched; the tests expect the unreachable box
    // and start state 11 in that case.
    if (!reachable) return false;
    m = message;
    s = status;
    return true;
  }
  bool FetchSpecialInformation(std::string& link, std::vector<uint8_t>& img) override {
    if (events) events->push_back("special");
    link = "https://example.test/banner";
    img = image;
    // Link and image are filled even when special is false; the test with an empty image shows
    // that an empty banner is not treated as present.
    return special;
  }
};

// Returns flags from LoadAll and records calls. raiseBoxes makes LoadAll show three boxes by three
// different routes, so a test can check that every box raised during loading is held back and
// shown later, in its own order.
struct FakeConfig final : ConfigurationPort {
  uint32_t flags = 0;
  bool hasEnvironment = true;
  bool movie = false;
  int movieType = 0;
  std::vector<std::string> calls;
  std::vector<std::string>* events = nullptr;
  bool raiseBoxes = false;  // loading shows boxes: through the launcher's functions and directly
  uint32_t LoadAll() override {
    calls.push_back("load");
    if (events) events->push_back("load");
    if (raiseBoxes) {
      ShowWarningText(u"loading 1");
      // Goes straight to the message box port instead of a helper, so the phase must catch direct
      // port use too; the test then checks the port is put back.
      Sys().messageBox->Show(u"loading 2", u"c", BoxIcon::Warning, true);
      ShowNotice(u"loading 3", true);
    }
    return flags;
  }
  bool HasLauncherWideEnvironmentOption() override { return hasEnvironment; }
  bool OpeningMovieEnabled() override { return movie; }
  void ReloadLauncherWideEnvironmentOption() override { calls.push_back("reload"); }
  void WriteGraphicsIni() override { calls.push_back("graphics"); }
  int OpeningMovieType() override { return movieType; }
};

// Captures each command line. Wide lines are converted to UTF-8 so both launch paths land in one
// list. fail makes every launch report failure with code 2.
struct RecordingProcesses final : ProcessPort {
  std::vector<std::string> lines;
  bool fail = false;
  Result Create(const std::string& line, const std::optional<std::string>&, bool) override {
    lines.push_back(line);
    return {!fail, fail ? 2u : 0u};
  }
  Result CreateWide(const std::u16string& line, const std::optional<std::u16string>&, bool) override {
    lines.push_back(Utf16ToUtf8(line));
    return {!fail, fail ? 2u : 0u};
  }
  void FlushStandardStreams() override {}
};

class MainPhaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSilentModeCache();
    host.clock = &fake.clock;
    // Catalogue 266 holds the texts the phase shows. 270 and 271 are empty but must exist for
    // LoadMessageCatalogue to succeed.
    fake.resources.data[{"ETP", 266}] =
        BuildEtpPack({{300673, "caption"}, {302643, "unreachable"}, {302690, "notice"}, {316928, "resolutions"}});
    fake.resources.data[{"ETP", 270}] = BuildEtpPack({});
    fake.resources.data[{"ETP", 271}] = BuildEtpPack({});
    LoadMessageCatalogue({266, 270, 271});
    fake.shellFolders.personal = Utf8ToUtf16(dir.path() + "Docs");
    fake.shellFolders.appData = Utf8ToUtf16(dir.path() + "AppData/Roaming");
    // The profile file sits in the work folder under the fake documents folder, which is also
    // where config_tool.ini is expected.
    SetProfileFile(Utf8ToUtf16(dir.path() + "Docs/My Games/VALMORA/work/launcher.ini"));
    SetProcessPort(&processes);
  }
  void TearDown() override {
    SetProcessPort(nullptr);
    SetProfileFile(u"");
    ResetSilentModeCache();
  }
  // -1 is the ordinary start state; tests pass 6 for the case of coming back from a game.
  StartupEnd Run(int startState = -1) {
    state.values.startState = startState;
    return RunMainPhase(state, host, service, config);
  }
  // Texts of the boxes shown so far, in order, without captions or icons.
  std::vector<std::u16string> Boxes() const {
    std::vector<std::u16string> t;
    for (const auto& b : fake.boxes.shown) t.push_back(b.text);
    return t;
  }

  test::FakePlatform fake;
  test::TempDir dir;
  FakeHost host;
  FakeService service;
  FakeConfig config;
  RecordingProcesses processes;
  StartupState state;
};

TEST_F(MainPhaseTest, OrdinaryStartKeepsTheSplashThreeSecondsAndHandsOverTheBanner) {
  state.busySlots = 2;
  state.launchCodeOutOfRange = true;
  // The splash is expected to end exactly 3000 ms after this time, after the DPI step and before
  // the window.
  const uint32_t t0 = fake.clock.now;
  EXPECT_EQ(Run(), StartupEnd::DialogEnded);
  EXPECT_EQ(host.events, (std::vector<std::string>{"sysinfo", "splash", "gdiplus", "dpi",
                                                   "splash end at " + std::to_string(t0 + 3000), "window",
                                                   "sysinfo deleted"}));
  EXPECT_TRUE(host.received.specialInfoPresent);
  EXPECT_EQ(host.received.specialInfoImage.size(), 3u);
  EXPECT_EQ(host.received.busySlots, 2);
  EXPECT_TRUE(host.received.launchCodeOutOfRange);
  EXPECT_EQ(host.received.startState, -1);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(processes.lines.empty()) << "no first-run tool, no movie";
  // config_tool.ini is only written when LoadAll returns change flags, and flags is 0 here.
  EXPECT_FALSE(Sys().files->Exists(dir.path() + "Docs/My Games/VALMORA/work/config_tool.ini"));
}

TEST_F(MainPhaseTest, NoSplashWhenComingBackFromAGame) {
  Run(6);
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "splash"), 0);
  EXPECT_EQ(host.received.startState, 6);
}

// Three runs on one fixture. An unreachable service gives start state 11, maintenance status 1
// gives 12 even when 6 was asked for, and an empty image leaves the banner absent.
TEST_F(MainPhaseTest, ServiceOutcomes) {
  service.reachable = false;
  Run();
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"unreachable"});
  EXPECT_EQ(host.received.startState, 11);
  EXPECT_FALSE(host.received.specialInfoPresent);

  fake.boxes.shown.clear();
  service.reachable = true;
  service.status = 1;
  service.message = "\x83\x81\x83\x93\x83\x65\x83\x69\x83\x93\x83\x58";  // メンテナンス in code page 932
  Run(6);
  // The box shows the message converted to UTF-16, while maintenanceMessage keeps the raw code
  // page bytes.
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"メンテナンス"});
  EXPECT_EQ(host.received.startState, 12) << "maintenance overrides the start state";
  EXPECT_EQ(host.received.maintenanceMessage, service.message);

  service.status = 0;
  service.image.clear();
  Run();
  EXPECT_FALSE(host.received.specialInfoPresent) << "an empty banner is not kept";
}

TEST_F(MainPhaseTest, RequestsRunDuringTheLocalWorkAndItsBoxesFollowTheServiceAnswer) {
  // The requests start before GDI+ and the configuration loading; the boxes that loading raises
  // are shown after the service's answer, in their own order, as when the requests ran first.
  struct Case {
    const char* name;
    bool reachable;
    int32_t status;
    std::vector<std::u16string> boxes;
    std::vector<std::string> after;  // what follows the check
  };
  const std::vector<std::u16string> loading = {u"loading 1", u"loading 2", u"loading 3"};
  // Puts the service's box first and the three loading boxes after it, e.g. with(u"down") gives
  // down, loading 1, loading 2, loading 3.
  auto with = [&](std::u16string first) {
    std::vector<std::u16string> v{std::move(first)};
    v.insert(v.end(), loading.begin(), loading.end());
    return v;
  };
  // After the check, only the open case fetches the banner; unreachable and maintenance discard it
  // instead.
  const Case cases[] = {
      {"unreachable", false, 0, with(u"unreachable"), {"special discarded"}},
      {"maintenance", true, 1, with(u"down"), {"special discarded"}},
      {"open", true, 0, loading, {"special"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.boxes.shown.clear();
    host.events.clear();
    service.reachable = c.reachable;
    service.status = c.status;
    service.message = "down";
    // Both fakes write into the host's list so one sequence shows how the ports interleave.
    service.events = &host.events;
    config.events = &host.events;
    config.raiseBoxes = true;
    Run();
    EXPECT_EQ(Boxes(), c.boxes);
    std::vector<std::string> expected = {"sysinfo", "splash", "requests start", "gdiplus", "load", "check"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    // Only a prefix is compared because the later events depend on steps this test does not
    // assert.
    ASSERT_GE(host.events.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(host.events.begin(), host.events.begin() + expected.size()), expected);
    EXPECT_EQ(Sys().messageBox, &fake.boxes) << "the box port is given back";
  }
  // GDI+ failing: the service's answer, then GDI+'s box; nothing is loaded.
  fake.boxes.shown.clear();
  // Even though nothing is loaded, the unreachable answer is shown before the GDI+ failure box.
  host.gdiplus = false;
  service.reachable = false;
  config.calls.clear();
  EXPECT_EQ(Run(), StartupEnd::GdiplusFailed);
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"unreachable", u"GDI+ init failed!"}));
  EXPECT_TRUE(config.calls.empty());
}

TEST_F(MainPhaseTest, IdHashGoesToTheMaintenanceCheck) {
  const std::string saved = Sys().files->CurrentDirectory();
  // The id hash is read from player.ini in the current directory, so the test switches into the
  // temporary launcher folder and restores the old directory before asserting. Forty characters is
  // the length ReadIdHash accepts.
  dir.Write("launcher/player.ini", std::string(40, 'h'));
  Sys().files->SetCurrentDirectory(dir.path() + "launcher");
  Run();
  Sys().files->SetCurrentDirectory(saved);
  EXPECT_EQ(service.seenIdHash, std::string(40, 'h'));
}

TEST_F(MainPhaseTest, GdiplusFailureEnds) {
  host.gdiplus = false;
  EXPECT_EQ(Run(), StartupEnd::GdiplusFailed);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"GDI+ init failed!"});
  EXPECT_TRUE(config.calls.empty());
}

TEST_F(MainPhaseTest, ChangeFlagsAreLeftForTheConfigurationTool) {
  // 0x41 is 65, which is written to config_tool.ini as DispUpdateInfo=65 together with the
  // resolutions notice, shown with no icon; 0x10 (16) is written without any box.
  config.flags = 0x41;
  Run();
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"resolutions"});
  EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::None);
  EXPECT_EQ(dir.Read("Docs/My Games/VALMORA/work/config_tool.ini"), "[Announce]\r\nDispUpdateInfo=65\r\n");
  // Writing config_tool.ini must leave the profile file pointing at launcher.ini.
  EXPECT_EQ(ProfileFile(), Utf8ToUtf16(dir.path() + "Docs/My Games/VALMORA/work/launcher.ini"));

  fake.boxes.shown.clear();
  config.flags = 0x10;
  Run();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(dir.Read("Docs/My Games/VALMORA/work/config_tool.ini"), "[Announce]\r\nDispUpdateInfo=16\r\n");
}

// Without the launcher-wide environment option, the first-run tool runs first and the
// configuration is then reloaded and graphics written. The movie is launched as a second process
// even though OpeningMovieEnabled is false.
TEST_F(MainPhaseTest, FirstRunToolThenTheOpeningMovie) {
  config.hasEnvironment = false;
  config.movieType = 3;
  Run();
  ASSERT_EQ(processes.lines.size(), 2u);
  EXPECT_EQ(processes.lines[0], "../boot/VLMConfigMini.exe -FirstMode");
  // rfind at position 0 checks for a prefix, because the token's value depends on the clock.
  EXPECT_EQ(processes.lines[1].rfind("vlmTitle.exe -StartupToken=", 0), 0u);
  EXPECT_EQ(config.calls, (std::vector<std::string>{"load", "reload", "graphics"}));
  EXPECT_TRUE(host.received.firstRun);
}

TEST_F(MainPhaseTest, FirstRunToolFailureIsShownAndStillCountsAsFirstRun) {
  config.hasEnvironment = false;
  processes.fail = true;
  Run();
  // A failed tool launch shows the failure box exactly once but still marks the run as first.
  EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "first-run failure box"), 1);
  EXPECT_TRUE(host.received.firstRun);
}

TEST_F(MainPhaseTest, SilentModeSkipsTheFirstRunTool) {
  // This variable set to 1 turns silent mode on, which here also skips the tool launch and leaves
  // firstRun false.
  fake.environment.vars[u"QWMPB7XNLHVS"] = u"1";
  config.hasEnvironment = false;
  Run();
  EXPECT_TRUE(processes.lines.empty());
  EXPECT_FALSE(host.received.firstRun);
}

TEST_F(MainPhaseTest, OpeningMovieWhenEnabled) {
  config.movie = true;
  Run();
  // The environment option is present, so no tool runs and the movie is the only launch.
  ASSERT_EQ(processes.lines.size(), 1u);
  EXPECT_EQ(processes.lines[0].find("-MovieType"), std::string::npos) << "expansion not installed";
}

TEST(MovieType, Words) {
  // Each word maps to its ordinal minus one: 2nd gives 1 and 7th gives 6, while 1st and an empty
  // word both give 0.
  EXPECT_EQ(MovieTypeOfWord("2nd_OPMovie"), 1);
  EXPECT_EQ(MovieTypeOfWord("7th_OPMovie"), 6);
  EXPECT_EQ(MovieTypeOfWord("1st_OPMovie"), 0);
  EXPECT_EQ(MovieTypeOfWord(""), 0);
}

}  // namespace
}  // namespace vlm
