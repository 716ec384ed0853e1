// The host transport against the running local game service (started by run_with_service.py,
// which names its state folder in VLM_SERVICE_STATE): the launcher's requests as the service
// receives and checks them, and the replies as the launcher reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/Utf.h"
#include "config/Scramble.h"
#include "net/CurlTransport.h"
#include "net/DeviceToken.h"
#include "net/ServerState.h"
#include "net/ServiceHttp.h"
#include "net/SessionIdEncoder.h"
#include "net/TokenCipher.h"
#include "platform/Platform.h"
#include "web/LoginPageReader.h"
#include "web/LoginRequest.h"

namespace vlm {
namespace {

std::string State() {
  const char* s = std::getenv("VLM_SERVICE_STATE");
  return s ? s : "";
}

class Service : public ::testing::Test {
 protected:
  void SetUp() override {
    if (State().empty()) GTEST_SKIP() << "run through testing/service/run_with_service.py";
    Control("reset", "");
  }

  HttpResponse Send(const std::string& method, const std::u16string& path, const std::string& body = "",
                    const std::string& headers = "") {
    auto session = transport.OpenSession(u"test");
    HttpExchange ex;
    ex.host = LoginHost();
    ex.port = ServicePort();
    ex.method = method;
    ex.path = path;
    ex.body = body;
    ex.headers = headers;
    return session->Send(ex);
  }
  void Control(const std::string& what, const std::string& body) {
    ASSERT_EQ(Send("POST", u"_control/" + AsciiToU16(what), body).status, kHttpOk);
  }
  void Scenario(const std::string& json) { Control("scenario", json); }
  std::string Log() {
    std::ifstream in(State() + "/requests.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Loads the login page as the login browser would and reads its outcome.
  struct Outcome final : LoginNotifier {
    std::vector<LoginResult> results;
    std::vector<std::u16string> messages;
    void OnLoginResult(const LoginResult& r) override { results.push_back(r); }
    void OnMakeCharacter() override {}
    void OnServerMessage(std::u16string_view t) override { messages.emplace_back(t); }
  };
  Outcome Login(int mode, const LoginParams& params) {
    std::string query, body;
    EXPECT_TRUE(BuildLoginRequest(query, body, mode, params));
    const std::u16string path = u"oauth/sp/sso/vlmwin/login?" + AsciiToU16(query);
    const HttpResponse page =
        Send("POST", path, body, "Content-Type: application/x-www-form-urlencoded\r\n");
    EXPECT_EQ(page.status, kHttpOk);
    Outcome o;
    ReadLoginResultFromPageText(u"https://localhost:" + AsciiToU16(std::to_string(ServicePort())) + u"/" + path,
                                page.body, o);
    return o;
  }

  CurlTransport transport{State() + "/ca.pem"};
};

TEST_F(Service, MaintenanceCheckScenarios) {
  ServerStateChecker checker(transport);
  ASSERT_TRUE(checker.Check(""));
  EXPECT_EQ(checker.status, 0);

  Scenario(R"({"maintenance":"maintenance"})");
  ASSERT_TRUE(checker.Check("0123456789abcdef0123456789abcdef01234567"));
  EXPECT_EQ(checker.status, 1);
  EXPECT_EQ(checker.text, Utf8ToAnsi("ただいまメンテナンス中です。終了予定は15:00です。"));
  EXPECT_NE(Log().find(R"("idhash":"0123456789abcdef0123456789abcdef01234567")"), std::string::npos);
  EXPECT_NE(Log().find(R"("agent":"Server State Check")"), std::string::npos);

  Scenario(R"({"maintenance":"error500"})");  // a 500 with a body is read like any reply
  ASSERT_TRUE(checker.Check(""));
  EXPECT_EQ(checker.status, 9);
  Scenario(R"({"maintenance":"malformed"})");
  EXPECT_FALSE(checker.Check(""));
  Scenario(R"({"maintenance":"nolength"})");
  EXPECT_FALSE(checker.Check(""));
}

TEST_F(Service, SpecialInformationBanner) {
  SpecialInformation info(transport);
  ASSERT_TRUE(info.Fetch());
  EXPECT_GT(info.imageSize, 1024);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(info.image()->data()), 4), "\x89PNG");
  EXPECT_EQ(info.link, "https://localhost:44300/sc/special");
  Scenario(R"({"special":"small"})");
  EXPECT_FALSE(info.Fetch());
  Scenario(R"({"special":"norel"})");
  EXPECT_TRUE(info.Fetch());
  EXPECT_EQ(info.link, "");
  Scenario(R"({"special":"missing-image"})");
  EXPECT_FALSE(info.Fetch());
}

TEST_F(Service, EasyPlayFromLoginPageToGameSession) {
  // A new easy-play account: the login page opens a session, the device token is created.
  Outcome first = Login(4, LoginParams{});
  ASSERT_EQ(first.results.size(), 1u);
  EXPECT_EQ(first.results[0].mode, 4);
  LoginParams p;
  p.sessid = Sys().codePage->ToAnsi(first.results[0].sid);
  p.deviceid = "device-0001";
  std::string headers, body, token, sid;
  BuildDeviceRequest(headers, body, 4, p);
  DeviceTokenChecker checker(transport);
  ASSERT_EQ(checker.Request(1, token, sid, headers, body), 0);
  EXPECT_EQ(token.size(), 40u);
  EXPECT_EQ(sid, "");

  // The page asks for the easy-play code; it goes back enciphered and the service checks it.
  std::string code;
  ASSERT_TRUE(EncipherToken("123456", p.deviceid, token, code));
  p.easyplayid = token;
  p.code = code;
  Login(5, p);
  EXPECT_NE(Log().find(R"("code":"123456")"), std::string::npos);

  // Continued easy play: the device authenticates and receives a session for the game.
  BuildDeviceRequest(headers, body, 5, p);
  ASSERT_EQ(checker.Request(2, token, sid, headers, body), 0);
  ASSERT_EQ(sid.size(), 56u);
  const TSL::cis::SessionIdEncoder encoded(sid);
  const HttpResponse decoded = Send("POST", u"_control/decode-session", encoded.Encoded());
  EXPECT_NE(decoded.body.find("\"ok\":true"), std::string::npos) << decoded.body;
  EXPECT_NE(decoded.body.find("\"known\":true"), std::string::npos) << decoded.body;

  // A code enciphered with another token does not pass.
  ASSERT_TRUE(EncipherToken("123456", p.deviceid, "another", code));
  p.code = code;
  const Outcome refused = Login(5, p);
  EXPECT_EQ(refused.messages.size(), 1u);
  EXPECT_NE(Log().find(R"("outcome":"rejected: code")"), std::string::npos);
}

TEST_F(Service, DeviceReplyResults) {
  LoginParams p;
  p.deviceid = "nobody";
  p.easyplayid = "none";
  std::string headers, body, token = "T", sid = "S";
  BuildDeviceRequest(headers, body, 5, p);
  DeviceTokenChecker checker(transport);
  EXPECT_EQ(checker.Request(2, token, sid, headers, body), 10010);
  BuildDeviceRequest(headers, body, 4, p);  // no session at all
  EXPECT_EQ(checker.Request(1, token, sid, headers, body), 10001);
  p.sessid = std::string(56, '0');  // a session no login page handed out
  BuildDeviceRequest(headers, body, 4, p);
  EXPECT_EQ(checker.Request(1, token, sid, headers, body), 10004);
  const std::pair<const char*, int> cases[] = {
      {R"({"device":"string12"})", 12}, {R"({"device":"empty"})", -5},
      {R"({"device":"html"})", -6},     {R"({"device":"nolength"})", kHttpNoBody}};
  Login(4, LoginParams{});
  for (const auto& [scenario, expected] : cases) {
    Scenario(scenario);
    p.sessid = Log().substr(Log().rfind("\"sid\":\"") + 7, 56);
    BuildDeviceRequest(headers, body, 4, p);
    EXPECT_EQ(checker.Request(1, token, sid, headers, body), expected) << scenario;
  }
  EXPECT_EQ(token, "T");
}

TEST_F(Service, UnreachableOrUntrustedServerFailsAtSend) {
  HttpExchange ex;
  ex.host = u"localhost";
  ex.port = 1;  // nothing listens here
  ex.method = "GET";
  ex.path = u"smgame/gameRequest/mainte/check";
  EXPECT_EQ(transport.OpenSession(u"x")->Send(ex).status, kHttpSendFailed);
  CurlTransport systemStore;  // does not know the test CA: the certificate check refuses it
  ex.port = ServicePort();
  EXPECT_EQ(systemStore.OpenSession(u"x")->Send(ex).status, kHttpSendFailed);
}

}  // namespace
}  // namespace vlm
