/*
 * Drives the main window controller through fakes for the view, the music, the services, the parts
 * and the process port, and checks what each reaches. The fixture points the current directory and
 * the profile file into a temporary folder, and builds the message catalogue from small ETP packs,
 * so box texts compare against short known strings. Each test makes a controller, attaches its
 * parts and opens it, then delivers the posted login browser creation the way the message loop
 * would. The tests cover the first mode by start state, the update messages, closing, the login
 * browser, navigation, start checks, the routing of buttons and messages to services, and state
 * conversion. The free helpers `CopyDataText` and `FormatNumber` are tested as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "FakePorts.h"
#include "MainWindowFakes.h"
#include "app/ChildProcess.h"
#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "base/Utf.h"
#include "core/Etp.h"
#include "ui/ResourceIds.h"
#include "web/LoginRequest.h"

namespace vlm {
namespace {

using test::FakeBrowser;
using test::FakeMusic;
using test::FakeView;

// Records every started command line with its working folder. Setting `fail` makes `Create` report
// failure with system code 2, which the update-program test expects to see in the box text.
class FakeProcesses final : public ProcessPort {
 public:
  std::vector<std::pair<std::string, std::optional<std::string>>> started;
  bool fail = false;
  Result Create(const std::string& line, const std::optional<std::string>& folder, bool) override {
    started.emplace_back(line, folder);
    return fail ? Result{false, 2} : Result{true, 0};
  }
  Result CreateWide(const std::u16string& line, const std::optional<std::u16string>&, bool) override {
    started.emplace_back(Utf16ToUtf8(line), std::nullopt);
    return {true, 0};
  }
  void FlushStandardStreams() override {}
};


class MainWindowTest : public ::testing::Test {
 protected:
  // Loads the catalogue from three packs, of which only 266 holds texts. The silent mode cache is
  // reset so that environment variables set by a test are read again.
  void SetUp() override {
    SetProcessPort(&processes);
    savedCwd = Sys().files->CurrentDirectory();
    dir.Write("launcher/x", "");
    Sys().files->SetCurrentDirectory(dir.path() + "launcher");
    SetProfileFile(NarrowToWide(dir.path()) + u"launcher.ini");
    ResetSilentModeCache();
    fake.resources.data[{"ETP", 266}] = BuildEtpPack({
        {300673, Utf16ToUtf8(u"ヴァルモラ　オンライン　【ランチャー】")},
        {302639, "update failed"},
        {302648, "program missing"},
        {302647, "http error %d end"},
        {302650, "continue online"},
        {302651, "no response"},
        {302655, "tls hint"},
        {302661, "no online play yet"},
        {302667, "boot failed"},
        {302668, "cancel update?"},
        {302669, "Valmora"},
        {302676, "update done"},
        {302678, Utf16ToUtf8(u"バージョン　")},
        {302685, "click me"},
    });
    fake.resources.data[{"ETP", 270}] = BuildEtpPack({});
    fake.resources.data[{"ETP", 271}] = BuildEtpPack({});
    ASSERT_TRUE(LoadMessageCatalogue({266, 270, 271}));
  }
  void TearDown() override {
    SetProcessPort(nullptr);
    Sys().files->SetCurrentDirectory(savedCwd);
    ResetSilentModeCache();
  }

  // Each call replaces the previous controller. Parts are attached before `Open`, because `Open`
  // throws without them.
  MainWindowController& Make(MainWindowState state = {}) {
    controller = std::make_unique<MainWindowController>(view, music, std::move(state), services);
    controller->AttachParts(parts);
    return *controller;
  }
  // Open(), then the message it posted, as the window's message loop delivers it.
  MainWindowController& Opened(MainWindowState state = {}) {
    auto& c = Make(std::move(state));
    EXPECT_TRUE(c.Open());
    c.CreateDueLoginBrowser();
    return c;
  }
  std::vector<std::u16string> Boxes() const {
    std::vector<std::u16string> out;
    for (const auto& b : fake.boxes.shown) out.push_back(b.text);
    return out;
  }
  // Fails with the message number in hex when the controller leaves `handled` false.
  void Send(uint32_t msg, uintptr_t wp = 0, intptr_t lp = 0) {
    bool handled = false;
    controller->OnMessage(msg, wp, lp, handled);
    EXPECT_TRUE(handled) << std::hex << msg;
  }
  void CopyData(const std::u16string& text) {
    std::u16string data = text;
    // The length is in bytes and includes the terminator, so "abc" is passed as 8 bytes.
    controller->OnCopyData(data.c_str(), (data.size() + 1) * 2);
  }

  test::FakePlatform fake;
  test::TempDir dir;
  FakeProcesses processes;
  std::string savedCwd;
  FakeView view;
  FakeMusic music;
  test::FakeServices services;
  test::FakeParts parts;
  std::unique_ptr<MainWindowController> controller;
};

TEST_F(MainWindowTest, FirstModeFollowsTheStartState) {
  struct Case {
    int32_t startState;
    bool specialInfo;
    WindowMode mode;
    bool bootStarted;
    std::set<int> timers;
  };
  // Start states -1 and 0 begin the update and start the boot program. States 5 and 8 are ready,
  // 11 has no service, and 12 updates while showing the maintenance message. The
  // special-information timer replaces the news timer whenever special information is present.
  const Case cases[] = {
      {-1, false, ModeUpdate, true, {kTimerNews}},
      {0, true, ModeUpdate, true, {kTimerSpecialInfo}},
      {5, false, ModeReady, false, {kTimerNews, kTimerStartChecks, kTimerLoginResponse}},
      {8, true, ModeReady, false, {kTimerSpecialInfo, kTimerStartChecks, kTimerLoginResponse}},
      {11, true, ModeNoService, false, {kTimerStartChecks}},
      {12, true, ModeUpdate, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startState);
    // The view and the list of started programs are reset for each case, so timers and starts are
    // counted for this case only.
    view = FakeView();
    processes.started.clear();
    MainWindowState s;
    s.startState = c.startState;
    s.specialInfoPresent = c.specialInfo;
    // A count of 2000 goes with present special information, and -1 goes with absent special
    // information.
    s.specialInfoCount = c.specialInfo ? 2000 : -1;
    s.serverMessage = u"maintenance until 15:00";
    Opened(s);
    EXPECT_EQ(controller->Mode(), c.mode);
    EXPECT_EQ(view.timers, c.timers);
    EXPECT_EQ(!processes.started.empty(), c.bootStarted);
    EXPECT_EQ(controller->MaintenanceShown(), c.startState == 12);
    if (c.startState == 12) {
      EXPECT_EQ(view.maintenance, u"maintenance until 15:00");
    }
    if (c.mode == ModeUpdate) {
      for (int id : {IDC_STATUS1, IDC_STATUS2, IDC_STATUS3, IDC_STATUS4, IDC_PROGRESS, IDC_BTN_CANCEL_UPDATE})
        EXPECT_TRUE(view.visible.count(id)) << id;
      EXPECT_FALSE(view.visible.count(IDC_PLAYER_LIST));
      EXPECT_FALSE(view.loginBrowser->visible);
    } else {
      EXPECT_FALSE(view.visible.count(IDC_PROGRESS));
      EXPECT_TRUE(view.visible.count(IDC_PLAYER_LIST));
      EXPECT_EQ(view.visible.count(IDC_NOTICE) != 0, c.mode == ModeNoService);
    }
    // The special-information tab is switched off while the service cannot be used.
    EXPECT_EQ(view.disabled.count(IDC_BTN_SPECIAL) != 0, c.startState == 11 || c.startState == 12);
  }
}

TEST_F(MainWindowTest, OpeningStepsInOrder) {
  // The profile selects browser type 1 and switches music off, which the checks below expect as
  // `UseIE` true and no music.
  dir.Write("launcher.ini", "[General]\r\nBrowserType=1\r\nPlayBGM=0\r\n");
  auto& c = Opened();
  // The whole log must match in this order, so moving any step inside `Open` fails this test.
  const std::vector<std::string> expected = {"size",           "layout no banner", "tooltip click me",
                                             "title static",   "post browser",     "set timer 102 10000",
                                             "invalidate 255,229,656,573 erase",   "focus",
                                             "taskbar none",   "restore position", "minimize boxes",
                                             "browser ie"};
  EXPECT_EQ(view.log, expected);
  EXPECT_EQ(view.notice, u"no online play yet");
  EXPECT_EQ(c.WindowTitle(), u"Valmora");
  EXPECT_TRUE(c.UseIE());
  EXPECT_FALSE(music.on);
  ASSERT_EQ(processes.started.size(), 1u);
  // The boot program is started without a working folder.
  EXPECT_EQ(processes.started[0].first, "vlmBoot.exe hidden 4660");
  EXPECT_EQ(processes.started[0].second, std::nullopt);
}

TEST_F(MainWindowTest, OpeningFailuresAndTheBanner) {
  // A failed version check makes `Open` return false before any program is started.
  view.versionOk = false;
  EXPECT_FALSE(Make().Open());
  EXPECT_TRUE(processes.started.empty());

  // A banner that does not decode: news timer instead of the special-information timer.
  view = FakeView();
  // A banner that does not decode also clears the special-information flag and its text in the
  // state.
  view.bannerOk = false;
  MainWindowState s;
  s.specialInfoPresent = true;
  s.specialInfoCount = 10;
  s.specialInfoText = u"https://x/";
  auto& c = Opened(s);
  EXPECT_TRUE(view.Logged("layout banner"));
  EXPECT_EQ(view.timers, std::set<int>{kTimerNews});
  EXPECT_FALSE(c.State().specialInfoPresent);
  EXPECT_TRUE(c.State().specialInfoText.empty());

  // No taskbar interface: the progress still works, the taskbar is never touched.
  view = FakeView();
  view.taskbarOk = false;
  Opened();
  Send(kWmUpdateProgress, 40);
  EXPECT_EQ(view.progress, 40);
  for (const auto& l : view.log) EXPECT_EQ(l.rfind("taskbar", 0), std::string::npos) << l;
}

TEST_F(MainWindowTest, UpdateProgramThatCannotStartEndsTheWindow) {
  // When the start fails, two boxes appear: the process starter's box through the platform,
  // carrying code 2, and the window's own box through the view. After that the window posts its
  // quit.
  processes.fail = true;
  Opened();
  // The process starter's box with the system's error code, then the window's own.
  ASSERT_EQ(Boxes(), std::vector<std::u16string>{u"program missing\n\nErrorCode = 2\n"});
  EXPECT_EQ(fake.boxes.shown[0].caption, u"Error!");
  EXPECT_EQ(view.shownOk, std::vector<std::u16string>{u"boot failed"});
  EXPECT_TRUE(view.Logged("ok box Valmora"));
  EXPECT_TRUE(view.quitPosted);
}

TEST_F(MainWindowTest, UpdateProtocol) {
  // The text of a status line arrives first by copy data, and the status message then chooses the
  // line that shows it.
  Opened();
  view.log.clear();
  // A status line without a text before it shows an empty line.
  Send(kWmUpdateStatus2);
  EXPECT_EQ(view.texts[IDC_STATUS2], u"");
  const std::pair<uint32_t, int> lines[] = {{kWmUpdateStatus1, IDC_STATUS1},
                                            {kWmUpdateStatus2, IDC_STATUS2},
                                            {kWmUpdateStatus3, IDC_STATUS3},
                                            {kWmUpdateStatus4, IDC_STATUS4}};
  for (auto [msg, id] : lines) {
    // Each copy data replaces the pending text before its status message moves that text into the
    // line.
    CopyData(u"line " + AsciiToU16(std::to_string(id)));
    Send(msg);
    EXPECT_EQ(view.texts[id], u"line " + AsciiToU16(std::to_string(id)));
  }
  Send(kWmUpdateProgress, 37);
  EXPECT_EQ(view.progress, 37);
  // The progress is also mirrored on the taskbar, in the normal state and as 37 out of 100.
  EXPECT_TRUE(view.Logged("taskbar normal"));
  EXPECT_TRUE(view.Logged("taskbar 37/100"));

  // The value sent with the ping comes back unchanged as the pong.
  Send(kWmUpdatePing, 0x10086);
  EXPECT_EQ(view.pongs, std::vector<uint64_t>{0x10086});

  Send(kWmUpdateValue, 77);
  EXPECT_EQ(controller->UpdateValue(), 77);

  // An error box shows the pending copy data text and sets the taskbar to the error state, but the
  // window stays open.
  CopyData(u"disk full");
  Send(kWmUpdateErrorBox);
  EXPECT_TRUE(view.Logged("taskbar error"));
  EXPECT_EQ(view.shownOk, std::vector<std::u16string>{u"disk full"});
  EXPECT_FALSE(view.quitPosted);

  Send(kWmStartBgm);
  EXPECT_EQ(music.calls, std::vector<std::string>{"start"});
}

TEST_F(MainWindowTest, UpdateFinished) {
  struct Case {
    const char* name;
    uintptr_t wParam;
    int32_t startState;
    const char16_t* unattended;
    WindowMode mode;
    bool doneBox;
    bool quit;
  };
  // Message parameter 1 means something was updated. That shows "update done" and plays "finished
  // 1", unless the run is unattended, in which case the window quits without the box. Start state
  // 12 ends in no-service mode, and a variable of "0" counts as attended.
  const Case cases[] = {
      {"updated", 1, -1, nullptr, ModeReady, true, false},
      {"nothing to update", 0, -1, nullptr, ModeReady, false, false},
      {"after maintenance", 1, 12, nullptr, ModeNoService, true, false},
      {"unattended", 1, -1, u"1", ModeReady, false, true},
      {"variable 0 is attended", 0, -1, u"0", ModeReady, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view = FakeView();
    music = FakeMusic();
    fake.boxes.shown.clear();
    fake.environment.vars.clear();
    // The cache is reset so the variable set for this case is read again.
    ResetSilentModeCache();
    if (c.unattended) fake.environment.vars[u"TJDF3WRUYENO"] = c.unattended;
    MainWindowState s;
    s.startState = c.startState;
    Opened(s);
    Send(kWmUpdateFinished, c.wParam);
    EXPECT_EQ(controller->Mode(), c.mode);
    EXPECT_EQ(Boxes() == std::vector<std::u16string>{u"update done"}, c.doneBox);
    if (c.wParam == 1)
      EXPECT_EQ(music.calls, std::vector<std::string>{"finished 1"});
    else
      EXPECT_TRUE(music.calls.empty());
    EXPECT_EQ(view.quitPosted, c.quit);
    EXPECT_TRUE(view.asked.empty());  // never a question at the end of an update
    EXPECT_TRUE(view.timers.count(kTimerStartChecks));
    EXPECT_TRUE(view.Logged("invalidate 0,229,656,573 erase"));
  }
}

// With nobody registered, the first page must equal exactly what `BuildLoginRequest` builds for
// mode 4 with no data.
TEST_F(MainWindowTest, ReadyWithNobodyRegisteredLoadsTheFirstLoginPage) {
  Opened();
  Send(kWmUpdateFinished, 0);
  std::string query, body;
  ASSERT_TRUE(BuildLoginRequest(query, body, 4, {}));
  ASSERT_EQ(view.loginBrowser->requests.size(), 1u);
  EXPECT_EQ(view.loginBrowser->requests[0].kind, PageLogin);
  EXPECT_EQ(view.loginBrowser->requests[0].loginFlag, 1);
  EXPECT_EQ(view.loginBrowser->requests[0].query, query);
  EXPECT_EQ(view.loginBrowser->requests[0].body, body);
  EXPECT_TRUE(view.timers.count(kTimerLoginResponse));

  // With registered players the selection decides instead.
  EXPECT_EQ(parts.calls["selected"], 0);
  // With two registered players, the selection step is called once and no page is requested.
  parts.registered = 2;
  view = FakeView();
  Opened();
  Send(kWmUpdateFinished, 0);
  EXPECT_EQ(parts.calls["selected"], 1);
  EXPECT_TRUE(view.loginBrowser->requests.empty());
}

// A first run in start state 6 starts the configuration tool with -SimpleMode in the game folder
// next to the launcher. The silent-mode variable suppresses this start.
TEST_F(MainWindowTest, FirstRunStartsTheSimpleConfigurationToolOutsideSilentMode) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    processes.started.clear();
    fake.environment.vars.clear();
    if (silent) fake.environment.vars[u"QWMPB7XNLHVS"] = u"1";
    ResetSilentModeCache();
    MainWindowState s;
    s.startState = 6;
    s.firstRun = true;
    Opened(s);
    if (silent) {
      EXPECT_TRUE(processes.started.empty());
    } else {
      ASSERT_EQ(processes.started.size(), 1u);
      EXPECT_EQ(processes.started[0].first, "../game/VLMConfig.exe -SimpleMode");
      EXPECT_EQ(processes.started[0].second, dir.path() + "launcher/../game/");
    }
  }
}

TEST_F(MainWindowTest, UpdateFailedWarnsAndEnds) {
  Opened();
  // A failed update plays the failure music, warns and ends the window without a question.
  Send(kWmUpdateFailed);
  EXPECT_EQ(music.calls, std::vector<std::string>{"failed"});
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"update failed"});
  EXPECT_TRUE(view.quitPosted);
}

TEST_F(MainWindowTest, ClosingAsksOnlyDuringTheUpdate) {
  // The default state is the update, so closing asks first. A declined answer keeps the window
  // open, and the cancel button asks again; an accepted answer posts the quit.
  auto& c = Opened();
  view.answerOk = false;
  EXPECT_TRUE(c.OnCommand(IDC_BTN_CLOSE));
  EXPECT_EQ(view.asked, std::vector<std::u16string>{u"cancel update?"});
  EXPECT_TRUE(view.Logged("ask Valmora"));
  EXPECT_FALSE(view.quitPosted);
  view.answerOk = true;
  c.OnCommand(IDC_BTN_CANCEL_UPDATE);
  EXPECT_EQ(view.asked.size(), 2u);
  EXPECT_TRUE(view.quitPosted);

  view = FakeView();
  MainWindowState ready;
  // Start state 7 is not an update, so closing quits without asking.
  ready.startState = 7;
  Opened(ready).OnClose();
  EXPECT_TRUE(view.asked.empty());
  EXPECT_TRUE(view.quitPosted);

  // After a login page that did not load, the window closes without the question.
  view = FakeView();
  auto& failed = Opened();
  // A failed login page sets `SkipCloseQuestion`, so the following close does not ask.
  failed.OnNavigationError(404, kLoginArea);
  EXPECT_TRUE(failed.SkipCloseQuestion());
  failed.OnClose();
  EXPECT_TRUE(view.asked.empty());
  EXPECT_TRUE(view.quitPosted);
}

// The login response timer fires only once, because the tick removes it even when the page is
// shown.
TEST_F(MainWindowTest, LoginResponseTimer) {
  MainWindowState s;
  s.startState = 6;
  auto& c = Opened(s);
  ASSERT_TRUE(view.timers.count(kTimerLoginResponse));
  // The page arrived in time: nothing happens.
  view.loginBrowser->visible = true;
  c.OnTimer(kTimerLoginResponse);
  EXPECT_FALSE(view.timers.count(kTimerLoginResponse));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(view.quitPosted);
  // It did not: warning and end.
  view.loginBrowser->visible = false;
  // A new navigation starts the timer again. Its tick with the page still hidden warns "no
  // response" and ends the window.
  c.NavigateLoginBrowser(PageLogin, "q", "b");
  c.OnTimer(kTimerLoginResponse);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"no response"});
  EXPECT_TRUE(view.quitPosted);
}

TEST_F(MainWindowTest, NavigationIsRefusedWithoutServiceOrBrowser) {
  MainWindowState s;
  s.startState = 11;
  auto& c = Opened(s);
  // In no-service mode a navigation is refused, so neither a request nor a timer is made.
  c.NavigateLoginBrowser(PageLogin, "q", "b");
  EXPECT_TRUE(view.loginBrowser->requests.empty());
  EXPECT_FALSE(view.timers.count(kTimerLoginResponse));

  view = FakeView();
  // Without a browser no timer is set, and the timer, completion and error calls below must run
  // without one.
  view.makeBrowser = false;
  MainWindowState ready;
  ready.startState = 6;
  Opened(ready);
  EXPECT_FALSE(view.timers.count(kTimerLoginResponse));
  controller->OnTimer(kTimerStartChecks);  // no browser: no check, no crash
  controller->OnNavigationComplete(LoginRootAddress() + u"x", kLoginArea);
  controller->OnNavigationError(200, kLoginArea);
}

// The opening posts itself the login browser's creation: the window is shown first, the opening
// runs in its usual order meanwhile, and the browser then gets what was asked of the area.
TEST_F(MainWindowTest, TheLoginBrowserIsMadeAfterTheOpeningAndGetsWhatWasAskedInOrder) {
  MainWindowState ready;
  ready.startState = 6;  // nobody registered: the first login page at once
  auto& c = Make(ready);
  ASSERT_TRUE(c.Open());
  // `Open` posts the browser creation exactly once and does not make the browser itself.
  EXPECT_EQ(view.browserPosts, 1);
  EXPECT_FALSE(view.Logged("browser default"));
  EXPECT_TRUE(view.loginBrowser->requests.empty());
  ASSERT_NE(c.LoginBrowser(), nullptr);  // the area answers while it waits
  EXPECT_TRUE(view.timers.count(kTimerLoginResponse));
  // Showing and opening an external address before the browser exists are kept and replayed once
  // it is made.
  c.LoginBrowser()->Show(true);
  c.LoginBrowser()->OpenExternal(u"https://example.invalid/");
  EXPECT_TRUE(c.LoginBrowser()->IsVisible());

  // This delivery is what the window's message loop would do with the posted message.
  c.CreateDueLoginBrowser();
  EXPECT_EQ(view.log.back(), "browser default");
  EXPECT_EQ(c.LoginBrowser(), view.loginBrowser.get());
  ASSERT_EQ(view.loginBrowser->requests.size(), 1u);
  EXPECT_EQ(view.loginBrowser->requests[0].kind, PageLogin);
  EXPECT_TRUE(view.loginBrowser->visible);
  EXPECT_EQ(view.loginBrowser->opened, std::vector<std::u16string>{u"https://example.invalid/"});
  EXPECT_TRUE(view.timers.count(kTimerLoginResponse));
  // Once made, a second delivery makes nothing more.
  c.CreateDueLoginBrowser();
  EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "browser default"), 1);

  // Shown, then hidden again for the update before the browser came: it stays hidden.
  view = FakeView();
  auto& u = Make();
  ASSERT_TRUE(u.Open());
  u.LoginBrowser()->Show(true);
  // Switching to the update after `Show(true)` wins, so the browser comes up hidden.
  u.SetMode(ModeUpdate);
  u.CreateDueLoginBrowser();
  EXPECT_FALSE(view.loginBrowser->visible);

  // A window that goes before the message comes makes no browser.
  view = FakeView();
  auto& gone = Make();
  ASSERT_TRUE(gone.Open());
  // After `Destroy`, a late delivery makes no browser.
  gone.Destroy();
  gone.CreateDueLoginBrowser();
  EXPECT_FALSE(view.Logged("browser default"));
}

TEST_F(MainWindowTest, StartChecks) {
  int& firstChecks = services.firstChecks;
  struct Case {
    bool outOfRange, firstRun;
    int players;
    int infoBoxes;  // over two checks
  };
  // An out-of-range launch code shows "continue online" on each counted check. The only exception
  // is the first check after a first run with nobody registered, which stays quiet.
  const Case cases[] = {
      {false, false, 0, 0},
      {true, false, 0, 2},
      {true, true, 0, 1},  // the first check after a first run with nobody registered keeps quiet
      {true, true, 1, 2},
  };
  for (const Case& c : cases) {
    // The three fields are packed into one number for the trace; for example, 110 means out of
    // range, first run and no players.
    SCOPED_TRACE(c.outOfRange * 100 + c.firstRun * 10 + c.players);
    firstChecks = 0;
    fake.boxes.shown.clear();
    parts.registered = c.players;
    view = FakeView();
    MainWindowState s;
    s.startState = 6;
    s.launchCodeOutOfRange = c.outOfRange;
    s.firstRun = c.firstRun;
    auto& w = Opened(s);
    // A check while the login page is not shown does not count.
    w.OnTimer(kTimerStartChecks);
    // Even a tick that does not count stops the timer, so the later ticks are driven by direct
    // calls.
    EXPECT_FALSE(view.timers.count(kTimerStartChecks));
    EXPECT_EQ(firstChecks, 0);
    view.loginBrowser->visible = true;
    w.OnTimer(kTimerStartChecks);
    w.OnTimer(kTimerStartChecks);
    // Two counted ticks call the first-check service only once.
    EXPECT_EQ(firstChecks, 1);
    int infos = 0;
    for (const auto& b : Boxes()) infos += b == u"continue online";
    EXPECT_EQ(infos, c.infoBoxes);
  }
}

TEST_F(MainWindowTest, NavigationComplete) {
  MainWindowState s;
  s.startState = 6;
  auto& c = Opened(s);
  auto news = std::make_shared<FakeBrowser>();
  c.SetNewsBrowser(news);
  view.log.clear();
  view.visible.insert(IDC_BTN_SPECIAL_BANNER);

  c.OnNavigationComplete(u"https://elsewhere.example/", kLoginArea);
  // A host that only begins like the login server's.
  std::u16string lookalike = LoginRootAddress();
  lookalike.insert(lookalike.size() - 1, u".evil.example");
  c.OnNavigationComplete(lookalike + u"oauth/sp/sso/vlmwin/login", kLoginArea);
  EXPECT_FALSE(view.loginBrowser->visible);
  // The right address in area 2 is not the login area, so the login browser stays hidden.
  c.OnNavigationComplete(LoginRootAddress() + u"oauth/sp/sso/vlmwin/login", 2);
  EXPECT_FALSE(view.loginBrowser->visible);

  c.OnNavigationComplete(LoginRootAddress() + u"oauth/sp/sso/vlmwin/login", kLoginArea);
  EXPECT_TRUE(view.loginBrowser->visible);
  // The first show redraws the login area's rectangle once.
  EXPECT_EQ(view.log, std::vector<std::string>{"redraw 255,229,656,573"});
  c.OnNavigationComplete(LoginRootAddress() + u"again", kLoginArea);
  EXPECT_EQ(view.log.size(), 1u) << "no redraw when it was already shown";

  // A completed news page shows the news browser and hides the special banner button.
  c.OnNavigationComplete(PortalRootAddress() + u"sc/rotationbanner", kNewsArea);
  EXPECT_TRUE(news->visible);
  EXPECT_FALSE(view.visible.count(IDC_BTN_SPECIAL_BANNER));

  // A news error hides the news browser but, unlike a login error, leaves the close question on.
  c.OnNavigationError(500, kNewsArea);
  EXPECT_FALSE(news->visible);
  EXPECT_FALSE(c.SkipCloseQuestion());
}

TEST_F(MainWindowTest, NavigationErrorOfTheLoginPage) {
  struct Case {
    int32_t status;
    const char16_t* box;
  };
  // Statuses 0, 12029 and -2146697211 show the TLS hint. 200 and 299 show nothing, and each other
  // listed status is formatted into the HTTP error text.
  const Case cases[] = {{404, u"http error 404 end"}, {100, u"http error 100 end"}, {999, u"http error 999 end"},
                        {0, u"tls hint"},             {12029, u"tls hint"},           {-2146697211, u"tls hint"},
                        {200, nullptr},               {299, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    view = FakeView();
    fake.boxes.shown.clear();
    MainWindowState s;
    s.startState = 6;
    auto& w = Opened(s);
    w.OnNavigationError(c.status, kLoginArea);
    if (c.box) {
      EXPECT_EQ(Boxes(), std::vector<std::u16string>{c.box});
      // A box is always followed by "sc close" and turns off the close question.
      EXPECT_TRUE(view.Logged("sc close"));
      EXPECT_TRUE(w.SkipCloseQuestion());
    } else {
      EXPECT_TRUE(Boxes().empty());
      EXPECT_TRUE(view.loginBrowser->visible);
      EXPECT_FALSE(w.SkipCloseQuestion());
    }
  }
}

TEST_F(MainWindowTest, ButtonsAndMusicSwitch) {
  MainWindowState s;
  s.startState = 6;
  auto& c = Opened(s);
  view.loginBrowser->visible = true;
  // The make-character button hides the login browser, starts the offline mode and ends the
  // window.
  EXPECT_TRUE(c.OnCommand(IDC_BTN_MAKE_CHARACTER));
  EXPECT_FALSE(view.loginBrowser->visible);
  ASSERT_EQ(services.offline.size(), 1u);
  EXPECT_TRUE(view.quitPosted) << "the window ends after the offline mode is started";
  view.loginBrowser->visible = true;
  EXPECT_TRUE(c.OnCommand(IDC_BTN_START_ONLINE));
  EXPECT_FALSE(view.loginBrowser->visible);
  ASSERT_EQ(services.games.size(), 1u);
  EXPECT_EQ(services.games[0].first, -1);
  Send(kWmMakeCharacter);
  EXPECT_EQ(services.offline.size(), 2u);
  EXPECT_TRUE(c.OnCommand(IDC_BTN_MINIMIZE));
  EXPECT_TRUE(view.Logged("minimize"));
  // The config button is not handled here, so `OnCommand` returns false.
  EXPECT_FALSE(c.OnCommand(IDC_BTN_CONFIG)) << "not this window's own button";

  view.log.clear();
  EXPECT_TRUE(c.OnCommand(IDC_MUSIC_SWITCH));
  // The default of 7 makes a missing key show up as 7 instead of passing by chance. The first
  // switch writes 0 and the second writes 1.
  EXPECT_EQ(GetProfileInt(u"General", u"PlayBGM", 7), 0);
  EXPECT_EQ(view.log, std::vector<std::string>{"invalidate 30,529,71,546 erase"});
  c.OnCommand(IDC_MUSIC_SWITCH);
  EXPECT_EQ(GetProfileInt(u"General", u"PlayBGM", 7), 1);
  EXPECT_EQ(music.calls, (std::vector<std::string>{"switch", "switch"}));
}

TEST_F(MainWindowTest, PanelTimers) {
  MainWindowState s;
  s.specialInfoPresent = true;
  s.specialInfoCount = 5;
  auto& c = Opened(s);
  // A special-information tick calls the parts once and sets its timer again.
  c.OnTimer(kTimerSpecialInfo);
  EXPECT_EQ(parts.calls["special"], 1);
  EXPECT_TRUE(view.Logged("set timer 102 10000"));
  c.OnTimer(kTimerNews);
  EXPECT_EQ(parts.calls["news"], 1);
}

// Every way the rest of the launcher is reached goes through its service: a message or button
// whose service is not called fails here (WM_RELOAD_CONFIG once did nothing).
TEST_F(MainWindowTest, ExternalMessagesAndButtonsReachTheirServices) {
  struct Case {
    const char* what;
    std::function<void(MainWindowController&)> act;
    std::function<bool()> reached;
    bool endsWindow;
  };
  // The address of `record` must reach the parts unchanged, which the pointer comparison checks.
  LoginResult record;
  const Case cases[] = {
      {"WM_RELOAD_CONFIG", [&](MainWindowController&) { Send(kWmReloadConfig); }, [&] { return services.reloads == 1; }, false},
      {"first check", [&](MainWindowController& c) {
         view.loginBrowser->visible = true;
         c.OnTimer(kTimerStartChecks);
       }, [&] { return services.firstChecks == 1; }, false},
      {"start online button", [&](MainWindowController& c) { c.OnCommand(IDC_BTN_START_ONLINE); },
       [&] { return services.games.size() == 1 && services.games[0].second.slot == 4; }, true},
      {"make character button", [&](MainWindowController& c) { c.OnCommand(IDC_BTN_MAKE_CHARACTER); },
       [&] { return services.offline.size() == 1 && services.offline[0].slot == 4; }, true},
      {"WM_MAKE_CHARACTER", [&](MainWindowController&) { Send(kWmMakeCharacter); }, [&] { return services.offline.size() == 1; }, true},
      {"system information button", [&](MainWindowController& c) { EXPECT_TRUE(c.OnCommand(IDC_BTN_SYSINFO)); },
       [&] { return services.otherCommands == std::vector<int>{IDC_BTN_SYSINFO}; }, false},
      {"WM_LOGIN_RESULT", [&](MainWindowController&) { Send(kWmLoginResult, reinterpret_cast<uintptr_t>(&record)); },
       [&] { return parts.loginResults == std::vector<const LoginResult*>{&record}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services.ClearCalls();
    services.handleOther = true;
    parts.loginResults.clear();
    parts.selection.row = PlayerRow::Player;
    // Slot 4 is selected so the slot that the start services receive is checked too.
    parts.selection.slot = 4;
    view = FakeView();
    MainWindowState s;
    s.startState = 6;
    auto& w = Opened(s);
    c.act(w);
    EXPECT_TRUE(c.reached());
    EXPECT_EQ(view.quitPosted, c.endsWindow);
  }
}

TEST_F(MainWindowTest, StateFromStart) {
  MainWindowStart start;
  start.startState = 12;
  start.launchCodeOutOfRange = true;
  start.firstRun = true;
  start.busySlots = 2;
  start.maintenanceMessage = "\x83\x81\x83\x93\x83\x65";  // "メンテ" in code page 932
  start.specialInfoPresent = true;
  start.specialInfoLink = "special/page";
  // Banner images of 0, 1 and 7 bytes are tried. A single byte already counts as present, and the
  // count equals the byte length.
  for (size_t bytes : {0u, 1u, 7u}) {
    SCOPED_TRACE(bytes);
    start.specialInfoImage.assign(bytes, 0x42);
    const MainWindowState s = StateFromStart(start);
    EXPECT_EQ(s.startState, 12);
    EXPECT_TRUE(s.launchCodeOutOfRange);
    EXPECT_TRUE(s.firstRun);
    EXPECT_EQ(s.busySlots, 2);
    EXPECT_EQ(s.serverMessage, u"メンテ");
    // The special information counts only with a banner of at least one byte.
    EXPECT_EQ(s.specialInfoPresent, bytes > 0);
    EXPECT_EQ(s.specialInfoText, bytes > 0 ? u"special/page" : u"");
    EXPECT_EQ(s.specialInfoCount, bytes > 0 ? static_cast<int32_t>(bytes) : -1);
  }
}

TEST_F(MainWindowTest, WindowWithoutItsPartsFailsLoudly) {
  MainWindowController c(view, music, MainWindowState{}, services);
  EXPECT_THROW(c.Open(), std::logic_error);
}

TEST_F(MainWindowTest, ServerMessageAndDestruction) {
  auto& c = Opened();
  // A null message is ignored.
  c.OnServerMessage(nullptr);
  EXPECT_TRUE(view.countdown.empty());
  Send(kWmServerMessage, 0, reinterpret_cast<intptr_t>(u"one\\r\\ntwo\\r\\\\r\\nthree\\n"));
  // Only the four characters backslash, r, backslash, n become a line feed. So "\r\\r\n" becomes
  // "\r\" followed by a line feed, and a lone "\n" stays as typed.
  EXPECT_EQ(view.countdown, std::vector<std::u16string>{u"one\ntwo\\r\\\nthree\\n"});
  c.Destroy();
  EXPECT_EQ(music.calls.back(), "close");
  EXPECT_EQ(parts.calls["save"], 1);
  // `handled` starts as true, so the check shows that an unknown message after `Destroy` sets it
  // to false.
  bool handled = true;
  c.OnMessage(0x1234, 0, 0, handled);
  EXPECT_FALSE(handled);
}

TEST(CopyDataText, StaysInsideTheRecord) {
  // The length is in bytes, and the text ends at the first terminator or at the end of the record,
  // whichever comes first. For example, 6 bytes hold three characters without a terminator, and 5
  // bytes hold two whole characters plus one ignored byte.
  const char16_t text[] = u"abc";
  EXPECT_EQ(CopyDataText(text, 8), u"abc");
  EXPECT_EQ(CopyDataText(text, 6), u"abc") << "no terminator inside the record";
  EXPECT_EQ(CopyDataText(text, 5), u"ab") << "an odd last byte is ignored";
  EXPECT_EQ(CopyDataText(text, 0), u"");
  EXPECT_EQ(CopyDataText(nullptr, 100), u"");
  const char16_t early[] = u"ab\0cd";
  EXPECT_EQ(CopyDataText(early, sizeof early), u"ab");
}

TEST(FormatNumber, FirstPlaceholderOnly) {
  // Only the first %d is replaced; a second %d is left as it stands.
  EXPECT_EQ(FormatNumber(u"a %d b %d", 404), u"a 404 b %d");
  EXPECT_EQ(FormatNumber(u"none", 1), u"none");
  EXPECT_EQ(FormatNumber(u"%d", -13), u"-13");
}

}  // namespace
}  // namespace vlm
