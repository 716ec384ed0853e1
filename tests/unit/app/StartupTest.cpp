/*
 * Drives RunStartup through FakeShell, which stands in for the platform initialisation steps. It
 * records string-table messages and whether the launcher mutex and an instance slot are both held
 * when the main phase runs. The fake platform's mutexes, windows, registry, environment and boxes
 * let each test set up a busy launcher, busy slots, an old browser or silent mode. Each test then
 * checks the end code, the boxes shown and the wait counts on each named mutex. SetUp inserts the
 * first registry key so the browser check passes by default.
 */
#include <gtest/gtest.h>

#include "app/InstanceControl.h"
#include "core/MessageBoxes.h"
#include "app/StartupToken.h"
#include "app/Startup.h"
#include "base/Utf.h"
#include "FakePorts.h"
#include "core/Etp.h"

namespace vlm {
namespace {

// The presence of this key alone meets the browser prerequisite; otherwise the second key's
// Version value is examined.
const char kEdgeKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe";
const char kIeKey[] = "Software\\Microsoft\\Internet Explorer";

class FakeShell final : public StartupShell {
 public:
  bool sockets = true, ole = true, windowClass = true;
  std::vector<int> stringTable;
  int mainPhaseRuns = 0;
  bool heldDuringMainPhase = false;
  void InitCommonControls() override {}
  bool StartSockets() override { return sockets; }
  bool InitOle() override { return ole; }
  void EnableControlContainmentAndLocale() override {}
  bool RegisterMainWindowClass() override { return windowClass; }
  void ShowStringTableMessage(int id) override { stringTable.push_back(id); }
  // Records whether both locks are owned at this point, which shows they are taken before the main
  // phase and held through it.
  StartupEnd RunMainPhase(StartupState&) override {
    ++mainPhaseRuns;
    heldDuringMainPhase = ProcessInstance().launcherMutex && ProcessInstance().instanceSlot;
    return StartupEnd::DialogEnded;
  }
};

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSilentModeCache();
    // A small catalogue with the texts start-up shows.
    fake.resources.data[{"ETP", 266}] = BuildEtpPack({{300673, "caption"}, {302684, "four at most"},
                                                      {302686, "already running"}, {302689, "old browser"}});
    fake.resources.data[{"ETP", 270}] = BuildEtpPack({});
    fake.resources.data[{"ETP", 271}] = BuildEtpPack({{331953, "save"}});
    fake.registry.keys.insert(test::FakeRegistry::Path(RegistryHive::LocalMachine, kEdgeKey));
  }
  void TearDown() override { ResetSilentModeCache(); }

  // The token is made at the fake clock's current time so the token check passes.
  std::vector<std::u16string> Args(std::vector<std::u16string> extra = {}) {
    std::vector<std::u16string> a = {u"VLMLauncher.exe",
                                     u"-StartupToken=" + AsciiToU16(MakeStartupToken(fake.clock.now, 9))};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> t;
    for (const auto& b : fake.boxes.shown) t.push_back(b.text);
    return t;
  }
  StartupEnd Run(std::vector<std::u16string> args) {
    StartupState state;
    return RunStartup(shell, args, state);
  }

  test::FakePlatform fake;
  FakeShell shell;
};

TEST_F(StartupTest, GoodStartHoldsLauncherMutexAndASlotUntilTheWindowEnds) {
  StartupState state;
  // LaunchCode=64 is flagged out of range but does not stop the start. Afterwards every owner
  // count returns to 0.
  EXPECT_EQ(RunStartup(shell, Args({u"-LaunchCode=64"}), state), StartupEnd::DialogEnded);
  EXPECT_TRUE(shell.heldDuringMainPhase);
  EXPECT_TRUE(state.launchCodeOutOfRange);
  EXPECT_TRUE(BoxTexts().empty());
  // Everything is given back at the end.
  EXPECT_EQ(fake.mutexes.owners[kLauncherMutexName], 0);
  EXPECT_EQ(fake.mutexes.owners[kInstanceSlotNames[0]], 0);
  EXPECT_EQ(fake.mutexes.owners[kStartLockName], 0);
}

TEST_F(StartupTest, EarlyFailures) {
  // A sockets failure shows string-table message 103 and an OLE failure shows 100. A missing
  // catalogue 270 ends the start with no box shown.
  FakeShell s1;
  s1.sockets = false;
  StartupState st;
  EXPECT_EQ(RunStartup(s1, Args(), st), StartupEnd::SocketsFailed);
  EXPECT_EQ(s1.stringTable, std::vector<int>{103});
  FakeShell s2;
  s2.ole = false;
  EXPECT_EQ(RunStartup(s2, Args(), st), StartupEnd::OleFailed);
  EXPECT_EQ(s2.stringTable, std::vector<int>{100});
  fake.resources.data.erase({"ETP", 270});
  EXPECT_EQ(Run(Args()), StartupEnd::CatalogueFailed);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, AnotherLauncherIsWarnedAndRaisedUnlessComingBackFromAGame) {
  // With the launcher mutex busy, the launcher waits on it 6 times, shows the already-running box
  // with the catalogue caption, raises the existing window and releases the start lock. End states
  // 5, 6 and 8 suppress both the box and the raise, while 9 does not.
  fake.mutexes.busy.insert(kLauncherMutexName);
  fake.windows.classes.insert(kMainWindowClass);
  EXPECT_EQ(Run(Args()), StartupEnd::AnotherLauncher);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"already running"});
  EXPECT_EQ(fake.boxes.shown[0].caption, u"caption");
  EXPECT_EQ(fake.windows.raised.size(), 1u);
  EXPECT_EQ(fake.mutexes.waits[kLauncherMutexName], 6);
  EXPECT_EQ(fake.mutexes.owners[kStartLockName], 0) << "the start lock is let go";

  for (int state : {5, 6, 8}) {
    fake.boxes.shown.clear();
    fake.windows.raised.clear();
    EXPECT_EQ(Run(Args({u"-EndStateLabel=" + AsciiToU16(std::to_string(state))})), StartupEnd::AnotherLauncher);
    EXPECT_TRUE(BoxTexts().empty()) << state;
    EXPECT_TRUE(fake.windows.raised.empty()) << state;
  }
  fake.boxes.shown.clear();
  EXPECT_EQ(Run(Args({u"-EndStateLabel=9"})), StartupEnd::AnotherLauncher);
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(StartupTest, SlotsAreTakenInOrderAndFourBusyEndsTheLauncher) {
  fake.mutexes.busy.insert(kInstanceSlotNames[0]);
  fake.mutexes.busy.insert(kInstanceSlotNames[2]);
  EXPECT_EQ(Run(Args()), StartupEnd::DialogEnded);
  // Slot 0 is busy, so it takes one counting wait plus six tries. Slot 1 is free and is taken on
  // its first try, so slot 2 is never tried.
  EXPECT_EQ(fake.mutexes.waits[kInstanceSlotNames[0]], 1 + 6) << "counted once, then six tries";
  EXPECT_EQ(fake.mutexes.waits[kInstanceSlotNames[1]], 1 + 1);

  for (auto* name : kInstanceSlotNames) fake.mutexes.busy.insert(name);
  fake.mutexes.waits.clear();
  EXPECT_EQ(Run(Args()), StartupEnd::NoInstanceSlot);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"four at most"});
  // With all four slots busy, each one gets 1 + 6 = 7 waits before NoInstanceSlot.
  for (auto* name : kInstanceSlotNames) EXPECT_EQ(fake.mutexes.waits[name], 7);
  EXPECT_EQ(fake.mutexes.owners[kLauncherMutexName], 0) << "the launcher mutex is given back";
  EXPECT_EQ(CountBusySlots(), 4);
}

TEST_F(StartupTest, AbandonedMutexOfACrashedLauncherCountsAsAcquired) {
  fake.mutexes.abandoned.insert(kLauncherMutexName);
  EXPECT_EQ(Run(Args()), StartupEnd::DialogEnded);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, BrowserPrerequisite) {
  const std::string ie = test::FakeRegistry::Path(RegistryHive::LocalMachine, kIeKey);
  // Without the first key, in these cases only 8.0.7601 and 9.11.9600 pass; a bare 11, 7.0.1 and
  // x.1 all fail, as does a missing key or value.
  struct Case {
    bool edge;
    bool ieKey;
    const char* version;  // null: no value
    bool passes;
  } cases[] = {
      {true, false, nullptr, true},      {false, false, nullptr, false}, {false, true, nullptr, false},
      {false, true, "11", false},        {false, true, "7.0.1", false},  {false, true, "8.0.7601", true},
      {false, true, "9.11.9600", true},  {false, true, "x.1", false},
  };
  for (const auto& c : cases) {
    fake.registry.keys.clear();
    fake.registry.values.clear();
    if (c.edge) fake.registry.keys.insert(test::FakeRegistry::Path(RegistryHive::LocalMachine, kEdgeKey));
    if (c.ieKey) fake.registry.keys.insert(ie);
    if (c.version) fake.registry.values[ie + "|Version"] = c.version;
    EXPECT_EQ(BrowserPrerequisiteMet(), c.passes) << (c.version ? c.version : "none");
    fake.boxes.shown.clear();
    // A failed prerequisite ends with BrowserTooOld and one box; a pass reaches the dialog with
    // none.
    EXPECT_EQ(Run(Args()), c.passes ? StartupEnd::DialogEnded : StartupEnd::BrowserTooOld);
    EXPECT_EQ(BoxTexts().empty(), c.passes);
  }
}

TEST_F(StartupTest, NoValidTokenEndsSilentlyAfterTheChecks) {
  EXPECT_EQ(Run({u"VLMLauncher.exe"}), StartupEnd::NoValidToken);
  // Without a token the main phase is never entered.
  EXPECT_EQ(shell.mainPhaseRuns, 0);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(StartupTest, SilentModeSuppressesEveryBox) {
  // In these cases, 1 and 7 turn silent mode on through either variable, while 0, empty and
  // non-numeric values leave it off. A 16-character value does not fit the read buffer and leaves
  // silent mode off, while 15 characters still turn it on.
  struct Case {
    const char16_t* var;
    const char16_t* value;
    bool silent;
  } cases[] = {
      {u"QWMPB7XNLHVS", u"1", true},  {u"TJDF3WRUYENO", u"7", true},  {u"QWMPB7XNLHVS", u"0", false},
      {u"QWMPB7XNLHVS", u"", false},  {u"TJDF3WRUYENO", u"abc", false},
      {u"QWMPB7XNLHVS", u"0000000000000001", false},  // 16 characters do not fit the buffer
      {u"QWMPB7XNLHVS", u"000000000000001", true},
  };
  // The launcher mutex stays busy so each run would show the already-running box unless silent
  // mode is on.
  fake.mutexes.busy.insert(kLauncherMutexName);
  for (const auto& c : cases) {
    ResetSilentModeCache();
    fake.environment.vars = {{c.var, c.value}};
    fake.boxes.shown.clear();
    EXPECT_EQ(IsSilentMode(), c.silent) << std::string(c.var, c.var + 12);
    Run(Args());
    EXPECT_EQ(BoxTexts().empty(), c.silent);
  }
}

TEST_F(StartupTest, SilentModeCachesTheFirstVariableOnly) {
  // The first variable's value is cached after one read, so changing it later has no effect. The
  // second variable is read on every call and can still turn silent mode on.
  fake.environment.vars = {{u"QWMPB7XNLHVS", u"0"}};
  EXPECT_FALSE(IsSilentMode());
  fake.environment.vars[u"QWMPB7XNLHVS"] = u"1";
  EXPECT_FALSE(IsSilentMode()) << "the first variable is read once";
  fake.environment.vars[u"TJDF3WRUYENO"] = u"1";
  EXPECT_TRUE(IsSilentMode()) << "the second one every time";
  EXPECT_EQ(fake.environment.reads[u"QWMPB7XNLHVS"], 1);
}

TEST_F(StartupTest, BoxRequestedWhileABoxIsOpenIsDropped) {
  ASSERT_TRUE(LoadMessageCatalogue({266, 270, 271}));
  // Boxes requested while a box is open are dropped, so only the outer text is recorded. After it
  // closes, ShowInfo shows normally with the information icon, and ShowNotice with false shows no
  // icon.
  fake.boxes.whileOpen = [] {
    EXPECT_TRUE(IsMessageBoxOpen());
    ShowWarning(302684);
    ShowInfo(302684);
  };
  ShowWarning(302686);
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"already running"});
  EXPECT_FALSE(IsMessageBoxOpen());
  ShowInfo(302684);
  ASSERT_EQ(fake.boxes.shown.size(), 2u);
  EXPECT_EQ(fake.boxes.shown[1].icon, BoxIcon::Information);
  ShowNotice(u"plain", false);
  EXPECT_EQ(fake.boxes.shown[2].icon, BoxIcon::None);
}

}  // namespace
}  // namespace vlm
