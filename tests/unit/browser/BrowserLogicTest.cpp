// Page table, external addresses, the WebView2 creation states and requests, key and menu
// filters, script text and the User-Agent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf.h"
#include "web/BrowserRules.h"
#include "web/OpenExternal.h"
#include "web/PageTable.h"
#include "web/UserAgent.h"
#include "web/WebView2Flow.h"

namespace vlm {
namespace {

TEST(PageTable, AddressesFromTheDeploymentHosts) {
  // The local deployment: every host is localhost on port 44300.
  EXPECT_EQ(*PageAddress(PageBlank), u"about:blank");
  EXPECT_EQ(*PageAddress(PageLocalLoginBox), u"C:/VLM_launcher_html/loginBox.html");
  EXPECT_EQ(*PageAddress(PagePortalTop), u"https://localhost:44300/sc/");
  EXPECT_EQ(*PageAddress(PageLogin), u"https://localhost:44300/oauth/sp/sso/vlmwin/login");
  EXPECT_EQ(*PageAddress(PageBridgeLoginGate), u"https://localhost:44300/account/app/svc/bridgelogingate");
  EXPECT_EQ(*PageAddress(PageRotationBanner), u"https://localhost:44300/sc/rotationbanner");
  EXPECT_EQ(*PageAddress(PageSupportRule), u"https://localhost:44300/rule.php?id=2620&la=0&tag=transmission");
  // Kinds outside the table give an empty optional rather than an address.
  for (int32_t kind : {-1, 7, 8, 1000}) EXPECT_FALSE(PageAddress(kind)) << kind;
}

TEST(PageTable, RequestAddressAppendsQueryAndTheWebView2Mark) {
  // The query follows "?", and the WebView2 mark is added as "&lv=2" after it.
  EXPECT_EQ(*RequestAddress(PageLogin, "a=1", QuerySuffix::WebView2),
            u"https://localhost:44300/oauth/sp/sso/vlmwin/login?a=1&lv=2");
  EXPECT_EQ(*RequestAddress(PageLogin, "a=1", QuerySuffix::None), u"https://localhost:44300/oauth/sp/sso/vlmwin/login?a=1");
  // With no query, the WebView2 suffix adds nothing at all: there is no "?" and no mark.
  EXPECT_EQ(*RequestAddress(PageRotationBanner, nullptr, QuerySuffix::WebView2),
            u"https://localhost:44300/sc/rotationbanner");
  EXPECT_FALSE(RequestAddress(PageNone, "a=1", QuerySuffix::None));
}

// Records each address handed to it and reports success, so a test sees exactly what would reach
// the shell.
class RecordingOpener final : public ExternalOpener {
 public:
  std::vector<std::u16string> opened;
  bool Open(std::u16string_view url) override {
    opened.emplace_back(url);
    return true;
  }
};

TEST(OpenExternal, OnlyAbsoluteHttpAndHttpsReachTheShell) {
  const struct {
    std::u16string_view url;
    bool opens;
  } cases[] = {
      {u"https://example.com/page?a=1&b=2", true},
      {u"http://example.com", true},
      {u"HTTPS://Example.com/", true},
      {u"https://", false},
      {u"https:///etc/passwd", false},
      {u"file:///C:/Windows/System32/calc.exe", false},
      {u"C:\\Windows\\System32\\cmd.exe", false},
      {u"calc.exe", false},
      {u"javascript:alert(1)", false},
      {u"ms-settings:", false},
      {u"\\\\server\\share\\x.exe", false},
      {u"https://example.com/a b", false},
      {u"https://example.com/\r\nx", false},
      {u" https://example.com", false},
      {u"", false},
  };
  // Only http and https, matched without regard to case, with a host and no blanks or control
  // characters anywhere, are handed on. Leading blanks, other schemes, file paths and UNC paths
  // are refused.
  for (const auto& c : cases) {
    RecordingOpener opener;
    EXPECT_EQ(OpenExternalUrl(c.url, opener), c.opens) << U16ToAscii(c.url);
    EXPECT_EQ(opener.opened.size(), c.opens ? 1u : 0u);
    if (c.opens) {
      EXPECT_EQ(opener.opened[0], c.url);  // handed on unchanged
    }
  }
}

// completions counts how often WebView2Flow runs its completion callback.
struct FlowFixture : ::testing::Test {
  int completions = 0;
  WebView2Flow flow{[this] { ++completions; }};
};

TEST_F(FlowFixture, RequestBeforeCreationIsPerformedOnceWhenReady) {
  // Before creation has succeeded, Navigate returns nothing and only keeps the request.
  EXPECT_FALSE(flow.Navigate(PageLogin, 1, "q=1", nullptr));
  EXPECT_FALSE(flow.Navigate(PageLogin, 1, "q=2", nullptr));  // replaces the pending one
  // The first Succeed fires the callback and returns the pending request, built with the WebView2
  // mark.
  auto nav = flow.Succeed();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(flow.IsReady());
  ASSERT_TRUE(nav);
  EXPECT_EQ(nav->address, u"https://localhost:44300/oauth/sp/sso/vlmwin/login?q=2&lv=2");
  EXPECT_FALSE(nav->post);
  EXPECT_FALSE(flow.Succeed());  // no second completion, no second request
  EXPECT_EQ(completions, 1);
  // The saved address is given out once; a second take returns an empty address.
  EXPECT_EQ(flow.TakeSavedAddress(), nav->address);
  EXPECT_EQ(flow.TakeSavedAddress(), u"");  // a second completion reports an empty address
}

TEST_F(FlowFixture, PostRequestCarriesTheBodyUnchanged) {
  flow.Succeed();
  const char body[] = "vlmmode=2&id=a%20b\xe3\x81\x82";
  // A body makes the request a POST, and the body is passed on byte for byte, with percent escapes
  // and raw UTF-8 included.
  auto nav = flow.Navigate(PageLogin, 1, "client_id=vlm_win", body);
  ASSERT_TRUE(nav);
  EXPECT_TRUE(nav->post);
  EXPECT_EQ(nav->body, body);
  EXPECT_EQ(nav->address, u"https://localhost:44300/oauth/sp/sso/vlmwin/login?client_id=vlm_win&lv=2");
  EXPECT_EQ(std::u16string_view(kFormContentTypeHeader), u"Content-Type: application/x-www-form-urlencoded");
}

TEST_F(FlowFixture, NothingPerformedForKindsOutsideTheTable) {
  flow.Succeed();
  EXPECT_FALSE(flow.Navigate(PageNone, 0, nullptr, nullptr));
  EXPECT_FALSE(flow.Navigate(9, 0, nullptr, nullptr));
  // A kind outside the table is still recorded in the request, but nothing is performed for it.
  EXPECT_EQ(flow.request().pageKind, 9);
}

TEST_F(FlowFixture, AsynchronousFailureCallsBackOnceAndKeepsTheRequest) {
  flow.Navigate(PageRotationBanner, 0, nullptr, nullptr);
  // Only the first Fail runs the callback. The pending request is kept so that it can be replayed
  // elsewhere.
  flow.Fail();
  flow.Fail();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(flow.state(), WebView2State::Failed);
  EXPECT_EQ(flow.request().pageKind, PageRotationBanner);
  EXPECT_FALSE(flow.Succeed());  // a late success does not revive it
  EXPECT_FALSE(flow.Navigate(PageLogin, 1, nullptr, nullptr));
  EXPECT_EQ(completions, 1);
}

TEST_F(FlowFixture, SynchronousFailureNeverCallsBack) {
  // A failure reported at once runs no callback, and a later Fail does not run one either. The
  // caller has to act on the failure straight away.
  flow.FailAtOnce();
  flow.Fail();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(flow.state(), WebView2State::Failed);
}

TEST(BrowserRules, WebView2AcceleratorsOnlyCtrlCAndCtrlVPass) {
  // With Ctrl held, every key except C and V is swallowed. Without Ctrl, no key is swallowed.
  EXPECT_TRUE(WebView2SwallowsKey(true, 'A'));
  EXPECT_TRUE(WebView2SwallowsKey(true, 'P'));
  EXPECT_TRUE(WebView2SwallowsKey(true, 'F'));
  EXPECT_FALSE(WebView2SwallowsKey(true, 'C'));
  EXPECT_FALSE(WebView2SwallowsKey(true, 'V'));
  EXPECT_FALSE(WebView2SwallowsKey(false, 'A'));
  EXPECT_FALSE(WebView2SwallowsKey(false, 0x74));  // F5 without Ctrl is left to WebView2
}

TEST(BrowserRules, InternetExplorerKeyFilter) {
  const struct {
    uint32_t key;
    bool alt, ctrl, swallowed;
  } cases[] = {
      {0x74, false, false, true},   // F5
      {0x08, false, false, true},   // Backspace
      {0x25, false, false, true},   // Left
      {0x27, false, false, true},   // Right
      {'A', true, false, true},     // Alt
      {'C', false, true, true},     // Ctrl other than V
      {'V', false, true, false},    // Ctrl+V
      {'A', false, false, false},   // plain typing
      {0x09, false, false, false},  // Tab
  };
  // In contrast with WebView2, Ctrl+C is swallowed here and only Ctrl+V passes. F5, Backspace,
  // Left, Right and any key with Alt are also swallowed, while Tab and plain typing pass.
  for (const auto& c : cases) EXPECT_EQ(IESwallowsKey(c.key, c.alt, c.ctrl), c.swallowed) << c.key;
}

TEST(BrowserRules, ContextMenus) {
  for (auto kept : {u"undo", u"redo", u"cut", u"copy", u"paste", u"pasteAndMatchStyle", u"selectAll"}) {
    EXPECT_TRUE(KeepWebView2MenuItem(kept));
  }
  // Item names match with case, so "Copy" is dropped along with the navigation items and the empty
  // name.
  for (auto dropped : {u"back", u"reload", u"saveAs", u"print", u"inspectElement", u"Copy", u""}) {
    EXPECT_FALSE(KeepWebView2MenuItem(dropped));
  }
  // Of the values 0, 1 and 2, only 2 shows the Internet Explorer context menu.
  EXPECT_TRUE(IEShowsContextMenu(2));
  EXPECT_FALSE(IEShowsContextMenu(0));
  EXPECT_FALSE(IEShowsContextMenu(1));
}

TEST(BrowserRules, ScriptTextAndLinks) {
  using Args = std::vector<std::optional<std::u16string>>;
  // Arguments are joined with commas and nothing is escaped.
  EXPECT_EQ(JoinScriptArguments(Args{u"link=https://a/", u"x"}), u"link=https://a/,x");
  EXPECT_EQ(JoinScriptArguments(Args{}), u"");
  EXPECT_EQ(JoinScriptArguments(Args{std::u16string(1023, u'a')}), std::u16string(1023, u'a'));
  // A joined text of 1023 characters passes and 1024 is refused, and any null argument refuses the
  // whole join.
  EXPECT_FALSE(JoinScriptArguments(Args{std::u16string(1024, u'a')}));
  EXPECT_FALSE(JoinScriptArguments(Args{u"link=https://a/", std::nullopt}));

  EXPECT_EQ(ExternalLinkTarget(u"link=https://example.com/"), u"https://example.com/");
  // Only the first "link=" is removed, wherever it stands. Text without it gives nothing.
  EXPECT_EQ(ExternalLinkTarget(u"xlink=https://a/link=b"), u"xhttps://a/link=b");  // first occurrence only
  EXPECT_FALSE(ExternalLinkTarget(u"https://example.com/"));
  // What remains still has to pass the address check before anything is opened.
  RecordingOpener opener;
  EXPECT_FALSE(OpenExternalUrl(*ExternalLinkTarget(u"link=file:///C:/x.exe"), opener));
}

TEST(BrowserRules, ZoomStyle) {
  // The percentage is divided by 100 and printed with six decimals.
  EXPECT_EQ(ZoomStyleText(125), "zoom:1.250000");
  EXPECT_EQ(ZoomStyleText(150), "zoom:1.500000");
}

TEST(UserAgent, FingerprintUsesOnlyQualifyingEthernetRows) {
  MachineFacts base;
  base.dnsHostName = u"desk-01";
  // This row qualifies: it has type 6, a six-byte address starting with 0x00, and a 20-byte
  // description.
  InterfaceRow ethernet{6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, std::vector<uint8_t>(20, 'E')};
  MachineFacts withEthernet = base;
  withEthernet.interfaces.push_back(ethernet);
  EXPECT_NE(UserAgentFingerprint(base), UserAgentFingerprint(withEthernet));

  // Each of these rows differs from the qualifying row in one respect and must leave the
  // fingerprint unchanged.
  const InterfaceRow ignored[] = {
      {24, ethernet.physicalAddress, ethernet.description},                 // loopback
      {6, {0x02, 0x11, 0x22, 0x33, 0x44, 0x55}, ethernet.description},     // first byte not 0
      {6, {0x00, 0x11, 0x22, 0x33, 0x44}, ethernet.description},           // 5-byte address
      {6, ethernet.physicalAddress, std::vector<uint8_t>(15, 'E')},        // short description
  };
  for (const auto& row : ignored) {
    MachineFacts f = base;
    f.interfaces.push_back(row);
    EXPECT_EQ(UserAgentFingerprint(f), UserAgentFingerprint(base));
  }
  MachineFacts otherHost = base;
  otherHost.dnsHostName = u"desk-02";
  EXPECT_NE(UserAgentFingerprint(otherHost), UserAgentFingerprint(base));
  MachineFacts noHost = base;
  noHost.dnsHostName.reset();
  // An absent host name must give a different fingerprint from a present one.
  EXPECT_NE(UserAgentFingerprint(noHost), UserAgentFingerprint(base));
}

TEST(UserAgent, CheckByteMakesTheByteSumZero) {
  for (uint32_t f : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
    // Example: 0x12345678 has byte sum 0x12+0x34+0x56+0x78 = 276, which is 20 mod 256, so the
    // check byte must be 236. For f = 1 it must be 255.
    const uint32_t sum = (f & 0xFF) + ((f >> 8) & 0xFF) + ((f >> 16) & 0xFF) + (f >> 24) + FingerprintCheckByte(f);
    EXPECT_EQ(sum % 256, 0u) << f;
  }
}

TEST(UserAgent, TextFieldsInOrderAndWithinLimit) {
  // The first argument selects the family. Windows NT 6.1 has a name, while 10.0, and 6.2 below,
  // are printed as "Windows NT major.minor".
  EXPECT_EQ(OperatingSystemName(2, 6, 1), u"Windows 7");
  EXPECT_EQ(OperatingSystemName(2, 10, 0), u"Windows NT 10.0");
  EXPECT_EQ(OperatingSystemName(1, 4, 90), u"Windows Me");
  MachineFacts facts;
  facts.dnsHostName = u"pc";
  facts.major = 6;
  facts.minor = 2;
  const std::u16string text = UserAgentText(facts);
  const uint32_t f = UserAgentFingerprint(facts);
  char tail[16];
  // The text ends with the check byte as two hex digits, then the fingerprint as eight, then ")".
  std::snprintf(tail, sizeof tail, "%02X%08X)", unsigned(FingerprintCheckByte(f)), unsigned(f));
  EXPECT_EQ(U16ToAscii(text), std::string("VLMLauncher/2.0.0 (Windows NT 6.2; ja-jp; ") + tail);
  MachineFacts longest = facts;
  longest.major = 4294967295u;
  longest.minor = 4294967295u;
  // Even the widest version numbers must keep the whole text within 64 characters.
  EXPECT_LE(UserAgentText(longest).size(), 64u);
}

}  // namespace
}  // namespace vlm
