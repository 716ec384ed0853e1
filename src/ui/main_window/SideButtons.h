#pragma once
// The side buttons: links opened in the user's browser, the configuration tool, the panel tabs
// (title information, news banner, special information), the special-information link and the
// opening movie.
#include <cstdint>

#include "ui/main_window/MainWindowController.h"
#include "ui/main_window/PanelView.h"

namespace vlm {

class GameConfig;

inline constexpr uint32_t kMsgLinkPlayGuide = 302653;
inline constexpr uint32_t kMsgLinkAccount = 302637;
inline constexpr uint32_t kMsgLinkAccountYahoo = 302691;
inline constexpr uint32_t kMsgLinkPortal = 300690;
inline constexpr uint32_t kMsgLinkOfficial = 302660;
inline constexpr uint32_t kMsgConfigDuringUpdate = 302679;

// The catalogue number of a link button's address; 0 for any other control.
uint32_t LinkOfButton(int id);

// The opening-movie row stored in the current profile: "2nd_OPMovie" to "7th_OPMovie" give 1 to
// 6, anything else 0.
int StoredOpeningMovie(const GameConfig& config);
// Writes the row's word ("1st_OPMovie" for 0) as OPMovieToPlay into every profile of the list
// from the second entry on and then into the current one, saving each. Nothing when the current
// profile already holds it.
void RememberOpeningMovie(GameConfig& config, int selection);

class SideButtons {
 public:
  // config may be null: the movie dialog then opens on the first row and nothing is stored.
  SideButtons(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel, GameConfig* config);

  // A button of the column; false for a control that is not one of them.
  bool OnCommand(int id);

  void ShowTitleInformation();  // 1019
  void ShowNews();              // 1020
  void ShowSpecialInformation();  // 1021
  void OpenSpecialInformation();  // 1064
  void OpeningMovie();          // 1022
  void ConfigurationTool();     // 1006

 private:
  void StopPanelTimers();
  void MarkTab(int selected);
  void Open(uint32_t catalogueNumber);

  MainWindowController& window_;
  MainWindowView& view_;
  MainWindowPanelView& panel_;
  GameConfig* config_;
};

}  // namespace vlm
