// The game start sequence after a login result: each mode's road to the game and every failure
// with its exact text, against a scripted device token service.
#include "FlowsFixture.h"
#include "net/SessionIdEncoder.h"

namespace vlm::test {
namespace {

class GameStartTest : public FlowsTest {
 protected:
  // Delivers the result the way the window message does, with the result's address in the first
  // message parameter. The result lives on this stack frame, which is enough because `OnMessage`
  // is called directly here.
  void Result(LoginResult r) {
    bool handled = false;
    controller->OnMessage(kWmLoginResult, reinterpret_cast<uintptr_t>(&r), 0, handled);
  }
  // Fills in only the mode and the session id, with `kSid` as the default session.
  static LoginResult Mode(int mode, std::u16string sid = kSid) {
    LoginResult r;
    r.mode = mode;
    r.sid = std::move(sid);
    return r;
  }
  // A message of the sequence: its own caption, no icon.
  void ExpectBox(const std::u16string& text) {
    // Exactly one box must have been shown; a second box would fail here before the text is
    // compared.
    ASSERT_EQ(fake.boxes.shown.size(), 1u);
    EXPECT_EQ(fake.boxes.shown[0].text, text);
    EXPECT_EQ(fake.boxes.shown[0].caption, u"ヴァルモラ　オンライン");
    EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::None);
  }
  static std::string Header(const HttpExchange& ex, const std::string& name) {
    const size_t at = ex.headers.find(name + ": ");
    if (at == std::string::npos) return "<none>";
    const size_t from = at + name.size() + 2;
    return ex.headers.substr(from, ex.headers.find(" \r\n", from) - from);
  }
  // The player list file as stored, unscrambled.
  std::string StoredList() {
    // Reads the list from its scrambled file name and unscrambles it in place, using the same
    // buffer as source and destination. The key comes from the user name.
    std::string bytes = dir.Read("My Games/VALMORA/" + ScrambleFileName(kPlayerListFileName));
    ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), UserNameKey(kUser));
    return bytes;
  }
  // Stores this PC's device id with the token "oldtoken" as the easy-play data that modes 5 and 6
  // read.
  void StoreEasyPlay() {
    list.SetTrialId(deviceId);
    list.SetTrialToken("oldtoken");
  }
};

// The width of five counts the sign, so -13 becomes "-0013". A number longer than five digits,
// such as 123456, is written in full and not cut.
TEST_F(GameStartTest, FormatErrorNumberWritesAtLeastFiveCharacters) {
  const std::pair<int, std::u16string> cases[] = {
      {-13, u"VM--0013-WL"}, {10004, u"VM-10004-WL"}, {7, u"VM-00007-WL"}, {-4, u"VM--0004-WL"}, {123456, u"VM-123456-WL"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(FormatErrorNumber(u"VM-%05d-WL", n), text);
}

// Mode 2 with a selected registered player must stop the login response timer, hide the login
// area, and start one game with initial data -1 for slot 0.
TEST_F(GameStartTest, RegisteredPlayerStartsWithTheEncodedSession) {
  Register({{"t0", 0, ""}});
  Open();
  view.timers.insert(kTimerLoginResponse);
  Login().visible = true;
  panel.SelectPlayerRow(0);
  Result(Mode(2));
  EXPECT_FALSE(view.timers.count(kTimerLoginResponse));
  EXPECT_FALSE(Login().visible);
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].first, -1);
  EXPECT_EQ(games[0].second.row, PlayerRow::Player);
  EXPECT_EQ(games[0].second.slot, 0);
  const std::string& s = games[0].second.sessionId;
  // Only the encoded form of the session is passed on, which is 64 characters long, not the
  // session id from the result itself.
  ASSERT_EQ(s.size(), 64u);
  // The same minute's encoding (retried once across a minute change).
  const std::string now = TSL::cis::SessionIdEncoder(Utf16ToUtf8(kSid)).Encoded();
  const std::string before =
      TSL::cis::SessionIdEncoder(Utf16ToUtf8(kSid), TSL::cis::SessionIdEncoder::CurrentMinute() - 1).Encoded();
  EXPECT_TRUE(s == now || s == before);
  EXPECT_TRUE(Boxes().empty());
}

// Once the window is ending (the user closed it, or a failure ended it, while a request was in
// flight), a login result or a character request that still comes starts nothing.
TEST_F(GameStartTest, NothingStartsOnceTheWindowIsEnding) {
  Register({{"t0", 0, ""}});
  Open();
  panel.SelectPlayerRow(0);
  // Closing posts the quit. After this point neither a login result nor a character request may
  // start anything.
  controller->OnClose();
  EXPECT_TRUE(view.quitPosted);
  Result(Mode(2));
  bool handled = false;
  controller->OnMessage(kWmMakeCharacter, 0, 0, handled);
  EXPECT_TRUE(games.empty());
  EXPECT_TRUE(services.offline.empty());
}

// These results must all be ignored: a "NULL" session in mode 1 or mode 2, modes 3 and 7, and a
// null result pointer. None of them may start a game or show a box.
TEST_F(GameStartTest, IgnoredResults) {
  Open();
  Result(Mode(2, u"NULL"));  // the page stays; no session either
  Result(Mode(1, u"NULL"));
  Result(Mode(3));
  Result(Mode(7));
  bool handled = false;
  // A first parameter of 0 is a null result pointer, which must be ignored.
  controller->OnMessage(kWmLoginResult, 0, 0, handled);
  EXPECT_TRUE(games.empty());
  EXPECT_TRUE(Boxes().empty());
  // A session id that is not 56 hex digits gives a start without a session argument.
  Result(Mode(2, u"not-a-session"));
  // Only this last result produces a game, which shows that each earlier result produced none.
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].second.sessionId, "");
}

// With off2Play 1 and usrtyp 41, no digitizer, the case expects initial data 2 and one style
// notice. With 0 and 0 plus a digitizer, it expects initial data 0 and no notice.
TEST_F(GameStartTest, NewPlayerIsRegisteredSavedSelectedAndStarted) {
  struct Case {
    int off2Play;
    int usrtyp;
    bool digitizer;
    int initialData;
  };
  const Case cases[] = {{1, 41, false, 2}, {0, 0, true, 0}};
  Register({{"old", 0, "Old"}});
  Open();
  int added = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off2Play);
    // `added` counts the players this test has added so far. Each new player lands in slot
    // `added`, because the pre-registered player holds slot 0.
    ++added;
    games.clear();
    panel.digitizer = c.digitizer;
    panel.styleNotices = 0;
    LoginResult r = Mode(1);
    // A different token for each case, so the second case is not refused as already registered.
    r.id = "newtoken" + std::to_string(added);
    r.off2PlayFlag = c.off2Play;
    r.usrtyp = c.usrtyp;
    Result(r);
    EXPECT_EQ(panel.styleNotices, c.digitizer ? 0 : 1);
    ASSERT_EQ(list.Count(), 1 + added);
    EXPECT_EQ(list.PlayerToken(added), r.id);
    EXPECT_EQ(list.IsYahooUser(added), c.usrtyp == 41 ? 1 : 0);
    EXPECT_EQ(panel.selected, added);  // the added player's row
    // The row label uses a 1-based number, so slot 1 is shown as "プレイヤー 2".
    EXPECT_EQ(panel.Texts()[static_cast<size_t>(added)],
              u"プレイヤー " + AsciiToU16(std::to_string(added + 1)) + u" 【キャラ未作成】");
    EXPECT_NE(StoredList().find("Token=\"" + r.id + "\""), std::string::npos);  // saved at once
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].first, c.initialData);
    EXPECT_EQ(games[0].second.row, PlayerRow::Player);
    EXPECT_EQ(games[0].second.slot, added);
    EXPECT_EQ(games[0].second.sessionId.size(), 64u);
  }
}

TEST_F(GameStartTest, NewPlayerRefusals) {
  // Already registered: the add-player page again, the list unchanged.
  Register({{"tok", 0, ""}});
  Open();
  LoginResult r = Mode(1);
  r.id = "tok";
  Login().visible = true;
  Result(r);
  ExpectBox(u"そのアカウントは、すでに登録されています。");
  EXPECT_FALSE(Login().visible);
  // A body of "vlmmode=1" shows that the add-player page was requested again.
  EXPECT_EQ(LastBody(), "vlmmode=1");
  EXPECT_EQ(list.Count(), 1);
  // No token: nothing.
  fake.boxes.shown.clear();
  const size_t pages = Login().requests.size();
  // An empty player token is dropped without a box, without a page request and without a game.
  r.id.clear();
  Result(r);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Login().requests.size(), pages);
  EXPECT_TRUE(games.empty());
}

TEST_F(GameStartTest, NewPlayerWithAllSlotsUsed) {
  std::vector<Player> nine;
  // Nine players fill every slot, so a tenth new token must be refused.
  for (int i = 0; i < 9; ++i) nine.push_back({"t" + std::to_string(i), 0, ""});
  Register(nine);
  Open();
  LoginResult r = Mode(1);
  r.id = "tenth";
  Result(r);
  ExpectBox(u"これ以上のプレイヤーは登録出来ません。");
  EXPECT_EQ(LastBody(), "vlmmode=1");
  EXPECT_EQ(list.Count(), 9);
  EXPECT_TRUE(games.empty());
}

TEST_F(GameStartTest, NewEasyPlayCreatesTheDeviceAndStarts) {
  Open();
  // Row 2 is selected first, but the game that starts is on the easy-play row, not on the selected
  // row.
  panel.SelectPlayerRow(2);
  transport.Answer(R"({"status":0,"device_token":"devtoken1"})");
  LoginResult r = Mode(4);
  r.supportid = "SUP-1";
  r.replay = 0;
  Result(r);
  // Mode 4 with replay 0 sends one device creation request. The request carries the session and
  // the device id as headers and a fixed form body, and the reply's token is stored together with
  // the support id.
  ASSERT_EQ(transport.sent.size(), 1u);
  const HttpExchange& ex = transport.sent[0];
  EXPECT_EQ(ex.method, "POST");
  EXPECT_EQ(ex.path, u"oauth/api/device/create/token");
  EXPECT_EQ(Header(ex, "x-cis-sessid"), Utf16ToUtf8(kSid));
  EXPECT_EQ(Header(ex, "x-cis-device-id"), deviceId);
  EXPECT_EQ(ex.body, "client_id=vlm_win&platform=PC");
  EXPECT_EQ(list.TrialId(), deviceId);
  EXPECT_EQ(list.TrialToken(), "devtoken1");
  EXPECT_EQ(list.TrialCode(), "SUP-1");
  {
    // Already in the file, before the window ends.
    PlayerListManager onDisk;
    ASSERT_TRUE(onDisk.Load());
    EXPECT_EQ(onDisk.TrialId(), deviceId);
    EXPECT_EQ(onDisk.TrialToken(), "devtoken1");
    EXPECT_EQ(onDisk.TrialCode(), "SUP-1");
  }
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].first, -1);
  EXPECT_EQ(games[0].second.row, PlayerRow::EasyPlay);
  EXPECT_EQ(games[0].second.sessionId.size(), 64u);

  // replay 1 replaces stored easy-play data.
  games.clear();
  transport.Answer(R"({"status":0,"device_token":"devtoken2"})");
  // Replay 1 with an empty support id replaces the token but keeps the stored support code
  // "SUP-1".
  r.replay = 1;
  r.supportid.clear();
  Result(r);
  EXPECT_EQ(list.TrialToken(), "devtoken2");
  EXPECT_EQ(list.TrialCode(), "SUP-1");
  EXPECT_EQ(games.size(), 1u);
}

TEST_F(GameStartTest, NewEasyPlayFailures) {
  struct Case {
    const char* name;
    int replay;
    bool stored;
    std::u16string sid;
    std::string device;
    std::optional<std::string> reply;  // nullopt: the request cannot be sent
    std::optional<std::u16string> boxStart;  // nullopt: nothing shown
    bool reselect;
    bool quit;
  };
  const std::u16string sid = kSid;
  // Stored data with replay 0 is an unexpected error that ends the window. Replay 2 and an empty
  // session do nothing at all. The other failures show an error number and ask for the current
  // row's page again.
  const Case cases[] = {
      {"stale data", 0, true, sid, deviceId, "", u"予期せぬエラーが発生しました。", false, true},
      {"replay 2", 2, false, sid, deviceId, "", std::nullopt, false, false},
      {"no sid", 1, false, u"", deviceId, "", std::nullopt, false, false},
      {"no adapter", 1, false, sid, "", "", u"エラー番号：VM-11001-WL\n", true, false},
      {"refused", 1, false, sid, deviceId, R"({"status":10004})", u"エラー番号：VM-10004-WL\nシステムエラー", true, false},
      {"not json", 1, false, sid, deviceId, "<html>", u"エラー番号：VM--0006-WL\n", true, false},
      {"no status", 1, false, sid, deviceId, "{}", u"エラー番号：VM--0005-WL\n", true, false},
      {"not sent", 1, false, sid, deviceId, std::nullopt, u"エラー番号：VM--0004-WL\n", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.boxes.shown.clear();
    view.quitPosted = false;
    // The device id is set before the controller is rebuilt. An empty id is the "no adapter" case,
    // which expects VM-11001-WL.
    deviceId = c.device;
    // A new controller, new flows and a new browser for each case, so page counts and stored state
    // from the previous case do not carry over.
    controller.reset();
    flows.reset();
    view.loginBrowser = std::make_shared<FakeBrowser>();
    Open();
    if (c.stored) StoreEasyPlay();
    if (c.reply) transport.Answer(*c.reply);
    else transport.Fail(kHttpSendFailed);
    const size_t pages = Login().requests.size();
    LoginResult r = Mode(4, c.sid);
    r.replay = c.replay;
    Result(r);
    if (c.boxStart) {
      ASSERT_EQ(Boxes().size(), 1u);
      // Only the start of the text is compared, because the text that follows the error number
      // comes from the message catalogue.
      EXPECT_EQ(Boxes()[0].substr(0, c.boxStart->size()), *c.boxStart);
    } else {
      EXPECT_TRUE(Boxes().empty());
    }
    EXPECT_EQ(Login().requests.size(), pages + (c.reselect ? 1 : 0));
    EXPECT_EQ(view.quitPosted, c.quit);
    EXPECT_TRUE(games.empty());
  }
}

TEST_F(GameStartTest, ContinuedEasyPlay) {
  Open();
  StoreEasyPlay();
  // Success: the new device token and the returned session.
  const std::string session = "89abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  transport.Answer(R"({"status":0,"device_token":"newtoken","cis_sessid":")" + session + R"("})");
  // Mode 5 needs no session from the result. It authenticates with the stored device id and token,
  // and takes its session from the reply.
  Result(Mode(5, u""));
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].path, u"oauth/api/device/auth");
  EXPECT_EQ(Header(transport.sent[0], "x-cis-device-id"), deviceId);
  EXPECT_EQ(Header(transport.sent[0], "x-cis-device-token"), "oldtoken");
  EXPECT_EQ(transport.sent[0].body, "client_id=vlm_win");
  EXPECT_EQ(list.TrialToken(), "newtoken");
  {
    PlayerListManager onDisk;
    ASSERT_TRUE(onDisk.Load());
    EXPECT_EQ(onDisk.TrialToken(), "newtoken") << "saved as soon as it arrived";
  }
  ASSERT_EQ(games.size(), 1u);
  const std::string& s = games[0].second.sessionId;
  EXPECT_TRUE(s == TSL::cis::SessionIdEncoder(session).Encoded() ||
              s == TSL::cis::SessionIdEncoder(session, TSL::cis::SessionIdEncoder::CurrentMinute() - 1).Encoded());

  // Failures: the text by result, then the current row again.
  const std::pair<int, uint32_t> failures[] = {{10001, 302703}, {10004, 302703}, {10005, 302703}, {10010, 302703},
                                               {20001, 302704}, {500, 302701},   {-7, 302701}};
  // Statuses 10001, 10004, 10005 and 10010 share message 302703, 20001 has 302704, and any other
  // status as well as a transport failure use 302701. The number is formatted into the chosen
  // message, and each failure requests the current row's page again.
  for (auto [status, text] : failures) {
    SCOPED_TRACE(status);
    fake.boxes.shown.clear();
    games.clear();
    const size_t pages = Login().requests.size();
    if (status < 0) transport.Fail(status);
    else transport.Answer(R"({"status":)" + std::to_string(status) + "}");
    Result(Mode(5));
    ExpectBox(FormatErrorNumber(MessageText(text), status));
    EXPECT_EQ(Login().requests.size(), pages + 1);
    EXPECT_TRUE(games.empty());
  }
  // As an example, message 302703 formatted with 10004 begins with "エラー番号：VM-10004-WL".
  EXPECT_EQ(FormatErrorNumber(MessageText(302703), 10004).substr(0, 17), u"エラー番号：VM-10004-WL");

  // The easy-play id of another PC: no request at all.
  fake.boxes.shown.clear();
  const size_t sent = transport.sent.size();
  // A stored easy-play id that differs from this PC's device id gives message 302702, whose error
  // number is VM-11002-WL, and no request is sent.
  list.SetTrialId("someotherpc");
  Result(Mode(5));
  ExpectBox(MessageText(302702));
  EXPECT_EQ(Boxes()[0].substr(0, 17), u"エラー番号：VM-11002-WL");
  EXPECT_EQ(transport.sent.size(), sent);
}

TEST_F(GameStartTest, ValuesTheListOrAHeaderCannotHoldAreRefusedAndNothingIsStored) {
  // Each value from the service that would be stored or sent in a header, with a character it
  // must not hold: 302701 with -8, back to the selected player's page, no game, nothing stored.
  struct Case {
    const char* name;
    int mode;
    std::string id, supportid;
    std::u16string sid;
    std::string storedToken;           // easy-play token already in the list (mode 5)
    std::optional<std::string> reply;  // the device service's reply, if a request is expected
  };
  // The default reply is a valid one with a 56-character session, so each case can fail only on
  // its own bad value.
  const std::string ok = R"({"status":0,"device_token":"goodtoken","cis_sessid":")" + std::string(56, 'a') + "\"}";
  const Case cases[] = {
      {"player token with a quote", 1, "ab\"cd", "", kSid, "", std::nullopt},
      {"player token with markup", 1, "ab<cd>", "", kSid, "", std::nullopt},
      {"player token with a line feed", 1, "ab\ncd", "", kSid, "", std::nullopt},
      {"player token with a tab", 1, "ab\tcd", "", kSid, "", std::nullopt},
      {"support id with a quote", 4, "", "12\"34", kSid, "", std::nullopt},
      {"session with CR LF", 4, "", "SUP", std::u16string(kSid) + u"\r\nX-Injected: 1", "", std::nullopt},
      {"new device token with CR LF", 4, "", "SUP", kSid, "", R"({"status":0,"device_token":"bad\r\nX: 1"})"},
      {"new device token with markup", 4, "", "SUP", kSid, "", R"({"status":0,"device_token":"a>b"})"},
      {"stored device token with a line feed", 5, "", "", u"", "old\ntoken", std::nullopt},
      {"renewed device token with a quote", 5, "", "", u"", "oldtoken", R"({"status":0,"device_token":"x\"y","cis_sessid":"s"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controller.reset();
    flows.reset();
    view.loginBrowser = std::make_shared<FakeBrowser>();
    Open();
    // Mode 5 needs easy-play data stored for this device; in one case the stored token itself
    // holds the bad character.
    if (c.mode == 5) {
      list.SetTrialId(deviceId);
      list.SetTrialToken(c.storedToken);
    }
    // The list is captured here so the checks below can show that nothing was stored.
    const std::string trialId = list.TrialId(), trialToken = list.TrialToken(), trialCode = list.TrialCode();
    const int count = list.Count();
    fake.boxes.shown.clear();
    games.clear();
    transport.sent.clear();
    if (c.reply) transport.Answer(*c.reply);
    else transport.Answer(ok);
    const size_t pages = Login().requests.size();
    LoginResult r = Mode(c.mode, c.sid);
    r.id = c.id;
    r.supportid = c.supportid;
    Result(r);
    ExpectBox(FormatErrorNumber(MessageText(302701), -8));
    // A request is expected only where the bad value arrives in the service's reply; values that
    // are refused before sending leave `sent` empty.
    EXPECT_EQ(transport.sent.size(), c.reply ? 1u : 0u);
    EXPECT_EQ(Login().requests.size(), pages + 1) << "the selected player's page again";
    EXPECT_TRUE(games.empty());
    EXPECT_EQ(list.Count(), count);
    EXPECT_EQ(list.TrialId(), trialId);
    EXPECT_EQ(list.TrialToken(), trialToken);
    EXPECT_EQ(list.TrialCode(), trialCode);
  }
}

TEST_F(GameStartTest, EasyPlayCodeIsEncipheredAndPostedBack) {
  Open();
  StoreEasyPlay();
  LoginResult r = Mode(6, u"");
  // Mode 6 enciphers the code with the device id and the stored token, and posts it back as the
  // vlmmode=5 page. It shows no box and restarts the login response timer.
  r.code = "ABC123";
  Result(r);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Login().requests.back().kind, PageLogin);
  std::string hex;
  // The expected hex comes from the same `EncipherToken`, so this test fixes the layout of the
  // body, not the cipher.
  ASSERT_TRUE(EncipherToken("ABC123", deviceId, "oldtoken", hex));
  EXPECT_EQ(LastBody(), "vlmmode=5&deviceid=" + deviceId + "&easyplayid=oldtoken&code=" + hex);
  EXPECT_TRUE(view.timers.count(kTimerLoginResponse));

  // No code, or no easy-play data: VM--0013-WL and the current row again.
  fake.boxes.shown.clear();
  // An empty code gives error -13 and then the current row's page, which is requested with
  // vlmmode=4.
  r.code.clear();
  const size_t pages = Login().requests.size();
  Result(r);
  ExpectBox(FormatErrorNumber(MessageText(302701), -13));
  EXPECT_NE(Boxes()[0].find(u"VM--0013-WL"), std::u16string::npos);
  EXPECT_EQ(Login().requests.size(), pages + 1);
  EXPECT_NE(LastBody().find("vlmmode=4"), std::string::npos);
}

TEST_F(GameStartTest, EasyPlayCodeWithoutEasyPlayData) {
  Open();
  // Without stored easy-play data, even a non-empty code gives the same -13 error and no game.
  LoginResult r = Mode(6, u"");
  r.code = "ABC123";
  Result(r);
  ExpectBox(FormatErrorNumber(MessageText(302701), -13));
  EXPECT_TRUE(games.empty());
}

}  // namespace
}  // namespace vlm::test
