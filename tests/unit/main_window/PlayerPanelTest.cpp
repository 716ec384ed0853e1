// The player list panel: its rows, the selection and the login page each row opens, the notices
// without the service, adding and deleting players.
#include "FlowsFixture.h"

namespace vlm::test {
namespace {

using PlayerPanelTest = FlowsTest;

// With nobody registered the panel holds only the separator, guest and easy-play rows, so the
// easy-play row at index 2 is chosen and stored as the last select, and the first login page is
// requested during Open.
TEST_F(PlayerPanelTest, RowsOfAnEmptyAndOfAFilledList) {
  Open();
  EXPECT_EQ(panel.Texts(), (std::vector<std::u16string>{u"-", u"ゲストプレイヤー", u"かんたんプレイ"}));
  EXPECT_EQ(panel.selected, 2);  // no valid last select: the easy-play row
  EXPECT_EQ(list.LastSelect(), 2);
  // Nobody registered: the first login page (mode 4 without values).
  ASSERT_EQ(Login().requests.size(), 1u);
  EXPECT_EQ(LastBody(), "vlmmode=4");
}

TEST_F(PlayerPanelTest, RegisteredPlayersWithNamesLastSelectAndTheirLoginPages) {
  // The middle field of each player comes back as that row's flag and as the login request's
  // loginFlag; here the start selection is row 1, the flagged player.
  Register({{"tokA", 0, "Alice"}, {"tokB", 1, ""}}, 1);
  Open();
  // Player rows are numbered from 1 while their indices start at 0, an empty name shows the
  // no-character text, and the separator, guest and easy-play rows follow the players.
  EXPECT_EQ(panel.Texts(), (std::vector<std::u16string>{u"プレイヤー 1 【Alice】", u"プレイヤー 2 【キャラ未作成】", u"-",
                                                       u"ゲストプレイヤー", u"かんたんプレイ"}));
  EXPECT_FALSE(panel.rows[0].flag);
  EXPECT_TRUE(panel.rows[1].flag);  // the Yahoo user's marker
  EXPECT_EQ(panel.selected, 1);

  // The ready window opened the remembered Yahoo player's page through the bridge login gate.
  ASSERT_EQ(Login().requests.size(), 1u);
  EXPECT_EQ(Login().requests[0].kind, PageBridgeLoginGate);
  EXPECT_EQ(Login().requests[0].loginFlag, 1);
  EXPECT_EQ(LastBody(), "vlmmode=2&id=tokB");
  // The login page starts the login response timer, and the flagged player shows its own account
  // button, enabled, in place of the plain one.
  EXPECT_TRUE(view.timers.count(kTimerLoginResponse));
  EXPECT_TRUE(view.visible.count(IDC_BTN_ACCOUNT_YAHOO));
  EXPECT_FALSE(view.visible.count(IDC_BTN_ACCOUNT));
  EXPECT_FALSE(view.disabled.count(IDC_BTN_ACCOUNT_YAHOO));

  // Each case selects a row and checks the page kind, the request body, the row left selected and
  // which account button shows.
  struct Case {
    int row;
    PageKind kind;
    std::string body;
    int selectedAfter;
    bool yahooButton;
  };
  // The trial id and token are set before the loop so that the easy-play row's body carries them
  // as deviceid and easyplayid.
  list.SetTrialId("dev");
  list.SetTrialToken("tok");
  const Case cases[] = {
      {0, PageLogin, "vlmmode=2&id=tokA", 0, false},
      {2, PageLogin, "vlmmode=3", 3, false},  // the separator opens the guest row
      {3, PageLogin, "vlmmode=3", 3, false},
      {4, PageLogin, "vlmmode=4&deviceid=dev&easyplayid=tok", 4, false},
  };
  for (const Case& c : cases) {
    // Both controls are made visible before every selection, so the check that selecting hides
    // them has something to hide in each case.
    view.visible.insert({IDC_BTN_MAKE_CHARACTER, IDC_NOTICE});
    Select(c.row);
    EXPECT_EQ(Login().requests.back().kind, c.kind) << c.row;
    EXPECT_EQ(LastBody(), c.body) << c.row;
    EXPECT_EQ(panel.selected, c.selectedAfter) << c.row;
    EXPECT_EQ(list.LastSelect(), c.selectedAfter) << c.row;
    EXPECT_FALSE(view.visible.count(IDC_BTN_MAKE_CHARACTER)) << c.row;
    EXPECT_FALSE(view.visible.count(IDC_NOTICE)) << c.row;
    EXPECT_EQ(view.visible.count(IDC_BTN_ACCOUNT_YAHOO) != 0, c.yahooButton) << c.row;
    // Together with the previous check, exactly one of the two account buttons is visible after
    // any selection.
    EXPECT_EQ(view.visible.count(IDC_BTN_ACCOUNT) != 0, !c.yahooButton) << c.row;
  }
}

TEST_F(PlayerPanelTest, EasyPlayRowNamesTheEasyPlayCharacter) {
  // A separate manager saves the trial id and token, so list sees them only through Load; the save
  // written under 9 matches the config folder that an easy-play selection reports.
  PlayerListManager seed;
  seed.Load();
  seed.SetTrialId("dev");
  seed.SetTrialToken("tok");
  ASSERT_TRUE(seed.Save());
  WriteSave(9, "Eve");
  ASSERT_TRUE(list.Load());
  Open();
  EXPECT_EQ(panel.rows.back().text, u"かんたんプレイ 【Eve】");
}

TEST_F(PlayerPanelTest, WithoutTheServiceRowsShowNoticesAndNavigateNothing) {
  Register({{"tokA", 1, "A"}});
  // The argument 11 starts the controller in ModeNoService, so opening the window requests no
  // login page.
  Open(11);
  EXPECT_EQ(controller->Mode(), ModeNoService);
  EXPECT_TRUE(Login().requests.empty());
  // A player row only shows the catalogue notice, yet still moves the last select to 0 and keeps
  // the flagged account button.
  Select(0);
  EXPECT_EQ(view.notice, MessageText(302670));
  EXPECT_TRUE(view.visible.count(IDC_BTN_ACCOUNT_YAHOO));
  EXPECT_EQ(list.LastSelect(), 0);
  view.visible.insert(IDC_BTN_MAKE_CHARACTER);
  // With one player, row 2 is the guest row; it shows an error-number notice, hides
  // make-character, shows the plain account button and redraws the panel area.
  Select(2);
  EXPECT_EQ(view.notice.substr(0, 17), u"エラー番号：VM-11005-WL");
  EXPECT_FALSE(view.visible.count(IDC_BTN_MAKE_CHARACTER));
  EXPECT_TRUE(view.visible.count(IDC_BTN_ACCOUNT));
  EXPECT_TRUE(view.Logged("invalidate 255,229,656,573 erase"));
  // Adding a player without the service: the same notice, no page.
  controller->OnCommand(IDC_BTN_ADD_PLAYER);
  // The add command still clears the selection to -1, but opens no page and shows no box.
  EXPECT_EQ(panel.selected, -1);
  EXPECT_TRUE(Login().requests.empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlayerPanelTest, AddPlayerOpensTheRegistrationPage) {
  Register({{"t1", 0, ""}});
  Open();
  controller->OnCommand(IDC_BTN_ADD_PLAYER);
  EXPECT_EQ(panel.selected, -1);
  EXPECT_EQ(LastBody(), "vlmmode=1");
  EXPECT_EQ(Login().requests.back().kind, PageLogin);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PlayerPanelTest, AddPlayerWithAllNineSlotsUsedWarns) {
  std::vector<Player> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({"t" + std::to_string(i), 0, ""});
  Register(nine);
  Open();
  // Counted after Open so the page requested while opening is not mistaken for one sent by the add
  // command.
  const size_t pages = Login().requests.size();
  controller->OnCommand(IDC_BTN_ADD_PLAYER);
  EXPECT_EQ(Login().requests.size(), pages);
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"これ以上のプレイヤーは登録出来ません。"}));
}

TEST_F(PlayerPanelTest, DeleteAsksWithTheShownNumberAndMovesTheNextPlayerUp) {
  Register({{"t0", 0, "P1"}, {"t1", 0, "P2"}, {"t2", 0, "P3"}, {"t3", 0, "P4"}});
  Open();
  // No player row selected.
  Select(5);
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"削除したいプレイヤーを選択してください。"}));
  EXPECT_TRUE(view.asked.empty());

  // Cancel keeps everything.
  Select(2);
  // answerOk is the fake view's reply to the confirmation box; false plays Cancel, so the list and
  // row 2's save stay.
  view.answerOk = false;
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0], u"プレイヤー3を削除します。\n本当によろしいですか？");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(Sys().files->Exists(SaveFile(2)));

  view.answerOk = true;
  // Confirming removes player 3: its save goes and player 4 moves up into row 2 while keeping slot
  // 3, so slot 2 is free.
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(Sys().files->Exists(SaveFile(2)));
  EXPECT_EQ(panel.Texts()[2], u"プレイヤー 4 【P4】");
  EXPECT_EQ(list.Slot(2), 3);
  EXPECT_FALSE(list.SlotInUse(2));
  // Saved, redrawn and the row reselected: the login page of the player now in that row.
  PlayerListManager reread;
  // A fresh manager loading the list shows the deletion was saved and not only held in memory.
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.Count(), 3);
  EXPECT_EQ(panel.selected, 2);
  EXPECT_EQ(LastBody(), "vlmmode=2&id=t3");
}

// Once a middle player is gone, rows and slots diverge, so each confirmation and file removal must
// follow the row's slot, not its index.
TEST_F(PlayerPanelTest, AfterAGapEachDeleteNamesTheRowsNumberAndRemovesOnlyThatPlayersFiles) {
  Register({{"t0", 0, "P1"}, {"t1", 0, "P2"}, {"t2", 0, "P3"}, {"t3", 0, "P4"}});
  Open();
  view.answerOk = true;
  Select(1);
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  ASSERT_EQ(view.asked.size(), 1u);
  EXPECT_EQ(view.asked[0], u"プレイヤー2を削除します。\n本当によろしいですか？");
  // Numbers 1, 3 and 4 are left: the rows no longer match the slots.
  ASSERT_EQ(panel.Texts()[1], u"プレイヤー 3 【P3】");
  ASSERT_EQ(panel.Texts()[2], u"プレイヤー 4 【P4】");

  // The last row shows player 4: that is the player asked about and the only one whose files go.
  Select(2);
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  ASSERT_EQ(view.asked.size(), 2u);
  EXPECT_EQ(view.asked[1], u"プレイヤー4を削除します。\n本当によろしいですか？");
  EXPECT_FALSE(Sys().files->Exists(SaveFile(3)));
  EXPECT_TRUE(Sys().files->Exists(SaveFile(0)));
  EXPECT_TRUE(Sys().files->Exists(SaveFile(2)));
  EXPECT_EQ(panel.Texts()[0], u"プレイヤー 1 【P1】");
  EXPECT_EQ(panel.Texts()[1], u"プレイヤー 3 【P3】");

  // And the middle row is player 3 again.
  Select(1);
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  ASSERT_EQ(view.asked.size(), 3u);
  EXPECT_EQ(view.asked[2], u"プレイヤー3を削除します。\n本当によろしいですか？");
  EXPECT_FALSE(Sys().files->Exists(SaveFile(2)));
  EXPECT_TRUE(Sys().files->Exists(SaveFile(0)));
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(PlayerPanelTest, FailedDeletionWarnsAndKeepsTheEntry) {
  Register({{"t0", 0, "P1"}});
  Open();
  // Locking system.bin in the fake save files makes the deletion fail, which must leave the entry,
  // its row and the count as they were.
  saveFiles.locked.insert("system.bin");
  Select(0);
  controller->OnCommand(IDC_BTN_DELETE_PLAYER);
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"削除に失敗しました。"}));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(panel.Texts()[0], u"プレイヤー 1 【P1】");
}

TEST_F(PlayerPanelTest, GameStartsCarryTheSelectedRow) {
  Register({{"t0", 0, ""}, {"t1", 0, ""}});
  Open();
  // With two players, rows 0 and 1 are players, row 2 the separator giving PlayerRow::None, then
  // guest and easy play.
  const std::pair<int, PlayerRow> rows[] = {{1, PlayerRow::Player}, {2, PlayerRow::None}, {3, PlayerRow::Guest},
                                            {4, PlayerRow::EasyPlay}};
  for (auto [row, kind] : rows) {
    panel.SelectPlayerRow(row);
    controller->OnCommand(IDC_BTN_START_ONLINE);
    ASSERT_FALSE(games.empty());
    // The first element is the initial data handed to the game start, -1 for each plain start.
    EXPECT_EQ(games.back().first, -1);
    EXPECT_EQ(games.back().second.row, kind) << row;
  }
  panel.SelectPlayerRow(1);
  controller->OnCommand(IDC_BTN_MAKE_CHARACTER);
  ASSERT_EQ(offline.size(), 1u);
  EXPECT_EQ(offline[0].slot, 1);
  // A player selection's config folder is its slot; the easy-play selection uses 9 and a default
  // selection 10.
  EXPECT_EQ(offline[0].ConfigFolder(), 1);
  EXPECT_EQ((GameSelection{PlayerRow::EasyPlay, -1, ""}.ConfigFolder()), 9);
  EXPECT_EQ((GameSelection{}.ConfigFolder()), 10);
}

}  // namespace
}  // namespace vlm::test
