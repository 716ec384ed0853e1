#pragma once
// What the main window needs from the rest of the launcher, in one place. The program's entry
// implements it once (MainWindowEntry_win.cpp); every member is pure, so none can be left out.
// The window's own parts (player list panel, game start sequence, side buttons) are not services:
// MainWindowFlows builds them over the same window and attaches them as MainWindowParts.
#include <cstdint>

#include "app/ChildProcess.h"
#include "playerdata/PlayerList.h"
#include "web/LoginResult.h"

namespace vlm {

class GameConfig;

// What a game or offline start takes from the window: the player list selection and the session
// id of the last login result.
struct GameSelection {
  PlayerRow row = PlayerRow::None;
  int slot = -1;          // the entry's slot for a player row
  std::string sessionId;  // encoded; empty: no session argument
  // The profile folder whose configuration the game gets: the slot, 9 for easy play, else 10.
  int ConfigFolder() const { return row == PlayerRow::Player ? slot : row == PlayerRow::EasyPlay ? 9 : 10; }
};

// Fills the game's arguments from a selection (row, slot, session id).
void DescribeSelection(const GameSelection& selection, GameArguments& args);

class MainWindowServices {
 public:
  virtual ~MainWindowServices() = default;
  // The run's player list and configuration.
  virtual PlayerListManager& Players() = 0;
  virtual GameConfig& Config() = 0;
  // The BGMLevel window setting of the current profile (0..9).
  virtual int BgmLevel() = 0;
  // The first check after the login page shows: the launcher-wide environment option again and
  // the screen size check.
  virtual void FirstCheck() = 0;
  // WM_RELOAD_CONFIG: another program of the installation changed the launcher-wide files.
  virtual void ReloadConfig() = 0;
  // Starts the game (initial data -1: none) or the offline mode for the selection; the window
  // ends afterwards whether or not the program started.
  virtual void StartGame(int initialData, const GameSelection& selection) = 0;
  virtual void StartOffline(const GameSelection& selection) = 0;
  // A button none of the window's parts knows (the system information); true when handled.
  virtual bool OtherCommand(int id) = 0;
};

// The window's own parts as the controller calls them (MainWindowFlows).
class MainWindowParts {
 public:
  virtual ~MainWindowParts() = default;
  virtual void RefreshPlayerList() = 0;
  virtual void OnPlayerSelected() = 0;
  virtual int RegisteredPlayers() = 0;
  virtual bool LastSelectValid() = 0;
  virtual void SavePlayerList() = 0;
  virtual void ShowTitleInformation() = 0;
  virtual void NewsButton() = 0;
  virtual void SpecialInfoButton() = 0;
  // The panel's and the side column's buttons; false for any other.
  virtual bool OnCommand(int id) = 0;
  // WM_LOGIN_RESULT; the record is valid during the call only (null: nothing).
  virtual void OnLoginResult(const LoginResult* result) = 0;
  virtual GameSelection Selection() = 0;
};

// What starting the game or the offline mode for a selection does with the run's configuration:
// the selected profile's files become the launcher-wide ones (the guest's when they cannot be
// copied), the key configuration and the graphics ini are brought up to date, and UseTSF decides
// the apartment-threaded argument.
GameStartHooks GameStartFor(GameConfig& config, const GameSelection& selection);

}  // namespace vlm
