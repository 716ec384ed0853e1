// The readers of the service's replies, of login pages and of XML files at the exact ends of their
// input: a field that ends on the last byte is read, and a text cut at any byte is read from a
// buffer of exactly its size, so a look one byte past the end is an error under the sanitizers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FakePorts.h"
#include "config/Xml.h"
#include "net/DeviceToken.h"
#include "net/ServerState.h"
#include "web/LoginPageReader.h"

namespace vlm::test {
namespace {

// Calls read(view) with each prefix of text held in a heap buffer of exactly its length.
template <typename Fn>
void ForEachCut(const std::string& text, Fn read) {
  for (size_t n = 0; n <= text.size(); ++n) {
    std::vector<char> exact(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    read(std::string_view(exact.data(), exact.size()), n);
  }
}

TEST(ReplyEnds, MaintenanceReplyFieldsEndingAtTheEnd) {
  struct Case {
    std::string reply;
    bool ok;
    std::string text;
  };
  // The message runs from index 9 to the first "\","; the status from the last "\":\"" to the last "\"}".
  const Case cases[] = {
      {"{\"mesg\":\"\",\"status\":\"3\"}", true, ""},     // "\"," at index 9: empty message
      {"{\"mesg\":\"m\",\"status\":\"3\"}", true, "m"},   // at index 10: one character
      {"{\"mes\":\"\",\"status\":\"3\"}", true, ""},      // at index 8, before the message's start
      {"{\"mesg\":\"m\",\"status\":\"3\"", false, ""},    // the last two bytes missing
      {"{\"mesg\":\"m\",\"status\":\"3\"}", true, "m"},
  };
  for (const Case& c : cases) {
    std::vector<char> exact(c.reply.begin(), c.reply.end());
    std::string text = "T";
    int32_t status = 0;
    EXPECT_EQ(ReadServerState(std::string_view(exact.data(), exact.size()), text, status), c.ok) << c.reply;
    if (c.ok) {
      EXPECT_EQ(text, c.text) << c.reply;
      EXPECT_EQ(status, 3) << c.reply;
    }
  }
  ForEachCut("{\"mesg\":\"Under maintenance\",\"status\":\"1\"}", [](std::string_view r, size_t n) {
    std::string text;
    int32_t status = 0;
    ReadServerState(r, text, status);
    EXPECT_LE(text.size(), n);
  });
}

TEST(ReplyEnds, KeyValueEndingAtTheEnd) {
  struct Case {
    std::string reply;
    std::string value;
  };
  const Case cases[] = {
      {"{\"k\":", ""},          // marker ends the reply: no opening quote to skip
      {"{\"k\":\"", ""},        // the opening quote is the last byte
      {"{\"k\":\"v", ""},       // no closing quote
      {"{\"k\":\"v\"", "v"},    // the closing quote is the last byte
      {"{\"k\":\"\"", ""},
  };
  for (const Case& c : cases) {
    std::vector<char> exact(c.reply.begin(), c.reply.end());
    EXPECT_EQ(ReadReplyKey(std::string_view(exact.data(), exact.size()), "k"), c.value) << c.reply;
  }
  ForEachCut("{\"domain\":\"img.example\",\"path\":\"/b/x.png\"}", [](std::string_view r, size_t n) {
    EXPECT_LE(ReadReplyKey(r, "path").size(), n);
  });
}

TEST(ReplyEnds, DeviceReplyMembersAtTheLengthLimit) {
  FakePlatform fake;
  const std::string pair = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    const char* what;
    std::string token;
    bool taken;
  };
  const Case cases[] = {
      {"255 units", std::string(253, 'x') + pair, true},
      {"256 units, the last a pair's second half", std::string(254, 'x') + pair, false},
  };
  for (const Case& c : cases) {
    const std::string reply = "{\"status\":0,\"device_token\":\"" + c.token + "\"}";
    std::vector<char> exact(reply.begin(), reply.end());
    std::string token = "T0", sid = "S0";
    EXPECT_EQ(ReadDeviceReply(std::string_view(exact.data(), exact.size()), token, sid), 0) << c.what;
    EXPECT_EQ(token != "T0", c.taken) << c.what;
  }
  ForEachCut("{\"status\":10005,\"device_token\":\"abc\",\"cis_sessid\":\"SID\"}", [](std::string_view r, size_t n) {
    std::string token = "T0", sid = "S0";
    const int status = ReadDeviceReply(r, token, sid);
    EXPECT_TRUE(status == -6 || (status == 10005 && sid == "SID")) << n;
  });
}

class Recorder final : public LoginNotifier {
 public:
  std::optional<LoginResult> result;
  std::optional<std::u16string> message;
  void OnLoginResult(const LoginResult& r) override { result = r; }
  void OnMakeCharacter() override {}
  void OnServerMessage(std::u16string_view text) override { message = std::u16string(text); }
};

TEST(ReplyEnds, LoginElementEndingOnTheLastByteOfThePage) {
  FakePlatform fake;
  const std::u16string url = u"https://localhost:44300/oauth/sp/sso/vlmwin/login";
  const std::string page = "<html>\n<x-nrvlauth sid=\"S1\" code=\"C\">";  // no line end after it
  std::optional<std::u16string> whole;
  ForEachCut(page, [&](std::string_view p, size_t n) {
    Recorder r;
    ReadLoginResultFromPageText(url, p, r);
    // Only the whole element (its '>' is the last byte) gives a result; every cut gives nothing.
    EXPECT_EQ(r.result.has_value(), n == page.size()) << n;
    if (r.result) {
      EXPECT_EQ(r.result->sid, u"S1");
      EXPECT_EQ(r.result->code, "C");
    }
  });
  // An attribute whose closing quote is the element's last character, and one cut before it.
  const std::optional<std::string_view> element = FindLoginElementText("<x-nrvlauth a=\"1\" b=\"22\">");
  ASSERT_TRUE(element);
  const std::string text(*element);
  ForEachCut(text, [&](std::string_view g, size_t n) {
    size_t pos = 0;
    PageAttribute attr;
    int count = 0;
    std::string last;
    while (NextPageAttribute(g, pos, attr)) {
      ++count;
      last = std::string(attr.value);
      EXPECT_LE(pos, g.size());
    }
    EXPECT_EQ(pos, g.size());
    EXPECT_EQ(count, n == text.size() ? 2 : (n >= 5 ? 1 : 0)) << n;
    if (n == text.size()) {
      EXPECT_EQ(last, "22");
    }
  });
}

TEST(ReplyEnds, XmlCutAtEveryByte) {
  FakePlatform fake;
  const std::string doc =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Valmora>\n\t<Config>\n"
      "\t\t<param name=\"a\" value=\"&lt;x&amp;\"/>\n\t\t<!-- c -->\n\t\t<param name=\"b\" value=\"\xE3\x81\x82\"/>\n"
      "\t</Config>\n</Valmora>";
  ForEachCut(doc, [&](std::string_view text, size_t n) {
    const XmlDocument d = XmlParseBuffer(text.empty() ? nullptr : text.data(), text.size());
    if (n == doc.size()) {
      ASSERT_TRUE(d);
      const std::string* b = XmlFindParam(d.get(), "param", "b");
      ASSERT_TRUE(b);
      EXPECT_EQ(*b, Sys().codePage->ToAnsi(u"あ"));
      const std::string* a = XmlFindParam(d.get(), "param", "a");
      ASSERT_TRUE(a);
      EXPECT_EQ(*a, "&lt;x&amp;");  // the dialect keeps references as written
    }
  });
}

}  // namespace
}  // namespace vlm::test
