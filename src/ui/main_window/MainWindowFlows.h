#pragma once
// The player list panel, the game start sequence and the side buttons of one main window,
// connected to its controller's hooks.
#include "ui/main_window/GameStart.h"
#include "ui/main_window/PlayerPanel.h"
#include "ui/main_window/SideButtons.h"

namespace vlm {

class MainWindowFlows {
 public:
  // Takes over the controller's panel, login-result, selection and button hooks; a command hook
  // given before still gets the buttons these parts do not handle. Call before Open().
  MainWindowFlows(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                  PlayerListManager& players, GameConfig* config, GameStartServices services = {});
  MainWindowFlows(const MainWindowFlows&) = delete;
  MainWindowFlows& operator=(const MainWindowFlows&) = delete;

  PlayerPanel& Players() { return players_; }
  GameStart& Start() { return start_; }
  SideButtons& Buttons() { return buttons_; }
  GameSelection Selection();

 private:
  PlayerPanel players_;
  GameStart start_;
  SideButtons buttons_;
};

}  // namespace vlm
