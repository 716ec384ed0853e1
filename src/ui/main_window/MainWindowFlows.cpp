#include "ui/main_window/MainWindowFlows.h"

#include "ui/ResourceIds.h"

namespace vlm {

MainWindowFlows::MainWindowFlows(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                                 PlayerListManager& players, GameConfig* config, GameStartServices services)
    : players_(window, view, panel, players),
      start_(window, view, panel, players_, players, std::move(services)),
      buttons_(window, view, panel, config) {
  MainWindowHooks& h = window.Hooks();
  h.refreshPlayerList = [this] { players_.RefreshPlayerList(); };
  h.onPlayerSelected = [this] { players_.OnPlayerSelected(); };
  h.registeredPlayers = [&players] { return players.Count(); };
  h.lastSelectValid = [this] { return players_.LastSelectValid(); };
  h.showTitleInformation = [this] { buttons_.ShowTitleInformation(); };
  h.newsButton = [this] { buttons_.ShowNews(); };
  h.specialInfoButton = [this] { buttons_.ShowSpecialInformation(); };
  h.loginResult = [this](const void* record) { start_.OnLoginResult(static_cast<const LoginResult*>(record)); };
  h.selection = [this] { return Selection(); };
  h.command = [this, other = std::move(h.command)](int id) {
    switch (id) {
      case IDC_PLAYER_LIST:
        players_.OnPlayerSelected();
        return true;
      case IDC_BTN_ADD_PLAYER:
        players_.OnAddPlayer();
        return true;
      case IDC_BTN_DELETE_PLAYER:
        players_.OnDeletePlayer();
        return true;
      default:
        if (buttons_.OnCommand(id)) return true;
        return other ? other(id) : false;
    }
  };
}

GameSelection MainWindowFlows::Selection() {
  GameSelection s = players_.Selection();
  s.sessionId = start_.SessionId();
  return s;
}

}  // namespace vlm
