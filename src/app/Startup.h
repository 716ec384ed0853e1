#pragma once
// The start-up routine of the launcher process: everything from preparing the process to running
// the main window, in a fixed order with an exit at every failed check. The Windows-only pieces
// are reached through StartupShell so the order and the decisions are testable on the host.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Platform.h"

namespace vlm {

// Where start-up ended; the process exit code, so a test or a support engineer can tell which
// check stopped a launcher that showed nothing.
enum class StartupEnd : int {
  DialogEnded = 0,
  SocketsFailed = 2,
  OleFailed = 3,
  WindowClassFailed = 5,
  CatalogueFailed = 7,
  StartLockBusy = 9,
  AnotherLauncher = 10,
  NoInstanceSlot = 11,
  BrowserTooOld = 12,
  NoValidToken = 13,
  GdiplusFailed = 18,
  DocumentsFolderUnusable = 19,  // no path of the documents folder fits the ANSI code page
};

class StartupShell {
 public:
  virtual ~StartupShell() = default;
  virtual void InitCommonControls() = 0;                    // step 1
  virtual bool StartSockets() = 0;                          // step 2
  virtual bool InitOle() = 0;                               // step 3
  virtual void EnableControlContainmentAndLocale() = 0;     // step 4
  virtual bool RegisterMainWindowClass() = 0;               // step 5
  virtual void ShowStringTableMessage(int id) = 0;          // the two messages without catalogue
  // Steps after the command-line check up to the end of the main window (later parts of the
  // program); returns how start-up ended.
  virtual StartupEnd RunMainPhase(struct StartupState& state) = 0;
};

struct StartupState {
  CommandLineValues values;
  bool launchCodeOutOfRange = false;
  int busySlots = 0;
};

inline constexpr uint32_t kMsgAlreadyRunning = 302686;
inline constexpr uint32_t kMsgTooManyInstances = 302684;
inline constexpr uint32_t kMsgBrowserTooOld = 302689;

// Runs the start-up routine; the held mutexes are given up before it returns.
StartupEnd RunStartup(StartupShell& shell, const std::vector<std::u16string>& args, StartupState& state);

// The browser prerequisite: Edge's App Paths key, or Internet Explorer 8 or later.
bool BrowserPrerequisiteMet();
int InternetExplorerMajorVersion(const std::string& version);

}  // namespace vlm
