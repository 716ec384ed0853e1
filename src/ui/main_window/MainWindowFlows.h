#pragma once
// The player list panel, the game start sequence and the side buttons of one main window: its
// parts, which this object attaches to the controller.
#include "ui/main_window/GameStart.h"
#include "ui/main_window/PlayerPanel.h"
#include "ui/main_window/SideButtons.h"

namespace vlm {

class MainWindowFlows final : public MainWindowParts {
 public:
  // The player list and the configuration are the services' own. Call before Open().
  MainWindowFlows(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                  GameStartServices deviceServices = {});
  MainWindowFlows(const MainWindowFlows&) = delete;
  MainWindowFlows& operator=(const MainWindowFlows&) = delete;

  PlayerPanel& Players() { return players_; }
  GameStart& Start() { return start_; }
  SideButtons& Buttons() { return buttons_; }

  // MainWindowParts
  void RefreshPlayerList() override { players_.RefreshPlayerList(); }
  void OnPlayerSelected() override { players_.OnPlayerSelected(); }
  int RegisteredPlayers() override { return list_.Count(); }
  bool LastSelectValid() override { return players_.LastSelectValid(); }
  void SavePlayerList() override { list_.Save(); }
  void ShowTitleInformation() override { buttons_.ShowTitleInformation(); }
  void NewsButton() override { buttons_.ShowNews(); }
  void SpecialInfoButton() override { buttons_.ShowSpecialInformation(); }
  bool OnCommand(int id) override;
  void OnLoginResult(const LoginResult* result) override { start_.OnLoginResult(result); }
  GameSelection Selection() override;

 private:
  PlayerListManager& list_;
  PlayerPanel players_;
  GameStart start_;
  SideButtons buttons_;
};

}  // namespace vlm
