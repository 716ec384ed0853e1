/*
 * Tests how child programs are started. It covers argument building for the game, the order of
 * steps in StartGame, the error box shown when a program cannot be created, the movie player's
 * arguments, and the command lines and folders of the configuration tools. FakeProcesses records
 * each creation request instead of running anything. The fixture moves the current directory into
 * a temporary launcher folder that has a sibling game folder, and loads a message catalogue from
 * fake resources. After each test it restores the directory and releases any held mutexes.
 */
#include <gtest/gtest.h>

#include "app/ChildProcess.h"
#include "app/InstanceControl.h"
#include "app/StartupToken.h"
#include "base/Utf.h"
#include "FakePorts.h"
#include "core/Etp.h"

namespace vlm {
namespace {

// Records each creation request and answers with next. mutexesHeld notes whether the launcher
// mutex was still held at the moment Create ran, which lets a test check that release comes before
// start. CreateWide always records false.
class FakeProcesses final : public ProcessPort {
 public:
  struct Call {
    std::string line;
    std::optional<std::string> folder;
    bool wait;
    bool mutexesHeld;
  };
  std::vector<Call> calls;
  Result next{true, 0};
  Result Create(const std::string& line, const std::optional<std::string>& folder, bool wait) override {
    calls.push_back({line, folder, wait, ProcessInstance().launcherMutex != nullptr});
    return next;
  }
  Result CreateWide(const std::u16string& line, const std::optional<std::u16string>& folder, bool wait) override {
    calls.push_back({Utf16ToUtf8(line), folder ? std::optional<std::string>(Utf16ToUtf8(*folder)) : std::nullopt,
                     wait, false});
    return next;
  }
  void FlushStandardStreams() override {}
};

class ChildProcessTest : public ::testing::Test {
 protected:
  // The x files exist only to create the launcher and game folders. Moving into launcher lets
  // relative paths such as ../game resolve inside the temporary folder. Message 302648 supplies
  // the text of the missing-program box.
  void SetUp() override {
    SetProcessPort(&processes);
    saved = Sys().files->CurrentDirectory();
    dir.Write("launcher/x", "");
    dir.Write("game/x", "");
    Sys().files->SetCurrentDirectory(dir.path() + "launcher");
    fake.resources.data[{"ETP", 266}] = BuildEtpPack({{302648, "missing"}});
    fake.resources.data[{"ETP", 270}] = BuildEtpPack({});
    fake.resources.data[{"ETP", 271}] = BuildEtpPack({});
    LoadMessageCatalogue({266, 270, 271});
  }
  // Undoes the process port, the directory and the mutexes, so the next test starts clean.
  void TearDown() override {
    SetProcessPort(nullptr);
    Sys().files->SetCurrentDirectory(saved);
    ProcessInstance().ReleaseAll();
  }
  test::FakePlatform fake;
  test::TempDir dir;
  FakeProcesses processes;
  std::string saved;
};

// The cases fix several quirks. An empty or omitted session id still leaves its space, giving two
// spaces after the token. Slot 9 of the easy-play row prints as 99. An init value of -1 is left
// out, while 12345 comes out as 123. A guest gets only the token and a trailing space.
TEST(GameArguments, OrderAndSpacing) {
  struct Case {
    GameArguments a;
    const char* expected;
  } cases[] = {
      {{"TOK", true, "", PlayerRow::Guest, -1, -1, false}, " -StartupToken=TOK "},
      {{"TOK", true, "SID", PlayerRow::Player, 0, 2, false}, " -StartupToken=TOK -SessionID=SID -PlayerNumber=0 -InitData=2"},
      {{"TOK", true, "", PlayerRow::EasyPlay, 9, 0, true},
       " -StartupToken=TOK  -PlayerNumber=99 -InitData=0 -USE_APARTMENTTHREADED"},
      {{"TOK", false, "SID", PlayerRow::Player, 8, -1, false}, " -StartupToken=TOK  -PlayerNumber=8"},
      {{"TOK", true, "", PlayerRow::None, -1, 12345, false}, " -StartupToken=TOK  -InitData=123"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildGameArguments(c.a), c.expected);
}

// Both mutexes are taken first, so that giving them up before the game is created can be observed.
// The init value 2 passed to StartGame reappears as -InitData=2.
TEST_F(ChildProcessTest, GameStartsFromTheGameFolderAfterTheMutexesAreGivenUp) {
  ProcessInstance().launcherMutex = AcquireNamedMutex(kLauncherMutexName, MutexRetry::Once);
  ProcessInstance().instanceSlot = AcquireNamedMutex(kInstanceSlotNames[0], MutexRetry::Once);
  std::vector<std::string> order;
  GameStartHooks hooks;
  hooks.prepareSelectedConfiguration = [&] { order.push_back("prepare"); };
  hooks.updateConfigurationFiles = [&] {
    order.push_back("update");
    return true;
  };
  hooks.describeSelection = [&](GameArguments& a) {
    a.row = PlayerRow::Player;
    a.slot = 3;
    a.sessionId = "S1";
  };
  EXPECT_TRUE(StartGame(hooks, 2));
  ASSERT_EQ(processes.calls.size(), 1u);
  const auto& call = processes.calls[0];
  // The game must be created with no folder of its own, after the current directory has moved to
  // game and after both mutexes are released.
  EXPECT_FALSE(call.mutexesHeld);
  EXPECT_FALSE(call.folder.has_value()) << "the game inherits the current directory";
  EXPECT_EQ(Sys().files->CurrentDirectory(), dir.path() + "game");
  const std::string prefix = "VLMGame.exe -StartupToken=";
  ASSERT_EQ(call.line.rfind(prefix, 0), 0u);
  // The token runs from the prefix up to the next space and must be valid at the fake clock's
  // time.
  const auto tokenEnd = call.line.find(' ', prefix.size());
  EXPECT_TRUE(IsValidStartupToken(call.line.substr(prefix.size(), tokenEnd - prefix.size()), fake.clock.now));
  EXPECT_EQ(call.line.substr(tokenEnd), " -SessionID=S1 -PlayerNumber=3 -InitData=2 -USE_APARTMENTTHREADED");
  EXPECT_EQ(order, (std::vector<std::string>{"prepare", "update"}));
}

// When Create fails with code 2, exactly one box appears: catalogue message 302648, followed by
// the code.
TEST_F(ChildProcessTest, MissingProgramShowsTheErrorCode) {
  processes.next = {false, 2};
  GameStartHooks hooks;
  EXPECT_FALSE(StartOffline(hooks));
  ASSERT_EQ(fake.boxes.shown.size(), 1u);
  EXPECT_EQ(fake.boxes.shown[0].text, u"missing\n\nErrorCode = 2\n");
  EXPECT_EQ(fake.boxes.shown[0].caption, u"Error!");
  EXPECT_EQ(processes.calls[0].line.rfind("VLMOffline.exe -StartupToken=", 0), 0u);
}

TEST_F(ChildProcessTest, MovieTypeOnlyWhenTheExpansionIsInstalled) {
  // With the expansion file present, only the call whose first argument is true gets
  // -MovieType=4000, and that call waits for the player.
  dir.Write("game/Content/Ex4000/Bin/ex4_cpw04.win32.bin", "x");
  RunMoviePlayer(true, 3);
  RunMoviePlayer(false, 4);
  RunMoviePlayer(false, 0);
  RunMoviePlayer(false, 7);
  ASSERT_EQ(processes.calls.size(), 4u);
  EXPECT_TRUE(processes.calls[0].wait);
  EXPECT_NE(processes.calls[0].line.find(" -MovieType=4000"), std::string::npos);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(processes.calls[i].line.find("-MovieType"), std::string::npos) << i;
  EXPECT_EQ(processes.calls[0].line.rfind("vlmTitle.exe -StartupToken=", 0), 0u);
}

// Both tool paths are relative to the launcher folder. The first tool gets the game folder as its
// working folder; the second is waited for.
TEST_F(ChildProcessTest, ConfigurationTools) {
  StartConfigTool(true);
  RunFirstRunConfigTool();
  ASSERT_EQ(processes.calls.size(), 2u);
  EXPECT_EQ(processes.calls[0].line, "../game/VLMConfig.exe -SimpleMode");
  EXPECT_EQ(processes.calls[0].folder, dir.path() + "launcher/../game/");
  EXPECT_EQ(processes.calls[1].line, "../boot/VLMConfigMini.exe -FirstMode");
  EXPECT_TRUE(processes.calls[1].wait);
}

}  // namespace
}  // namespace vlm
