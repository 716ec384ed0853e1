// The side buttons: links through the login browser, the configuration tool, the panel tabs and
// the news browser, the special-information link, the opening movie and its remembered choice.
#include "FlowsFixture.h"
#include "config/EnvironmentOption.h"
#include "config/GameConfig.h"
#include "ui/main_window/HostedBrowser.h"

namespace vlm::test {
namespace {

using SideButtonsTest = FlowsTest;

// Each press opens its catalogue text in the login browser, in press order, so opened[0] is the
// play guide and opened[2] the flagged account link.
TEST_F(SideButtonsTest, LinkButtonsOpenTheirCatalogueAddresses) {
  Open();
  const std::pair<int, uint32_t> links[] = {{IDC_BTN_PLAYGUIDE, 302653}, {IDC_BTN_ACCOUNT, 302637},
                                            {IDC_BTN_ACCOUNT_YAHOO, 302691}, {IDC_BTN_PORTAL, 300690},
                                            {IDC_BTN_OFFICIAL, 302660}};
  for (auto [id, text] : links) {
    EXPECT_TRUE(controller->OnCommand(id));
    ASSERT_FALSE(Login().opened.empty());
    EXPECT_EQ(Login().opened.back(), MessageText(text)) << id;
  }
  EXPECT_EQ(Login().opened[0].substr(0, 8), u"https://");
  EXPECT_NE(Login().opened[0].find(u"/sc/public/playguide/guide01/"), std::u16string::npos);
  EXPECT_EQ(Login().opened[2].substr(0, 7), u"http://");
  EXPECT_EQ(Login().opened[2].substr(Login().opened[2].size() - 5), u"/aioy");
  // The special-information banner: only with a fetched link.
  controller->OnCommand(IDC_BTN_SPECIAL_BANNER);
  EXPECT_EQ(Login().opened.size(), 5u);
}

TEST_F(SideButtonsTest, SpecialInformationLinkAndNoLoginBrowser) {
  MainWindowState s;
  s.specialInfoPresent = true;
  s.specialInfoText = u"https://localhost/special/page";
  s.specialInfoCount = 10;
  Open(5, s);
  // With specialInfoPresent set, the banner opens specialInfoText as it stands.
  controller->OnCommand(IDC_BTN_SPECIAL_BANNER);
  EXPECT_EQ(Login().opened, (std::vector<std::u16string>{u"https://localhost/special/page"}));

  // Without a login browser the links do nothing.
  controller.reset();
  flows.reset();
  view.makeBrowser = false;
  Open();
  controller->OnCommand(IDC_BTN_OFFICIAL);
  EXPECT_EQ(Login().opened.size(), 1u);
}

TEST_F(SideButtonsTest, ConfigurationToolIsRefusedDuringTheUpdate) {
  Open(0);
  ASSERT_EQ(controller->Mode(), ModeUpdate);
  // Processes started during Open are cleared so only the tool press is counted.
  processes.started.clear();
  controller->OnCommand(IDC_BTN_CONFIG);
  EXPECT_TRUE(processes.started.empty());
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{
                         u"バージョンアップ中のため、起動できません。\nバージョンアップが完了してから、もう一度、お試しください。"}));
  // Once the update is through, the tool starts in the game folder without waiting.
  bool handled = false;
  // kWmUpdateFinished ends the update mode; the tool then starts at once, with a working folder
  // joined to the launcher folder and not normalised.
  controller->OnMessage(kWmUpdateFinished, 0, 0, handled);
  processes.started.clear();
  controller->OnCommand(IDC_BTN_CONFIG);
  ASSERT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(processes.started[0].first, "../game/VLMConfig.exe");
  EXPECT_EQ(processes.started[0].second, dir.path() + "launcher/../game/");
}

TEST_F(SideButtonsTest, PanelTabsAndTheNewsBrowser) {
  Open();
  // The opening shows the title information.
  EXPECT_TRUE(panel.tabs[IDC_BTN_TITLE_INFO]);
  EXPECT_FALSE(panel.tabs[IDC_BTN_NEWS]);
  EXPECT_TRUE(view.visible.count(IDC_VERSION));
  EXPECT_TRUE(view.timers.count(kTimerNews));

  controller->OnTimer(kTimerNews);  // the timer presses the news button
  EXPECT_FALSE(view.timers.count(kTimerNews));
  EXPECT_EQ(panel.newsBrowsersMade, 1);
  // The news browser is made on the first press only and asks for the rotation banner with login
  // flag 0.
  ASSERT_EQ(panel.newsBrowser->requests.size(), 1u);
  EXPECT_EQ(panel.newsBrowser->requests[0].kind, PageRotationBanner);
  EXPECT_EQ(panel.newsBrowser->requests[0].loginFlag, 0);
  EXPECT_TRUE(panel.tabs[IDC_BTN_NEWS]);
  EXPECT_FALSE(panel.tabs[IDC_BTN_TITLE_INFO]);
  EXPECT_FALSE(view.visible.count(IDC_VERSION));

  controller->OnCommand(IDC_BTN_NEWS);  // every press asks for the banner again, one browser
  EXPECT_EQ(panel.newsBrowsersMade, 1);
  EXPECT_EQ(panel.newsBrowser->requests.size(), 2u);

  // Set by hand so the special tab can be seen hiding the news browser.
  panel.newsBrowser->visible = true;
  controller->OnCommand(IDC_BTN_SPECIAL);
  EXPECT_FALSE(panel.newsBrowser->visible);
  EXPECT_TRUE(view.visible.count(IDC_BTN_SPECIAL_BANNER));
  EXPECT_TRUE(panel.tabs[IDC_BTN_SPECIAL]);
  EXPECT_FALSE(panel.tabs[IDC_BTN_NEWS]);

  controller->OnCommand(IDC_BTN_TITLE_INFO);
  // Leaving the special tab hides its banner button, and the title-info tab shows the version
  // label again.
  EXPECT_FALSE(view.visible.count(IDC_BTN_SPECIAL_BANNER));
  EXPECT_TRUE(view.visible.count(IDC_VERSION));
  EXPECT_TRUE(panel.tabs[IDC_BTN_TITLE_INFO]);
}

TEST_F(SideButtonsTest, NewsWithoutTheServiceSwitchesTheMarksOnly) {
  // Without the service the news press builds no browser, yet the tab marks still switch.
  Open(11);
  controller->OnCommand(IDC_BTN_NEWS);
  EXPECT_EQ(panel.newsBrowsersMade, 0);
  EXPECT_TRUE(panel.tabs[IDC_BTN_NEWS]);
  EXPECT_FALSE(panel.tabs[IDC_BTN_TITLE_INFO]);
}

class OpeningMovieTest : public FlowsTest {
 protected:
  void SetUp() override {
    FlowsTest::SetUp();
    fake.shellFolders.personal = NarrowToWide(dir.path() + "docs");
    // The test later checks the stored movie choice in folders 0, 9 and 10, and that
    // currentPosition stays -1.
    game.profileList = {11, 0, 10, 9};
    game.currentPosition = -1;
    for (auto& r : game.records) r.environment[kOPMovieToPlay] = vocab::OPMovie1 + 2;  // "3rd_OPMovie"
    // Pointing config at this GameConfig lets the test read what the movie command writes into its
    // records.
    config = &game;
  }
  GameConfig game;
};

TEST_F(OpeningMovieTest, ChosenMovieIsPlayedAndRememberedInEveryProfile) {
  Open();
  processes.started.clear();
  // The fake dialog answers row 0 with the remember box ticked.
  panel.movieAnswer = std::make_pair(0, true);
  controller->OnCommand(IDC_BTN_MOVIE);
  ASSERT_EQ(panel.movieAsked.size(), 1u);
  EXPECT_EQ(panel.movieAsked[0], std::make_pair(2, false));  // the stored row, the setting's default
  ASSERT_EQ(processes.started.size(), 1u);
  // The title program starts with a startup token; row 0 adds no -MovieType argument.
  EXPECT_EQ(processes.started[0].first.rfind("vlmTitle.exe -StartupToken=", 0), 0u);
  EXPECT_EQ(processes.started[0].first.find("-MovieType"), std::string::npos);  // row 0: the title movie
  // Remembering writes the chosen movie into each listed folder, stores SaveMovieSelection as 1
  // and writes folder 0's environment option file.
  for (int folder : {0, 9, 10}) EXPECT_EQ(game.records[folder].environment[kOPMovieToPlay], vocab::OPMovie1) << folder;
  EXPECT_EQ(game.currentPosition, -1);
  EXPECT_EQ(GetProfileInt(u"General", u"SaveMovieSelection", -1), 1);
  EXPECT_TRUE(Sys().files->Exists(GameConfig::ConfFile(0, kEnvironmentOptionFile)));

  // The next opening offers the remembered row with the box ticked.
  controller->OnCommand(IDC_BTN_MOVIE);
  EXPECT_EQ(panel.movieAsked[1], std::make_pair(0, true));
}

TEST_F(OpeningMovieTest, WithoutTheCheckBoxNothingIsStoredAndCancelChangesNothing) {
  Open();
  processes.started.clear();
  // Row 5 without the tick starts the movie but stores nothing, writing SaveMovieSelection as 0.
  panel.movieAnswer = std::make_pair(5, false);
  controller->OnCommand(IDC_BTN_MOVIE);
  EXPECT_EQ(processes.started.size(), 1u);
  for (const auto& r : game.records) EXPECT_EQ(r.environment[kOPMovieToPlay], vocab::OPMovie1 + 2);
  EXPECT_EQ(GetProfileInt(u"General", u"SaveMovieSelection", -1), 0);

  // No answer plays Cancel: no process starts, and the flag written as 1 just before stays.
  panel.movieAnswer.reset();
  WriteProfileInt(u"General", u"SaveMovieSelection", 1);
  controller->OnCommand(IDC_BTN_MOVIE);
  EXPECT_EQ(processes.started.size(), 1u);
  EXPECT_EQ(GetProfileInt(u"General", u"SaveMovieSelection", -1), 1);
}

// The window's browsers are BrowserHosts: requests, visibility and links reach the browser.
class RecordingBrowser final : public IBrowser {
 public:
  std::vector<std::string> calls;
  int32_t shown = 0;
  void Navigate(int32_t kind, int32_t login, const char* q, const char* b) override {
    calls.push_back(std::to_string(kind) + " " + std::to_string(login) + " " + (q ? q : "(null)") + " " +
                    (b ? b : "(null)"));
  }
  void Show(int32_t show) override { shown = show; }
  bool IsVisible() override { return shown == 1; }
  void SetNotifyWindow(BrowserWindow) override {}
  bool TranslateAccelerator(tagMSG*) override { return false; }
  bool OpenExternal(std::u16string_view url) override {
    calls.push_back("open " + Utf16ToUtf8(url));
    return true;
  }
  bool IsReady() override { return true; }
};

class RecordingFactory final : public BrowserFactory {
 public:
  std::shared_ptr<RecordingBrowser> last;
  // The made browser is kept in last so the test can check the calls that reach it; the WebView2
  // maker returns null.
  std::shared_ptr<IBrowser> MakeIE(const BrowserCreateParams&) override { return last = std::make_shared<RecordingBrowser>(); }
  std::shared_ptr<WebView2Browser> MakeWebView2(std::function<void()>) override { return nullptr; }
};

TEST(HostedBrowserTest, PassesTheWindowsRequestsToTheHostsBrowser) {
  RecordingFactory factory;
  HostedBrowser b({}, false, factory);  // no WebView2: Internet Explorer
  ASSERT_TRUE(factory.last);
  EXPECT_EQ(b.Browser(), factory.last.get());
  b.Navigate(PageLogin, 1, "q=1", "vlmmode=2");
  // Empty query and body strings reach the browser as null pointers, logged as (null).
  b.Navigate(PageRotationBanner, 0, "", "");
  b.Show(true);
  EXPECT_TRUE(b.IsVisible());
  b.Show(false);
  EXPECT_FALSE(b.IsVisible());
  b.OpenExternal(u"https://localhost/");
  EXPECT_EQ(factory.last->calls, (std::vector<std::string>{"3 1 q=1 vlmmode=2", "5 0 (null) (null)", "open https://localhost/"}));
}

}  // namespace
}  // namespace vlm::test
