/*
 * Builds the window's own parts — the player list, the player panel, the game start and the side
 * buttons — from the window's services, and attaches itself to the window in the constructor.
 * Commands for the three player controls go to the player panel and all others go to the buttons.
 * The game selection joins the panel's selection with the session id of the last login.
 */
#include "ui/main_window/MainWindowFlows.h"

#include "ui/ResourceIds.h"

namespace vlm {

MainWindowFlows::MainWindowFlows(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                                 GameStartServices deviceServices)
    : list_(window.Services().Players()),
      players_(window, view, panel, list_),
      start_(window, view, panel, players_, list_, std::move(deviceServices)),
      buttons_(window, view, panel, &window.Services().Config()) {
  // Attaching here gives the window its parts before Open(), which needs them.
  window.AttachParts(*this);
}

bool MainWindowFlows::OnCommand(int id) {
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
      return buttons_.OnCommand(id);
  }
}

GameSelection MainWindowFlows::Selection() {
  GameSelection s = players_.Selection();
  // The session id is empty when no login result has come.
  s.sessionId = start_.SessionId();
  return s;
}

}  // namespace vlm
