#pragma once
// Starting the other programs of the installation: their command lines, working folders, waits,
// and the one-time startup token they receive.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vlm {

class ProcessPort {
 public:
  struct Result {
    bool started = false;
    uint32_t error = 0;  // the system's last error code when not started
  };
  virtual ~ProcessPort() = default;
  // CreateProcessA with an 8-bit command line; normal priority, no handle inheritance.
  virtual Result Create(const std::string& commandLine, const std::optional<std::string>& workingFolder,
                        bool wait) = 0;
  // CreateProcessW (the first-run configuration tool).
  virtual Result CreateWide(const std::u16string& commandLine, const std::optional<std::u16string>& workingFolder,
                            bool wait) = 0;
  virtual void FlushStandardStreams() = 0;
};

ProcessPort& Processes();
void SetProcessPort(ProcessPort* port);  // null: the platform's own

enum class PlayerRow { Player, EasyPlay, Guest, None };

struct GameArguments {
  std::string token;
  bool online = true;
  std::string sessionId;   // online only; left out when empty
  PlayerRow row = PlayerRow::None;
  int slot = -1;           // the entry's slot for a player row
  int initialData = -1;    // appended when 0 or more
  bool apartmentThreaded = false;  // UseTSF "Enable"
};

// " -StartupToken=<token> " then "-SessionID=...", " -PlayerNumber=...", " -InitData=...",
// " -USE_APARTMENTTHREADED", each only where it applies, in this order.
std::string BuildGameArguments(const GameArguments& args);

inline constexpr uint32_t kMsgProgramMissing = 302648;

// Creates the process without waiting; on failure shows 302648 with the error code in a box of
// the main window (caption "Error!") and returns false.
bool StartProgram(const std::string& commandLine, const std::optional<std::string>& workingFolder);

// The movie table's data files, relative to "Content/" (row 0 is the base game).
extern const char* const kMovieDataFiles[7];
bool ExpansionInstalled(int movieType);
std::string MoviePlayerCommandLine(int movieType);  // with a fresh token
void RunMoviePlayer(bool wait, int movieType);

// "the current directory" as the system reports it, without a trailing separator.
std::string GameFolder();  // cwd + "/../" + "game/"

bool StartConfigTool(bool simpleMode);
ProcessPort::Result RunFirstRunConfigTool();  // waits without limit

// What starting the game needs from the rest of the launcher.
struct GameStartHooks {
  std::function<void()> prepareSelectedConfiguration;  // copy the player's configuration, re-read it
  std::function<bool()> updateConfigurationFiles;      // key configuration, environment, graphics ini; returns UseTSF
  std::function<void(GameArguments&)> describeSelection;  // row, slot, session id
};

// Starts "VLMGame.exe" (online) or "VLMOffline.exe" from the game folder; the launcher's mutexes are
// given up first. The main window ends afterwards whether or not the program started.
bool StartGame(const GameStartHooks& hooks, int initialData);
bool StartOffline(const GameStartHooks& hooks);

}  // namespace vlm
