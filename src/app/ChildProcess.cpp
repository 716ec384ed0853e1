/*
 * Builds and starts the installation's other programs through a replaceable ProcessPort: the game
 * online or offline, the movie player, the configuration tool and the first-run tool. Starting the
 * game runs the caller's hooks in a fixed order: it prepares the selected configuration, moves
 * into the game folder, gathers the arguments and updates the configuration files, then gives up
 * the launcher's mutexes and creates the process. Standard streams are flushed before each
 * creation.
 */
#include "app/ChildProcess.h"

#include <cstdio>

#include "app/InstanceControl.h"
#include "app/StartupToken.h"
#include "base/Utf.h"
#include "platform/Platform.h"
#include "core/Etp.h"

namespace vlm {

namespace {
ProcessPort* processPort = nullptr;
}
ProcessPort* DefaultProcessPort();  // Process_win.cpp / Process_host.cpp

// With no port set, or after SetProcessPort(nullptr), the platform's default port is used.
ProcessPort& Processes() { return processPort ? *processPort : *DefaultProcessPort(); }
void SetProcessPort(ProcessPort* port) { processPort = port; }

std::string BuildGameArguments(const GameArguments& a) {
  // The token part ends in a blank, so "-SessionID=" follows it directly; e.g. token "T", session
  // "S", player slot 2, initial data 5 gives " -StartupToken=T -SessionID=S -PlayerNumber=2
  // -InitData=5".
  std::string s = " -StartupToken=" + a.token + " ";
  if (a.online && !a.sessionId.empty()) s += "-SessionID=" + a.sessionId;
  if (a.row == PlayerRow::Player) s += " -PlayerNumber=" + std::to_string(a.slot);
  else if (a.row == PlayerRow::EasyPlay) s += " -PlayerNumber=99";
  if (a.initialData >= 0) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%d", a.initialData);  // at most three characters
    s += " -InitData=";
    s += buf;
  }
  if (a.apartmentThreaded) s += " -USE_APARTMENTTHREADED";
  return s;
}

bool StartProgram(const std::string& commandLine, const std::optional<std::string>& workingFolder) {
  Processes().FlushStandardStreams();
  const auto r = Processes().Create(commandLine, workingFolder, false);
  if (r.started) return true;
  char code[48];
  // The error code goes after message 302648, separated by a blank line.
  std::snprintf(code, sizeof code, "\n\nErrorCode = %d\n", static_cast<int>(r.error));
  Sys().messageBox->Show(MessageText(kMsgProgramMissing) + AsciiToU16(code), u"Error!", BoxIcon::None, true);
  return false;
}

const char* const kMovieDataFiles[7] = {
    "Bin/cpw01.win32.bin",
    "Ex2000/Bin/ex2_y22s03x0.win32.bin",
    "Ex3000/Bin/ex3_cpw03.win32.bin",
    "Ex4000/Bin/ex4_cpw04.win32.bin",
    "Ex5000/Bin/ex5_cpw05.win32.bin",
    "Ex6000/Bin/ex6_cpw06.win32.bin",
    "Ex7000/Bin/ex7_cpw07.win32.bin",
};

bool ExpansionInstalled(int movieType) {
  // Only 1 to 6 are expansions; 0 (the base game) and any other value report not installed, which
  // also keeps the index inside kMovieDataFiles.
  if (movieType < 1 || movieType > 6) return false;
  return Sys().files->Exists(std::string("../") + "game/" + "Content/" + kMovieDataFiles[movieType]);
}

std::string MoviePlayerCommandLine(int movieType) {
  std::string line = std::string("vlmTitle.exe") + " " + "-StartupToken=" + MakeStartupToken();
  // When installed, movieType 2 gives -MovieType=3000, whose data file lies under Ex3000.
  if (ExpansionInstalled(movieType)) line += " -MovieType=" + std::to_string((movieType + 1) * 1000);
  return line;
}

void RunMoviePlayer(bool wait, int movieType) {
  Processes().FlushStandardStreams();
  Processes().Create(MoviePlayerCommandLine(movieType), std::nullopt, wait);  // a failure is not reported
}

std::string GameFolder() { return Sys().files->CurrentDirectory() + "/../" + "game/"; }

bool StartConfigTool(bool simpleMode) {
  std::string line = std::string("../") + "game/" + "VLMConfig.exe";
  if (simpleMode) line += std::string(" ") + "-SimpleMode";
  return StartProgram(line, GameFolder());
}

ProcessPort::Result RunFirstRunConfigTool() {
  const std::u16string line = u"../boot/VLMConfigMini.exe -FirstMode";
  Processes().FlushStandardStreams();
  // The working folder is the game folder converted to UTF-16 through the code page port; the call
  // waits for the tool to end.
  return Processes().CreateWide(line, Sys().codePage->ToWide(Sys().files->CurrentDirectory() + "/../game/"), true);
}

namespace {
bool StartGameProgram(const GameStartHooks& hooks, bool online, int initialData) {
  if (hooks.prepareSelectedConfiguration) hooks.prepareSelectedConfiguration();
  const std::string game = GameFolder();
  // The game folder becomes the current directory before the process is created without a working
  // folder of its own.
  Sys().files->SetCurrentDirectory(game);
  GameArguments a;
  a.token = MakeStartupToken();
  a.online = online;
  a.initialData = online ? initialData : -1;
  if (hooks.describeSelection) hooks.describeSelection(a);
  // describeSelection may set a session id, but an offline start never passes one.
  if (!online) a.sessionId.clear();
  // Without that hook, the apartment-threaded switch stays off.
  a.apartmentThreaded = hooks.updateConfigurationFiles ? hooks.updateConfigurationFiles() : false;
  const std::string line = std::string(online ? "VLMGame.exe" : "VLMOffline.exe") + BuildGameArguments(a);
  // Give up the launcher's mutexes first, so another launcher can open while the game runs.
  ProcessInstance().ReleaseAll();
  return StartProgram(line, std::nullopt);
}
}  // namespace

bool StartGame(const GameStartHooks& hooks, int initialData) { return StartGameProgram(hooks, true, initialData); }
bool StartOffline(const GameStartHooks& hooks) { return StartGameProgram(hooks, false, -1); }

}  // namespace vlm
