#pragma once
// Start-up after the command-line check: the system information holder, the splash, the id hash,
// the maintenance check, GDI+, the game configuration and player list, the first-run tool, the
// opening movie and finally the main window. The decisions are here; the Windows pieces and the
// subsystems come in through the interfaces below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"

namespace vlm {

// What the main window is handed when it opens.
struct MainWindowStart {
  bool launchCodeOutOfRange = false;
  int startState = -1;
  std::string maintenanceMessage;  // ANSI; set when the service reported maintenance
  bool specialInfoPresent = false;
  std::string specialInfoLink;
  std::vector<uint8_t> specialInfoImage;
  bool firstRun = false;
  int busySlots = 0;
};

class MainPhaseHost {
 public:
  virtual ~MainPhaseHost() = default;
  virtual void CreateSystemInfoHolderAndComSecurity() = 0;
  virtual void ShowSplash() = 0;
  virtual void DestroySplash() = 0;
  virtual bool StartGdiplus() = 0;
  virtual void MakeProcessDpiUnaware() = 0;  // SetProcessDpiAwareness(0); the manifest wins
  virtual void ShowFirstRunToolFailure() = 0;  // a direct box, not one of the launcher's
  virtual StartupEnd RunMainWindow(const MainWindowStart& start) = 0;
  virtual void DeleteSystemInfoHolder() = 0;
};

class ServicePort {
 public:
  virtual ~ServicePort() = default;
  // Starts the maintenance check and the special-information fetch side by side, so they run
  // while start-up does its local work. Without it (the default does nothing) the two calls
  // below make their requests themselves.
  virtual void StartRequests(const std::string& idHash) {}
  // The maintenance check; false when it could not be completed.
  virtual bool CheckServerState(const std::string& idHash, std::string& message, int32_t& status) = 0;
  // The special information with its banner; false when it failed.
  virtual bool FetchSpecialInformation(std::string& link, std::vector<uint8_t>& image) = 0;
  // The special information is not wanted (maintenance, or no answer): a started fetch is let go.
  virtual void DiscardSpecialInformation() {}
};

class ConfigurationPort {
 public:
  virtual ~ConfigurationPort() = default;
  // The whole loading sequence (folders, player list, input lists, presets, profiles with
  // migration, pad configurations); returns the change flags.
  virtual uint32_t LoadAll() = 0;
  virtual bool HasLauncherWideEnvironmentOption() = 0;
  virtual bool OpeningMovieEnabled() = 0;
  virtual void ReloadLauncherWideEnvironmentOption() = 0;
  virtual void WriteGraphicsIni() = 0;
  virtual int OpeningMovieType() = 0;  // "2nd_OPMovie".."7th_OPMovie" -> 1..6, else 0
};

inline constexpr uint32_t kMsgServiceUnreachable = 302643;
inline constexpr uint32_t kMsgResolutionsRemoved = 316928;
inline constexpr uint32_t kChangeFlagResolutions = 0x40;

StartupEnd RunMainPhase(StartupState& state, MainPhaseHost& host, ServicePort& service,
                        ConfigurationPort& config);

// "2nd_OPMovie" .. "7th_OPMovie" -> 1..6; any other word -> 0.
int MovieTypeOfWord(const std::string& word);

}  // namespace vlm
