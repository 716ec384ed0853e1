// The stand-in WebView2 runtime's page reader: what the tests drive it through (forms, links,
// iframes), the text it draws, and the address and form arithmetic a browser does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageMarkers.h"

namespace webview2standin {
namespace {

TEST(StandInPage, MarkersOfALoginPage) {
  const std::string html =
      "<!DOCTYPE html>\n<html><head><title>ログイン &amp; more</title><style>p{}</style>"
      "<script>var a = '<form>';</script></head>\n<body><h1>Valmora</h1><p>Welcome&nbsp;back&#x21;</p>\n"
      "<form method=\"POST\" action=\"/oauth/sp/sso/vlmwin/login?client_id=vlm_win&amp;x=1\">\n"
      "<input type=hidden name=vlmmode value=\"2\"><input name='login_id'><input name=\"password\" type=\"password\">"
      "<input type=checkbox name=keep><input type=checkbox name=agree checked><input type=submit value=\"go\">"
      "<textarea name=note>hi</textarea><button type=submit>ログイン</button></form>\n"
      "<a href=\"/sc/help\" target=\"_BLANK\">help</a><a href=\"/x\">same window</a>"
      "<a target=_blank href='https://other.example/'>out</a>\n"
      "<iframe src=\"https://localhost:44301/frame/result\"></iframe><!-- <iframe src=\"/hidden\"> -->\n"
      "<x-nrvlauth sid=\"S\"></x-nrvlauth></body></html>";
  // The form inside the script string and the iframe inside the comment must not be found.
  const PageMarkers page = ReadPageMarkers(html);
  EXPECT_EQ(page.title, "ログイン & more");
  ASSERT_EQ(page.forms.size(), 1u);
  // The method is lower-cased, and &amp; in the action is decoded.
  EXPECT_EQ(page.forms[0].method, "post");
  EXPECT_EQ(page.forms[0].action, "/oauth/sp/sso/vlmwin/login?client_id=vlm_win&x=1");
  std::vector<std::string> fields;
  for (const auto& f : page.forms[0].fields) fields.push_back(f.name + "=" + f.value);
  // The unchecked box is left out, and a checked one without a value gives "on". Submit inputs and
  // buttons are not fields, and a textarea's content becomes its value.
  EXPECT_EQ(fields, (std::vector<std::string>{"vlmmode=2", "login_id=", "password=", "agree=on", "note=hi"}));
  // target is matched without regard to case, and a link without target="_blank" is not listed.
  EXPECT_EQ(page.blankLinks, (std::vector<std::string>{"/sc/help", "https://other.example/"}));
  EXPECT_EQ(page.iframes, (std::vector<std::string>{"https://localhost:44301/frame/result"}));
  EXPECT_NE(page.text.find("Welcome back!"), std::string::npos) << page.text;
  // Text inputs are drawn as their name in brackets, and iframes as "[iframe address]".
  EXPECT_NE(page.text.find("[login_id]"), std::string::npos) << page.text;
  EXPECT_NE(page.text.find("[iframe https://localhost:44301/frame/result]"), std::string::npos) << page.text;
  EXPECT_EQ(page.text.find("var a"), std::string::npos) << page.text;
  EXPECT_EQ(page.text.find("p{}"), std::string::npos) << page.text;
}

// Pages cut anywhere (a reply that ends early) are read without reading past their end.
TEST(StandInPage, PagesCutAtEveryByte) {
  const std::string html =
      "<html><title>t</title><form method=post action='/a'><input name=\"n\" value=\"v&#12354;\">"
      "<a href=/l target=_blank>x</a><iframe src=/f></iframe><!-- c --><script>s</script>&#x;&amp";
  // Every prefix, from empty to the whole page, is parsed. Even half-read tags must never produce
  // more than the one form.
  for (size_t n = 0; n <= html.size(); ++n) {
    const std::string cut = html.substr(0, n);
    const PageMarkers page = ReadPageMarkers(cut);
    EXPECT_LE(page.forms.size(), 1u) << n;
  }
  const PageMarkers whole = ReadPageMarkers(html);
  ASSERT_EQ(whole.forms.size(), 1u);
  ASSERT_EQ(whole.forms[0].fields.size(), 1u);
  // The decimal reference &#12354; is written as its three UTF-8 bytes.
  EXPECT_EQ(whole.forms[0].fields[0].value, "v\xE3\x81\x82");
  EXPECT_EQ(whole.iframes, std::vector<std::string>{"/f"});
  // A "<" that starts no tag stays in the text.
  EXPECT_EQ(ReadPageMarkers("<").text, "<");
  EXPECT_EQ(ReadPageMarkers("a < b").text, "a < b");
  // An attribute quote that never closes adds no form.
  EXPECT_EQ(ReadPageMarkers("<input name=\"unterminated").forms.size(), 0u);
}

TEST(StandInPage, AddressesResolveAsInABrowser) {
  // The base carries a query and a fragment. The fragment must never reach a resolved address.
  const std::string base = "https://localhost:44300/oauth/sp/sso/vlmwin/login?client_id=vlm_win#top";
  struct Case {
    const char* reference;
    const char* resolved;
  };
  // Relative paths resolve against the base's directory, and dot segments are removed. Surplus
  // ".." stops at the root. A query alone replaces the query, while empty or fragment-only text
  // gives the base without its fragment. "//" keeps the base's scheme.
  const std::vector<Case> cases = {
      {"/sc/help", "https://localhost:44300/sc/help"},
      {"help", "https://localhost:44300/oauth/sp/sso/vlmwin/help"},
      {"../x?y=1#frag", "https://localhost:44300/oauth/sp/sso/x?y=1"},
      {"./a/./b/../c", "https://localhost:44300/oauth/sp/sso/vlmwin/a/c"},
      {"../../../../../..", "https://localhost:44300/"},
      {"?q=2", "https://localhost:44300/oauth/sp/sso/vlmwin/login?q=2"},
      {"", "https://localhost:44300/oauth/sp/sso/vlmwin/login?client_id=vlm_win"},
      {"#only", "https://localhost:44300/oauth/sp/sso/vlmwin/login?client_id=vlm_win"},
      {"//other:1/p", "https://other:1/p"},
      {"https://localhost:44301/frame/result", "https://localhost:44301/frame/result"},
      {"  /trimmed  ", "https://localhost:44300/trimmed"},
      {"about:blank", "about:blank"},
  };
  for (const auto& c : cases) {
    const auto got = ResolveUrl(base, c.reference);
    ASSERT_TRUE(got) << c.reference;
    EXPECT_EQ(*got, c.resolved) << c.reference;
  }
  EXPECT_FALSE(ResolveUrl("about:blank", "/x"));
  EXPECT_FALSE(ResolveUrl("https://", "/x"));
  // A base with no path is treated as having the root path.
  EXPECT_EQ(ResolveUrl("https://h", "x"), "https://h/x");
  EXPECT_EQ(UrlOrigin(base), "https://localhost:44300");
  EXPECT_EQ(UrlOrigin("https://h"), "https://h");
  // Text with no scheme has no origin and gives an empty string.
  EXPECT_EQ(UrlOrigin("nothing"), "");
}

TEST(StandInPage, FormsAreFilledAndEncodedAsABrowserDoes) {
  Form form;
  form.method = "post";
  form.fields = {{"vlmmode", "2"}, {"login_id", ""}, {"password", ""}};
  // Values from the query-style text are percent-decoded and set on fields of the same name, then
  // re-encoded the way a form is sent. A name the form lacks is returned separately.
  const auto [body, unknown] = FillForm(form, "login_id=a%20b&password=p+q%26&nosuch=1");
  // A decoded space becomes "+", and a decoded "+" becomes %2B.
  EXPECT_EQ(body, "vlmmode=2&login_id=a+b&password=p%2Bq%26");
  EXPECT_EQ(unknown, std::vector<std::string>{"nosuch"});
  // Letters, digits and "-_.*" stay, a space becomes "+", and every other byte, UTF-8 included,
  // becomes an upper-case %XX.
  EXPECT_EQ(FormEncode("a-b_c.d*e ~/ああ"), "a-b_c.d*e+%7E%2F%E3%81%82%E3%81%82");
  // Percent signs at the exact end, or without two hex digits, stay as they are.
  EXPECT_EQ(PercentDecode("%41%4"), "A%4");
  EXPECT_EQ(PercentDecode("%"), "%");
  EXPECT_EQ(PercentDecode("a%zz%2"), "a%zz%2");
  EXPECT_EQ(PercentDecode("%41"), "A");
}

}  // namespace
}  // namespace webview2standin
