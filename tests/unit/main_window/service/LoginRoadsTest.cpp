// The main window's login roads against the running local game service (run_with_service.py
// names its state folder in VLM_SERVICE_STATE): the pages the panel asks for are loaded as the
// login browser would, their results go to the game start, and the service decodes the session
// the game would get and deciphers the easy-play code it was sent.
#include <cstdlib>
#include <sstream>

#include "../FlowsFixture.h"
#include "net/CurlTransport.h"
#include "net/ServiceHttp.h"
#include "web/LoginPageReader.h"

namespace vlm::test {
namespace {

std::string State() {
  const char* s = std::getenv("VLM_SERVICE_STATE");
  return s ? s : "";
}

class LoginRoadsTest : public FlowsTest {
 protected:
  void SetUp() override {
    if (State().empty()) GTEST_SKIP() << "run through testing/service/run_with_service.py";
    FlowsTest::SetUp();
    curl = std::make_unique<CurlTransport>(State() + "/ca.pem");
    serviceTransport = curl.get();
    Post("_control/reset", "");
  }

  HttpResponse Post(const std::string& path, const std::string& body, const std::string& headers = "") {
    auto session = curl->OpenSession(u"test");
    HttpExchange ex;
    ex.host = LoginHost();
    ex.port = ServicePort();
    ex.method = "POST";
    ex.path = AsciiToU16(path);
    ex.body = body;
    ex.headers = headers;
    return session->Send(ex);
  }
  void Scenario(const std::string& json) { ASSERT_EQ(Post("_control/scenario", json).status, kHttpOk); }

  // Loads the page of the login browser's last request and hands its result to the window.
  bool LoadLastPage() {
    const FakeBrowser::Request& req = Login().requests.back();
    const std::string path = std::string(req.kind == PageBridgeLoginGate ? "account/app/svc/bridgelogingate"
                                                                          : "oauth/sp/sso/vlmwin/login") +
                             "?" + req.query;
    const HttpResponse page = Post(path, req.body, "Content-Type: application/x-www-form-urlencoded\r\n");
    EXPECT_EQ(page.status, kHttpOk);
    struct Outcome final : LoginNotifier {
      std::vector<LoginResult> results;
      void OnLoginResult(const LoginResult& r) override { results.push_back(r); }
      void OnMakeCharacter() override {}
      void OnServerMessage(std::u16string_view) override {}
    } o;
    ReadLoginResultFromPageText(AsciiToU16(LoginServerRoot() + path), page.body, o);
    if (o.results.empty()) return false;
    bool handled = false;
    controller->OnMessage(kWmLoginResult, reinterpret_cast<uintptr_t>(&o.results[0]), 0, handled);
    return true;
  }
  // The game's command line for the last start, and what the service reads from its session.
  std::string CommandLine() {
    GameArguments a;
    a.token = "TOKEN";
    a.initialData = games.back().first;
    DescribeSelection(games.back().second, a);
    return "VLMGame.exe" + BuildGameArguments(a);
  }
  std::string Decoded(const std::string& commandLine) {
    const size_t at = commandLine.find("-SessionID=");
    if (at == std::string::npos) return "<no session>";
    const size_t from = at + 11;
    const std::string value = commandLine.substr(from, commandLine.find(' ', from) - from);
    return Post("_control/decode-session", value).body;
  }

  std::unique_ptr<CurlTransport> curl;
};

TEST_F(LoginRoadsTest, RegisterAPlayerAndStart) {
  Open();
  Scenario(R"({"login_attributes":{"off2PlayFlag":"1"}})");
  controller->OnCommand(IDC_BTN_ADD_PLAYER);
  ASSERT_TRUE(LoadLastPage());
  ASSERT_EQ(games.size(), 1u);
  ASSERT_EQ(list.Count(), 1);
  const std::string line = CommandLine();
  EXPECT_NE(line.find(" -PlayerNumber=0 -InitData=2"), std::string::npos) << line;
  const std::string decoded = Decoded(line);
  EXPECT_NE(decoded.find("\"ok\":true"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("\"known\":true"), std::string::npos) << decoded;

  // The registered player logs in again (mode 2): the same road with no initial data.
  games.clear();
  Scenario(R"({"login_attributes":{}})");
  Select(0);
  EXPECT_NE(LastBody().find("vlmmode=2&id=" + list.PlayerToken(0)), std::string::npos);
  ASSERT_TRUE(LoadLastPage());
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(CommandLine().find("-InitData"), std::string::npos);
  EXPECT_NE(Decoded(CommandLine()).find("\"known\":true"), std::string::npos);
}

TEST_F(LoginRoadsTest, EasyPlayCreatedThenContinuedWithTheEncipheredCode) {
  Open();  // nobody registered: the easy-play row and the first login page (mode 4)
  ASSERT_TRUE(LoadLastPage());
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(list.TrialId(), deviceId);
  EXPECT_FALSE(list.TrialToken().empty());
  EXPECT_NE(CommandLine().find(" -PlayerNumber=99"), std::string::npos);
  EXPECT_NE(Decoded(CommandLine()).find("\"known\":true"), std::string::npos);

  // Next time the page asks for the easy-play code; the launcher posts it back enciphered, the
  // service deciphers it, and the device authentication gives the session.
  games.clear();
  const std::string created = list.TrialToken();
  Scenario(R"({"login_attributes":{"mode":"6","code":"CODE-4711"}})");
  Select(2);
  EXPECT_NE(LastBody().find("easyplayid=" + created), std::string::npos);
  ASSERT_TRUE(LoadLastPage());  // the page sends the code back
  EXPECT_TRUE(games.empty());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(LastBody().find("vlmmode=5"), std::string::npos);
  Scenario(R"({"login_attributes":{}})");
  ASSERT_TRUE(LoadLastPage());
  ASSERT_EQ(games.size(), 1u) << Utf16ToUtf8(Boxes().empty() ? u"" : Boxes()[0]);
  EXPECT_NE(Decoded(CommandLine()).find("\"ok\":true"), std::string::npos);
  std::ifstream in(State() + "/requests.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("\"code\":\"CODE-4711\""), std::string::npos);
}

}  // namespace
}  // namespace vlm::test
