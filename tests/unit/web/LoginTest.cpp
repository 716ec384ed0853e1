// The login page request and the readers of its outcome.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "web/LoginPageReader.h"
#include "web/LoginRequest.h"

namespace vlm {
namespace {

const std::u16string kLoginUrl = u"https://localhost:44300/oauth/sp/sso/vlmwin/login";

struct Recorder final : LoginNotifier {
  std::vector<LoginResult> results;
  std::vector<std::u16string> messages;
  int makeCharacter = 0;
  void OnLoginResult(const LoginResult& r) override { results.push_back(r); }
  void OnMakeCharacter() override { ++makeCharacter; }
  void OnServerMessage(std::u16string_view t) override { messages.emplace_back(t); }
};

TEST(EscapeLoginValue, Table) {
  const std::pair<std::string, std::string> cases[] = {
      {"a b&c", "a%20b%26c"},
      {"%/:~*-_.!'()", "%/:~*-_.!'()"},
      {"\n\x01\x7f\xff", "%0a%01%7f%ff"},
      {"\"`@#$+,;<=>?[\\]^{|}", "%22%60%40%23%24%2b%2c%3b%3c%3d%3e%3f%5b%5c%5d%5e%7b%7c%7d"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    std::string escaped;
    EXPECT_TRUE(EscapeLoginValue(in, escaped)) << in;
    EXPECT_EQ(escaped, out) << in;
  }
}

TEST(EscapeLoginValue, TheEscapedTextAndItsTerminatorMustFit2048Bytes) {
  std::string out = "unchanged";
  EXPECT_TRUE(EscapeLoginValue(std::string(2047, 'a'), out));
  EXPECT_EQ(out.size(), 2047u);
  out = "unchanged";
  EXPECT_FALSE(EscapeLoginValue(std::string(2048, 'a'), out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(EscapeLoginValue(std::string(682, ' '), out));  // 2046 bytes
  EXPECT_FALSE(EscapeLoginValue(std::string(683, ' '), out));  // 2049 bytes
}

TEST(BuildLoginRequest, QueryAndBodies) {
  std::string query, body;
  LoginParams p;
  p.id = "tok en&1";
  ASSERT_TRUE(BuildLoginRequest(query, body, 2, p));
  EXPECT_EQ(query, "client_id=vlm_win&redirect_uri=https%3a%2f%2flocalhost%3a44300%2f&response_type=code");
  EXPECT_EQ(body, "vlmmode=2&id=tok%20en%261");

  LoginParams easy;
  easy.deviceid = "dev";
  easy.easyplayid = "ep@1";
  easy.code = "c0de";
  easy.sessid = "never-sent";
  ASSERT_TRUE(BuildLoginRequest(query, body, 5, easy));
  EXPECT_EQ(body, "vlmmode=5&deviceid=dev&easyplayid=ep%401&code=c0de");
  ASSERT_TRUE(BuildLoginRequest(query, body, 1, LoginParams{}));
  EXPECT_EQ(body, "vlmmode=1");

  LoginParams huge;
  huge.id = std::string(3000, 'x');
  EXPECT_FALSE(BuildLoginRequest(query, body, 2, huge));
  EXPECT_EQ(query, "");
  EXPECT_EQ(body, "");
  EXPECT_FALSE(BuildLoginRequest(query, body, 1000, LoginParams{}));
}

std::string Page(const std::string& attributes) {
  return "<html><body>\n<form method=\"post\"></form>\n<x-nrvlauth " + attributes + "></x-nrvlauth>\n</body></html>";
}

TEST(PageTextReader, StoresTheRecordFields) {
  Recorder r;
  ReadLoginResultFromPageText(kLoginUrl,
                              Page("sid=\"S1\" lang=\"ja\" region=\"81\" utc=\"17000000001234\" mode=\"1\" "
                                   "id=\"PLAYER\" off2PlayFlag=\"1\" usrtyp=\"41\" supportid=\"SUP\" code=\"C\" "
                                   "replay=\"2\" unknown=\"x\""),
                              r);
  ASSERT_EQ(r.results.size(), 1u);
  const LoginResult& x = r.results[0];
  EXPECT_EQ(x.sid, u"S1");
  EXPECT_EQ(x.lang, u"ja");
  EXPECT_EQ(x.region, 81);
  EXPECT_EQ(x.utc, 1700000000);
  EXPECT_EQ(x.mode, 1);
  EXPECT_EQ(x.id, "PLAYER");
  EXPECT_EQ(x.off2PlayFlag, 1);
  EXPECT_EQ(x.usrtyp, 41);
  EXPECT_EQ(x.supportid, "SUP");
  EXPECT_EQ(x.code, "C");
  EXPECT_EQ(x.replay, 2);
}

TEST(PageTextReader, EdgeCases) {
  struct Case {
    const char* what;
    std::string page;
    size_t results;
    size_t messages;
    int makeCharacter;
  };
  const Case cases[] = {
      {"message first", Page("message=\"m\" sid=\"S\""), 0, 1, 0},
      {"sid then message", Page("sid=\"S\" message=\"m\""), 0, 1, 0},
      {"makechara stops", Page("sid=\"S\" makechara=\"1\" message=\"m\""), 0, 0, 1},
      {"empty sid", Page("sid=\"\" mode=\"1\" id=\"P\" usrtyp=\"1\""), 0, 0, 0},
      {"no element", "<html><x-nrvlauth>\n</html>", 0, 0, 0},
      {"no '>' on the element's line", "<x-nrvlauth sid=\"S\"\n>", 0, 0, 0},
      {"element on a later line", "<x-nrvlauth sid=\"A\"\n<x-nrvlauth sid=\"B\">", 1, 0, 0},
      {"value too long", Page("sid=\"" + std::string(256, 'a') + "\""), 0, 0, 0},
      {"value of 255", Page("sid=\"" + std::string(255, 'a') + "\""), 1, 0, 0},
      {"repeated name overwrites", Page("sid=\"\" sid=\"S\""), 1, 0, 0},
  };
  for (const Case& c : cases) {
    Recorder r;
    ReadLoginResultFromPageText(kLoginUrl, c.page, r);
    EXPECT_EQ(r.results.size(), c.results) << c.what;
    EXPECT_EQ(r.messages.size(), c.messages) << c.what;
    EXPECT_EQ(r.makeCharacter, c.makeCharacter) << c.what;
  }
}

TEST(PageTextReader, ValueConversions) {
  Recorder r;
  ReadLoginResultFromPageText(kLoginUrl, Page("sid=\"セッション\" off2PlayFlag=\"true\" lang=\"\xff\xfe\" mode=\"x\""), r);
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_EQ(r.results[0].sid, u"セッション");
  EXPECT_EQ(r.results[0].off2PlayFlag, 0);
  EXPECT_EQ(r.results[0].lang, u"");  // invalid UTF-8 reads as empty
  EXPECT_EQ(r.results[0].mode, 0);

  Recorder m;
  ReadLoginResultFromPageText(kLoginUrl, Page("message=\"" + std::string(300, 'm') + "\""), m);
  ASSERT_EQ(m.messages.size(), 1u);
  EXPECT_EQ(m.messages[0].size(), kMaxPageAttributeChars);
}

TEST(PageTextReader, OnlyThePagesOfTheLoginServerCount) {
  const std::u16string others[] = {
      u"http://localhost:44300/login", u"https://localhost/login", u"https://localhost:443/login",
      u"https://evil.example/?https://localhost:44300/", u"https://localhost:44300@evil.example/",
      u"https://localhost.evil.example:44300/", u"https://evil.example/localhost:44300", u"", u"about:blank",
      u"https://localhost:044300x/"};
  for (const auto& url : others) {
    Recorder r;
    ReadLoginResultFromPageText(url, Page("sid=\"S\""), r);
    ReadLoginResultFromPageText(url, Page("message=\"m\""), r);
    EXPECT_TRUE(r.results.empty() && r.messages.empty()) << std::string(url.begin(), url.end());
  }
  for (const std::u16string url : {u"https://LOCALHOST:44300/x", u"https://localhost:44300", u"HTTPS://localhost:44300?a"}) {
    Recorder r;
    ReadLoginResultFromPageText(url, Page("sid=\"S\""), r);
    EXPECT_EQ(r.results.size(), 1u) << std::string(url.begin(), url.end());
  }
}

// The hand-written search must find exactly what the ECMAScript expressions find.
TEST(PageTextReader, AgreesWithTheRegularExpressions) {
  const std::regex element("<x-nrvlauth (.*)>");
  const std::regex attribute("([^ ]+)=\"([^\"]+)\"");
  std::mt19937 rng(5);
  const char alphabet[] = {'a', 'b', '=', '"', ' ', '>', '\n', '<', 'x'};
  for (int round = 0; round < 3000; ++round) {
    std::string body;
    const size_t n = rng() % 40;
    for (size_t i = 0; i < n; ++i) body += alphabet[rng() % sizeof alphabet];
    const std::string page = (round % 3 ? "<x-nrvlauth " : "") + body;

    std::smatch m;
    const bool found = std::regex_search(page, m, element);
    const auto ours = FindLoginElementText(page);
    ASSERT_EQ(found, ours.has_value()) << page;
    if (!found) continue;
    const std::string group = m[1].str();
    ASSERT_EQ(group, std::string(*ours)) << page;

    std::vector<std::pair<std::string, std::string>> expected, got;
    for (auto it = std::sregex_iterator(group.begin(), group.end(), attribute); it != std::sregex_iterator(); ++it) {
      expected.emplace_back((*it)[1].str(), (*it)[2].str());
    }
    size_t pos = 0;
    PageAttribute a;
    while (NextPageAttribute(*ours, pos, a)) got.emplace_back(std::string(a.name), std::string(a.value));
    ASSERT_EQ(expected, got) << page;
  }
}

TEST(PageTextReader, LongLinesDoNotExhaustTheStack) {
  Recorder r;
  std::string page = "<x-nrvlauth sid=\"S\" " + std::string(2'000'000, 'z') + ">";
  ReadLoginResultFromPageText(kLoginUrl, page, r);
  EXPECT_EQ(r.results.size(), 1u);
}

struct FakeElement final : LoginAttributeSource {
  std::map<std::u16string, std::u16string> strings;
  std::vector<std::u16string> asked;
  std::optional<std::u16string> StringAttribute(std::u16string_view name) override {
    asked.emplace_back(name);
    auto it = strings.find(std::u16string(name));
    if (it == strings.end()) return std::nullopt;
    return it->second;
  }
};

TEST(AttributeReader, KeepsOneRecordAndStopsAtMessage) {
  LoginAttributeReader reader;
  Recorder r;
  FakeElement first;
  first.strings = {{u"sid", u"S1"}, {u"mode", u"2"}, {u"id", u"P"}};
  reader.Read(kLoginUrl, &first, r);
  ASSERT_EQ(r.results.size(), 1u);
  EXPECT_EQ(first.asked.size(), std::size(kLoginAttributeNames));

  FakeElement second;  // no sid: the earlier one is still in the record
  second.strings = {{u"mode", u"6"}, {u"code", u"CODE"}};
  reader.Read(kLoginUrl, &second, r);
  ASSERT_EQ(r.results.size(), 2u);
  EXPECT_EQ(r.results[1].sid, u"S1");
  EXPECT_EQ(r.results[1].mode, 6);
  EXPECT_EQ(r.results[1].code, "CODE");

  FakeElement message;
  message.strings = {{u"sid", u"S2"}, {u"message", u"お知らせ"}, {u"mode", u"9"}};
  reader.Read(kLoginUrl, &message, r);
  EXPECT_EQ(r.results.size(), 2u);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], u"お知らせ");
  EXPECT_EQ(message.asked.back(), u"message");

  reader.Read(kLoginUrl, nullptr, r);
  reader.Read(u"https://evil.example/", &first, r);
  EXPECT_EQ(r.results.size(), 2u);
}

}  // namespace
}  // namespace vlm
