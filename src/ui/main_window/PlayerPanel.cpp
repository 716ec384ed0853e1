/*
 * Fills the player list box and turns row selections and the add and delete buttons into login
 * page navigations, notices and account button changes. Rows are laid out as n registered players,
 * then a separator at n, the guest at n+1 and easy play at n+2, and the methods map a selected
 * index back through that layout. The last selection lives in the PlayerListManager and is stored
 * only when it falls within 0..n+2, else as -1. In no-service mode a selection only changes the
 * notice text and buttons instead of navigating the login browser.
 */
#include "ui/main_window/PlayerPanel.h"

#include "core/MessageBoxes.h"
#include "base/Utf.h"
#include "net/LoginParams.h"
#include "core/Etp.h"
#include "ui/ResourceIds.h"
#include "web/LoginRequest.h"

namespace vlm {

// Only the first %d is replaced, and %s is then searched for after the inserted number. For
// example, "P %d [%s]" with 3 and "abc" gives "P 3 [abc]"; without a %d the search starts at the
// beginning.
std::u16string FormatRowText(const std::u16string& pattern, int number, const std::u16string& name) {
  std::u16string out = pattern;
  const size_t d = out.find(u"%d");
  size_t from = 0;
  if (d != std::u16string::npos) {
    const std::u16string n = AsciiToU16(std::to_string(number));
    out.replace(d, 2, n);
    from = d + n.size();
  }
  // The name is put in as it stands: a "%" in a character name is not a format.
  const size_t s = out.find(u"%s", from);
  if (s != std::u16string::npos) out.replace(s, 2, name);
  return out;
}

PlayerPanel::PlayerPanel(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
                         PlayerListManager& players)
    : window_(window), view_(view), panel_(panel), players_(players) {}

bool PlayerPanel::LastSelectValid() const {
  const int last = players_.LastSelect();
  // Valid means within the n player rows plus the three fixed rows; -1, or an index left over
  // after a deletion shrank the list, fails.
  return last >= 0 && last < Count() + 3;
}

bool PlayerPanel::AllSlotsUsed() const {
  for (int slot = 0; slot < kPlayerSlots; ++slot)
    if (!players_.SlotInUse(slot)) return false;
  return true;
}

void PlayerPanel::RefreshPlayerList() {
  panel_.ClearPlayerRows();
  const int n = Count();
  for (int row = 0; row < n; ++row) {
    panel_.AddPlayerRow(FormatRowText(MessageText(kMsgPlayerRow), players_.Slot(row) + 1, players_.CharacterName(row)),
                        players_.IsYahooUser(row) != 0);
    // A row added in this session becomes the last selection, so the new player is selected after
    // the refresh; if several were added, the last one wins.
    if (players_.AddedNow(row)) players_.SetLastSelect(row);
  }
  panel_.AddPlayerRow(kSeparatorRow, false);
  panel_.AddPlayerRow(MessageText(kMsgGuestRow), false);
  // The easy-play row shows the trial character's name only when the trial slot is in use and the
  // name is non-empty, else the plain label.
  const std::u16string easyName =
      players_.SlotInUse(SaveDataManager::kTrialSlot) ? players_.TrialCharacterName() : std::u16string();
  panel_.AddPlayerRow(easyName.empty() ? MessageText(kMsgEasyPlayRow)
                                       : FormatRowText(MessageText(kMsgEasyPlayNamed), 0, easyName),
                      false);
  if (LastSelectValid()) {
    panel_.SelectPlayerRow(players_.LastSelect());
  } else {
    // The fallback selects the bottom row, which is the easy-play row at n+2, and stores it as the
    // last selection.
    const int last = panel_.PlayerRowCount() - 1;
    panel_.SelectPlayerRow(last);
    players_.SetLastSelect(last >= 0 && last < n + 3 ? last : -1);
  }
}

void PlayerPanel::ShowAccountOfficeButton(bool yahoo) {
  view_.EnableControl(IDC_BTN_ACCOUNT_YAHOO, yahoo);
  view_.ShowControl(IDC_BTN_ACCOUNT_YAHOO, yahoo);
  view_.EnableControl(IDC_BTN_ACCOUNT, !yahoo);
  view_.ShowControl(IDC_BTN_ACCOUNT, !yahoo);
}

void PlayerPanel::NoServiceNotice(const std::u16string& text) {
  view_.ShowControl(IDC_BTN_MAKE_CHARACTER, false);
  view_.SetNoticeText(text);
}

void PlayerPanel::NavigateAddPlayerPage() {
  std::string query, body;
  if (BuildLoginRequest(query, body, 1, LoginParams{})) window_.NavigateLoginBrowser(PageLogin, query, body);
}

void PlayerPanel::OnPlayerSelected() {
  const int n = Count();
  int r = panel_.SelectedPlayerRow();
  // Clicking the separator at index n moves the selection down to the guest row.
  if (r == n) {
    r = n + 1;
    panel_.SelectPlayerRow(r);
  }
  // With nothing selected (-1), the stored last selection is left unchanged.
  if (r != -1) players_.SetLastSelect(r >= 0 && r < n + 3 ? r : -1);
  const bool playerRow = r >= 0 && r < n;

  if (window_.Mode() == ModeNoService) {
    if (playerRow) {
      view_.SetNoticeText(MessageText(kMsgNoServicePlayer));
      ShowAccountOfficeButton(players_.IsYahooUser(r) != 0);
    } else {
      NoServiceNotice(MessageText(kMsgNoServiceOther));
      ShowAccountOfficeButton(false);
    }
    view_.Invalidate(kLoginAreaRect, true);
    return;
  }

  // Without a login browser nothing more happens, and the buttons and notice stay as they were.
  if (!window_.LoginBrowser()) return;
  std::string query, body;
  if (playerRow) {
    LoginParams p;
    p.id = players_.PlayerToken(r);
    const bool yahoo = players_.IsYahooUser(r) != 0;
    // Player rows use login request mode 2 with the player's token, and Yahoo users go to the
    // bridge login gate page.
    if (BuildLoginRequest(query, body, 2, p)) window_.NavigateLoginBrowser(yahoo ? PageBridgeLoginGate : PageLogin, query, body);
    view_.ShowControl(IDC_BTN_MAKE_CHARACTER, false);
    view_.ShowControl(IDC_NOTICE, false);
    ShowAccountOfficeButton(yahoo);
    return;
  }
  // Index n+1 is the guest, using mode 3 with no ids; any other index, including -1, is treated as
  // easy play, using mode 4 with the trial device id and token.
  const bool guest = r == n + 1;
  LoginParams p;
  if (!guest) {
    p.deviceid = players_.TrialId();
    p.easyplayid = players_.TrialToken();
  }
  if (BuildLoginRequest(query, body, guest ? 3 : 4, p)) window_.NavigateLoginBrowser(PageLogin, query, body);
  view_.ShowControl(IDC_BTN_MAKE_CHARACTER, false);
  view_.ShowControl(IDC_NOTICE, false);
  ShowAccountOfficeButton(false);
}

void PlayerPanel::OnAddPlayer() {
  // The list selection is cleared first, so no row stays selected while the add page is open.
  panel_.SelectPlayerRow(-1);
  if (window_.Mode() == ModeNoService) {
    NoServiceNotice(MessageText(kMsgNoServiceOther));
    view_.Invalidate(kLoginAreaRect, true);
    return;
  }
  if (!window_.LoginBrowser()) return;
  // When every slot is taken, a warning is shown and no navigation follows.
  if (AllSlotsUsed()) {
    ShowWarning(kMsgPlayersFull);
    return;
  }
  NavigateAddPlayerPage();
  view_.ShowControl(IDC_BTN_MAKE_CHARACTER, false);
  view_.ShowControl(IDC_NOTICE, false);
}

void PlayerPanel::OnDeletePlayer() {
  const int r = panel_.SelectedPlayerRow();
  // Only registered player rows can be deleted; the separator, guest and easy-play rows get a
  // warning.
  if (r < 0 || r >= Count()) {
    ShowWarning(kMsgSelectToDelete);
    return;
  }
  const int slot = players_.Slot(r);
  if (!view_.AskOkCancel(FormatRowText(MessageText(kMsgDeleteQuestion), slot + 1, u""), window_.WindowTitle())) return;
  // The entry is removed only when its files were deleted. The list is saved and redrawn either
  // way, and OnPlayerSelected then acts on whichever row the refresh selected.
  if (players_.DeleteSlotFiles(slot)) {
    players_.RemoveEntry(r);
  } else {
    ShowWarning(kMsgDeleteFailed);
  }
  players_.Save();
  RefreshPlayerList();
  OnPlayerSelected();
}

GameSelection PlayerPanel::Selection() {
  GameSelection s;
  const int r = panel_.SelectedPlayerRow();
  const int n = Count();
  // The separator row, or no selection at all, leaves row None and slot -1; the session id is
  // always empty here.
  if (r >= 0 && r < n) {
    s.row = PlayerRow::Player;
    s.slot = players_.Slot(r);
  } else if (r == n + 2) {
    s.row = PlayerRow::EasyPlay;
  } else if (r == n + 1) {
    s.row = PlayerRow::Guest;
  }
  return s;
}

}  // namespace vlm
