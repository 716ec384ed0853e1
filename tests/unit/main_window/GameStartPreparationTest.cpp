// The game start as the launcher prepares it for a selection: whose configuration the game gets,
// the key configuration and graphics files brought up to date, and the arguments that follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/ChildProcess.h"
#include "app/InstanceControl.h"
#include "config/EnvironmentOption.h"
#include "config/KeyConfig.h"
#include "core/Paths.h"
#include "ui/main_window/MainWindowServices.h"
#include "unit/config/ConfigFixture.h"

namespace vlm {
namespace {

// Records each narrow command line handed to the process port and always reports success, so a
// test can read back what the launcher would start without starting it. Wide command lines are
// accepted but not recorded, so `lines` holds only what `Create` received.
class RecordingProcesses final : public ProcessPort {
 public:
  std::vector<std::string> lines;
  Result Create(const std::string& line, const std::optional<std::string>&, bool) override {
    lines.push_back(line);
    return {true, 0};
  }
  Result CreateWide(const std::u16string&, const std::optional<std::u16string>&, bool) override { return {true, 0}; }
  void FlushStandardStreams() override {}
};

class GameStartPreparationTest : public test::ConfigFixture {
 protected:
  // Sends process starts to the recorder and saves the current directory, because each case later
  // switches into the launcher folder. Writing "launcher/x" and "game/x" creates both folders. The
  // profile list and the two default calls give every case the same environment and key
  // configuration to start from.
  void SetUp() override {
    ConfigFixture::SetUp();
    SetProcessPort(&processes);
    savedCwd = Sys().files->CurrentDirectory();
    dir.Write("launcher/x", "");
    dir.Write("game/x", "");
    config.profileList = {11, 0, 1, 2, 3, 10, 9};
    config.SetEnvironmentDefaults();
    config.SetKeyConfigDefaults();
  }
  // Undoes `SetUp` in reverse order. The recorder is detached before the fixture's own teardown,
  // the saved directory is restored, and everything `ProcessInstance()` holds is released.
  void TearDown() override {
    SetProcessPort(nullptr);
    Sys().files->SetCurrentDirectory(savedCwd);
    ProcessInstance().ReleaseAll();
    ConfigFixture::TearDown();
  }
  // The arguments after the startup token of the one program started.
  std::string ArgumentsAfterToken() const {
    // When the number of started programs is not exactly one, this returns a marker such as "<0
    // programs>" instead of arguments, so a wrong count shows in the comparison.
    if (processes.lines.size() != 1) return "<" + std::to_string(processes.lines.size()) + " programs>";
    const std::string& line = processes.lines[0];
    const size_t token = line.find("-StartupToken=");
    if (token == std::string::npos) return "<no token>";
    const size_t end = line.find(' ', token);
    // Keeps the program name (text up to the first space) and everything from the space after the
    // token onwards, cutting out only the token. For example, "VLMGame.exe -StartupToken=ab
    // -SessionID=SID" gives "VLMGame.exe -SessionID=SID", and a token with nothing after it gives
    // only "VLMGame.exe". Doubled spaces elsewhere in the line stay as they are.
    return line.substr(0, line.find(' ')) + (end == std::string::npos ? "" : line.substr(end));
  }

  RecordingProcesses processes;
  std::string savedCwd;
};

TEST_F(GameStartPreparationTest, SelectionDecidesTheConfigurationAndTheArguments) {
  struct Case {
    const char* what;
    GameSelection selection;
    std::map<int, const char*> useTSF;  // profile folders with an environment file, their UseTSF
    bool keyFilesBefore;                // the launcher-wide key configuration files exist
    bool online;
    const char* arguments;
  };
  // In the second case, slot 3 has no environment file of its own, so the file of folder 10 is
  // expected to be used. The case list also covers the guest row, easy play, key files that are
  // absent beforehand, and offline start.
  const Case cases[] = {
      {"selected player with its own files", {PlayerRow::Player, 2, "SID"}, {{2, "Enable"}, {10, "Disable"}}, true, true,
       "VLMGame.exe -SessionID=SID -PlayerNumber=2 -USE_APARTMENTTHREADED"},
      {"player without files gets the guest's", {PlayerRow::Player, 3, "SID"}, {{10, "Enable"}, {2, "Disable"}}, true, true,
       "VLMGame.exe -SessionID=SID -PlayerNumber=3 -USE_APARTMENTTHREADED"},
      {"guest row, TSF off", {PlayerRow::Guest, -1, ""}, {{10, "Disable"}, {2, "Enable"}}, true, true, "VLMGame.exe "},
      {"easy play", {PlayerRow::EasyPlay, -1, "E"}, {{9, "Enable"}, {10, "Disable"}}, true, true,
       "VLMGame.exe -SessionID=E -PlayerNumber=99 -USE_APARTMENTTHREADED"},
      {"missing key files are written", {PlayerRow::Player, 2, ""}, {{2, "Disable"}}, false, true,
       "VLMGame.exe  -PlayerNumber=2"},
      {"offline mode leaves the session out", {PlayerRow::Player, 2, "SID"}, {{2, "Enable"}}, true, false,
       "VLMOffline.exe  -PlayerNumber=2 -USE_APARTMENTTHREADED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from an empty Documents tree, so files left by the previous case cannot
    // decide this one. The two launcher-wide folders are then recreated so the key configuration
    // can be saved into them.
    std::filesystem::remove_all(dir.path() + "Documents");
    EnsureFolder(PlayerFolder(kLauncherWideFolder) + "save/Conf/");
    EnsureFolder(PlayerFolder(kLauncherWideFolder) + "save/OfflineConf/");
    for (const auto& [folder, tsf] : c.useTSF) WriteEnv(folder, EnvXml({{"VersionNum", "7.0.0"}, {"UseTSF", tsf}}));
    // `SaveKeyConfig` runs with the position at -1. The position is set to 1 before the start, and
    // the last check requires that the start leaves it at 1.
    config.currentPosition = -1;
    if (c.keyFilesBefore) {
      ASSERT_TRUE(config.SaveKeyConfig());
    }
    ASSERT_EQ(config.HasKeyConfigFile(false), c.keyFilesBefore);
    config.currentPosition = 1;
    processes.lines.clear();
    // The start runs with the launcher folder as the current directory.
    Sys().files->SetCurrentDirectory(dir.path() + "launcher");

    if (c.online)
      StartGame(GameStartFor(config, c.selection), -1);
    else
      StartOffline(GameStartFor(config, c.selection));

    EXPECT_EQ(ArgumentsAfterToken(), c.arguments);
    // The launcher-wide environment file is now the one of the profile the game got.
    const int source = c.useTSF.count(c.selection.ConfigFolder()) ? c.selection.ConfigFolder() : 10;
    // The source is the selected profile's folder only when that folder got an environment file in
    // this case; otherwise it is folder 10. For example, player 3 with files only in folders 2 and
    // 10 expects folder 10's file.
    EXPECT_EQ(ReadEnv(kLauncherWideFolder), ReadEnv(source));
    // Both key configuration variants must exist after the start, even in the case where none
    // existed before it.
    EXPECT_TRUE(config.HasKeyConfigFile(false) && config.HasKeyConfigFile(true));
    EXPECT_TRUE(Sys().files->Exists(WorkFolder() + "config.ini"));
    EXPECT_EQ(config.currentPosition, 1) << "the current profile is kept";
  }
}

}  // namespace
}  // namespace vlm
