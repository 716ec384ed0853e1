/*
 * Routes the side column's button commands. Link buttons map to catalogue texts that open through
 * the login browser; the other buttons switch the panel tabs, start the configuration tool or run
 * the opening movie. Each tab method stops both panel timers before changing what the panel shows,
 * and the news browser is held by the window controller. The opening-movie choice is read from and
 * written to the game config's environment option, while the remember flag lives in the General
 * settings section.
 */
#include "ui/main_window/SideButtons.h"

#include "app/ChildProcess.h"
#include "core/MessageBoxes.h"
#include "core/Settings.h"
#include "config/EnvironmentOption.h"
#include "config/GameConfig.h"
#include "core/Etp.h"
#include "ui/ResourceIds.h"

namespace vlm {

// Zero doubles as "not a link button", so OnCommand can test the result directly; none of the link
// constants used here is zero.
uint32_t LinkOfButton(int id) {
  switch (id) {
    case IDC_BTN_PLAYGUIDE:
      return kMsgLinkPlayGuide;
    case IDC_BTN_ACCOUNT:
      return kMsgLinkAccount;
    case IDC_BTN_ACCOUNT_YAHOO:
      return kMsgLinkAccountYahoo;
    case IDC_BTN_PORTAL:
      return kMsgLinkPortal;
    case IDC_BTN_OFFICIAL:
      return kMsgLinkOfficial;
    default:
      return 0;
  }
}

int StoredOpeningMovie(const GameConfig& config) {
  const int32_t word = config.Env(kOPMovieToPlay);
  // The row is counted from OPMovie1, so OPMovie1 + 3 gives 3. OPMovie1 itself and any value
  // outside the range both give 0, so row 0 and "not set" read alike.
  return word > vocab::OPMovie1 && word <= vocab::OPMovie7 ? word - vocab::OPMovie1 : 0;
}

void RememberOpeningMovie(GameConfig& config, int selection) {
  // An out-of-range row is dropped, not clamped; OpeningMovie clamps before it calls this.
  if (selection < 0 || selection > vocab::OPMovie7 - vocab::OPMovie1) return;
  const int32_t word = vocab::OPMovie1 + selection;
  // Only the current profile is compared; when it already holds the word, the other profiles are
  // left as they are.
  if (config.Env(kOPMovieToPlay) == word) return;
  // The loop starts at 1, so the first list entry is skipped; each iteration's scope selects that
  // profile for its write and save.
  for (size_t position = 1; position < config.profileList.size(); ++position) {
    CurrentPositionScope profile(config, static_cast<int>(position));
    config.Env(kOPMovieToPlay) = word;
    config.SaveEnvironmentOption();
  }
  // The current profile is written last, after the loop's scopes have ended.
  config.Env(kOPMovieToPlay) = word;
  config.SaveEnvironmentOption();
}

SideButtons::SideButtons(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                         GameConfig* config)
    : window_(window), view_(view), panel_(panel), config_(config) {}

bool SideButtons::OnCommand(int id) {
  // Link buttons are tried first; a 0 from LinkOfButton falls through to the switch.
  if (const uint32_t link = LinkOfButton(id)) {
    Open(link);
    return true;
  }
  switch (id) {
    case IDC_BTN_CONFIG:
      ConfigurationTool();
      return true;
    case IDC_BTN_TITLE_INFO:
      ShowTitleInformation();
      return true;
    case IDC_BTN_NEWS:
      ShowNews();
      return true;
    case IDC_BTN_SPECIAL:
      ShowSpecialInformation();
      return true;
    case IDC_BTN_SPECIAL_BANNER:
      OpenSpecialInformation();
      return true;
    case IDC_BTN_MOVIE:
      OpeningMovie();
      return true;
    default:
      return false;
  }
}

void SideButtons::Open(uint32_t catalogueNumber) {
  // With no login browser the click does nothing.
  if (MainWindowBrowser* b = window_.LoginBrowser()) b->OpenExternal(MessageText(catalogueNumber));
}

void SideButtons::ConfigurationTool() {
  // The tool is refused while the window is in update mode, and a warning is shown instead.
  if (window_.Mode() == ModeUpdate) {
    ShowWarning(kMsgConfigDuringUpdate);
    return;
  }
  StartConfigTool(false);  // reports a failure itself
}

void SideButtons::StopPanelTimers() {
  view_.KillTimer(kTimerNews);
  view_.KillTimer(kTimerSpecialInfo);
}

void SideButtons::MarkTab(int selected) {
  // Exactly one of the three tab buttons ends up selected; an id outside the three clears all of
  // them.
  for (int id : {IDC_BTN_TITLE_INFO, IDC_BTN_NEWS, IDC_BTN_SPECIAL}) panel_.SetTabSelected(id, id == selected);
}

void SideButtons::ShowTitleInformation() {
  StopPanelTimers();
  if (MainWindowBrowser* news = window_.NewsBrowser()) news->Show(false);
  view_.ShowControl(IDC_BTN_SPECIAL_BANNER, false);
  MarkTab(IDC_BTN_TITLE_INFO);
  view_.ShowControl(IDC_VERSION, true);
}

void SideButtons::ShowNews() {
  StopPanelTimers();
  // In no-service mode no browser is created or navigated; only the tab mark and the version
  // static change.
  if (window_.Mode() != ModeNoService) {
    // The news browser is made on first use, of the kind chosen by the window's UseIE setting.
    if (!window_.NewsBrowser()) window_.SetNewsBrowser(panel_.CreateNewsBrowser(window_.UseIE()));
    // The browser shows itself once the banner page has loaded.
    if (MainWindowBrowser* news = window_.NewsBrowser()) news->Navigate(PageRotationBanner, 0, {}, {});
  }
  MarkTab(IDC_BTN_NEWS);
  view_.ShowControl(IDC_VERSION, false);
}

void SideButtons::ShowSpecialInformation() {
  StopPanelTimers();
  if (MainWindowBrowser* news = window_.NewsBrowser()) news->Show(false);
  view_.ShowControl(IDC_BTN_SPECIAL_BANNER, true);
  MarkTab(IDC_BTN_SPECIAL);
}

void SideButtons::OpenSpecialInformation() {
  const MainWindowState& s = window_.State();
  // Nothing opens unless special information is flagged present and its text is non-empty.
  if (!s.specialInfoPresent || s.specialInfoText.empty()) return;
  if (MainWindowBrowser* b = window_.LoginBrowser()) b->OpenExternal(s.specialInfoText);
}

void SideButtons::OpeningMovie() {
  // Without a config, the dialog starts on row 0.
  int selection = config_ ? StoredOpeningMovie(*config_) : 0;
  // Only a stored 1 means "remember"; any other value reads as off.
  bool remember = GetProfileInt(u"General", u"SaveMovieSelection", 0) == 1;
  // The dialog's answer is taken from selection and remember after the call; false returns without
  // playing or writing anything.
  if (!panel_.AskOpeningMovie(selection, remember)) return;
  if (selection < 0 || selection > vocab::OPMovie7 - vocab::OPMovie1) selection = 0;
  RunMoviePlayer(false, selection);
  // The movie plays before the choice is stored.
  if (remember && config_) RememberOpeningMovie(*config_, selection);
  // The flag is written even when it is off, so unticking it is kept too.
  WriteProfileInt(u"General", u"SaveMovieSelection", remember ? 1 : 0);
}

}  // namespace vlm
