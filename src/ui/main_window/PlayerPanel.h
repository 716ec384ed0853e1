#pragma once
// The player list panel: the registered players, the separator, the guest row and the easy-play
// row; selecting a row opens the login page for it. Buttons 1041 (add) and 1042 (delete).
#include <cstdint>
#include <string>

#include "playerdata/PlayerList.h"
#include "ui/main_window/MainWindowController.h"
#include "ui/main_window/PanelView.h"

namespace vlm {

inline constexpr uint32_t kMsgPlayerRow = 302671;       // "プレイヤー %d 【%s】"
inline constexpr uint32_t kMsgGuestRow = 302672;        // "ゲストプレイヤー"
inline constexpr uint32_t kMsgEasyPlayRow = 302699;     // "かんたんプレイ"
inline constexpr uint32_t kMsgEasyPlayNamed = 302705;   // "かんたんプレイ 【%s】"
inline constexpr uint32_t kMsgPlayersFull = 302663;
inline constexpr uint32_t kMsgDeleteQuestion = 302664;  // "プレイヤー%dを削除します。..."
inline constexpr uint32_t kMsgDeleteFailed = 302665;
inline constexpr uint32_t kMsgSelectToDelete = 302666;
inline constexpr uint32_t kMsgNoServicePlayer = 302670;
inline constexpr uint32_t kMsgNoServiceOther = 302662;  // VM-11005-WL
inline constexpr char16_t kSeparatorRow[] = u"-";
inline constexpr int kYahooUserType = 41;

// A catalogue text with its first "%d" and then its first "%s" filled in.
std::u16string FormatRowText(const std::u16string& pattern, int number, const std::u16string& name);

class PlayerPanel {
 public:
  PlayerPanel(MainWindowController& window, MainWindowView& view, MainWindowPanelView& panel,
              PlayerListManager& players);

  void RefreshPlayerList();
  void OnPlayerSelected();
  void OnAddPlayer();
  void OnDeletePlayer();
  // 1014 for a Yahoo! JAPAN ID account, else 1011: enabled and shown, the other one not.
  void ShowAccountOfficeButton(bool yahoo);
  // The add-player login page (login request mode 1).
  void NavigateAddPlayerPage();

  // The kind of the selected row, its slot for a player row (no session id).
  GameSelection Selection();
  bool LastSelectValid() const;

 private:
  int Count() const { return players_.Count(); }
  bool AllSlotsUsed() const;
  void NoServiceNotice(const std::u16string& text);

  MainWindowController& window_;
  MainWindowView& view_;
  MainWindowPanelView& panel_;
  PlayerListManager& players_;
};

}  // namespace vlm
