#pragma once
// What the player list panel, the game start and the side buttons ask of the window besides
// MainWindowView: the player list box, the panel tabs, the small dialogs and the news browser.
#include <memory>
#include <string>

#include "ui/main_window/BrowserPort.h"

namespace vlm {

class MainWindowPanelView {
 public:
  virtual ~MainWindowPanelView() = default;

  // --- the player list box 1040; each row owns its text and its marker flag ---
  virtual void ClearPlayerRows() = 0;
  virtual void AddPlayerRow(const std::u16string& text, bool flag) = 0;
  virtual int PlayerRowCount() = 0;
  virtual void SelectPlayerRow(int row) = 0;  // -1 clears the selection
  virtual int SelectedPlayerRow() = 0;        // -1: none

  // --- the panel tabs 1019, 1020, 1021: the selected mark of a tab, repainted ---
  virtual void SetTabSelected(int id, bool selected) = 0;

  // --- dialogs ---
  // The system reports a ready touch digitizer.
  virtual bool TouchDigitizerReady() = 0;
  // The styled notice (dialog 247), modal.
  virtual void ShowStyleNotice() = 0;
  // The opening-movie selection (dialog 246), modal. True on "再生", with the chosen row and the
  // check box "前回再生したムービーを記憶する" written back.
  virtual bool AskOpeningMovie(int& selection, bool& remember) = 0;

  // --- the news area's browser (null when none can be made) ---
  virtual std::shared_ptr<MainWindowBrowser> CreateNewsBrowser(bool useIE) = 0;
};

}  // namespace vlm
