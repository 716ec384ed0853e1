// What the WebView2 browser does with the runtime's events: keys, focus, context menus, the
// settings' values and the responses handed to the login reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "web/WebView2Events.h"

namespace vlm {
namespace {

// The four event kinds a key event can carry; the table below also passes 7, a kind outside these,
// and expects it to be left alone.
constexpr int32_t kKeyDown = 0, kKeyUp = 1, kSystemKeyDown = 2, kSystemKeyUp = 3;

// Only key-down and system-key-down events with Ctrl held and one of the listed letters are
// handled. Ctrl+C and Ctrl+V still reach the page, Ctrl-less presses pass, and key-up events never
// count even with Ctrl.
TEST(WebView2Events, KeysOnlyKeyDownEventsWithCtrlAreFiltered) {
  struct Case {
    int32_t kind;
    bool ctrl;
    uint32_t key;
    bool handled;
  } cases[] = {
      {kKeyDown, true, 'A', true},        {kKeyDown, true, 'P', true},        {kKeyDown, true, 'F', true},
      {kSystemKeyDown, true, 'R', true},  {kKeyDown, true, 'C', false},       {kKeyDown, true, 'V', false},
      {kKeyDown, false, 'A', false},      {kSystemKeyDown, false, 'F', false},  // Alt combinations pass
      {kKeyUp, true, 'A', false},         {kSystemKeyUp, true, 'P', false},   {7, true, 'A', false},
  };
  for (const auto& c : cases) {
    // The message prints kind, Ctrl flag and key letter, so a failing row can be told apart from
    // the others.
    EXPECT_EQ(WebView2KeyHandled(c.kind, c.ctrl, c.key), c.handled) << c.kind << " " << c.ctrl << " " << char(c.key);
  }
}

// WebView2FocusMove returns reasons 1 and 2 unchanged and a false result for every other value,
// including negatives and 3.
TEST(WebView2Events, FocusMovesOnlyForNextAndPrevious) {
  EXPECT_EQ(WebView2FocusMove(1), 1);
  EXPECT_EQ(WebView2FocusMove(2), 2);
  EXPECT_FALSE(WebView2FocusMove(0));  // programmatic
  EXPECT_FALSE(WebView2FocusMove(-1));
  EXPECT_FALSE(WebView2FocusMove(3));
}

// The result holds indexes into the original menu in falling order. For the selection menu, 9 (the
// empty name), 8 ("Copy", which differs from "copy" only by case), 7, 5, 3 and 0 go, keeping 1, 2,
// 4 and 6.
TEST(WebView2Events, ContextMenuRemovalsLastFirst) {
  const std::vector<std::u16string> selection = {u"back", u"copy", u"cut", u"separator", u"paste",
                                                 u"print", u"selectAll", u"inspectElement", u"Copy", u""};
  // Selected text (2) or the page (0): only the editing commands stay; positions stay valid
  // because the removals run from the last item to the first.
  const std::vector<uint32_t> editingOnly = {9, 8, 7, 5, 3, 0};
  EXPECT_EQ(WebView2MenuRemovals(2, selection), editingOnly);
  EXPECT_EQ(WebView2MenuRemovals(0, selection), editingOnly);
  // Images (1), audio (3) and video (4) keep nothing.
  const std::vector<std::u16string> image = {u"saveImageAs", u"copyImage", u"copy"};
  // For media kinds every item goes whatever its name, even "copy", again from the last index to
  // the first.
  for (int32_t kind : {1, 3, 4}) {
    EXPECT_EQ(WebView2MenuRemovals(kind, image), (std::vector<uint32_t>{2, 1, 0})) << kind;
  }
  // An empty menu gives an empty removal list.
  EXPECT_TRUE(WebView2MenuRemovals(1, {}).empty());
  // Applying the removals leaves exactly the kept items, in order.
  std::vector<std::u16string> menu = selection;
  // Erasing 9 before 8 means no earlier erase has shifted the next index. Had 0 gone first, index
  // 3 would then point at "paste" instead of "separator".
  for (uint32_t i : editingOnly) menu.erase(menu.begin() + i);
  EXPECT_EQ(menu, (std::vector<std::u16string>{u"copy", u"cut", u"paste", u"selectAll"}));
}

// The user-agent setting is the given text with "User-Agent: " in front. The scale is dpi divided
// by 96: 144 gives 1.5 and 120 gives 1.25, while a dpi of 0 gives 1.0 instead of a division by
// zero.
TEST(WebView2Events, SettingValues) {
  EXPECT_EQ(WebView2UserAgentSetting(u"VLMLauncher/2.0.0"), u"User-Agent: VLMLauncher/2.0.0");
  EXPECT_DOUBLE_EQ(WebView2RasterizationScale(96), 1.0);
  EXPECT_DOUBLE_EQ(WebView2RasterizationScale(144), 1.5);
  EXPECT_DOUBLE_EQ(WebView2RasterizationScale(120), 1.25);
  EXPECT_DOUBLE_EQ(WebView2RasterizationScale(0), 1.0);  // a screen that reports nothing
}

// A stream that hands out its bytes in pieces of at most `piece`, or fails after `failAfter` reads.
struct PieceStream {
  // The whole content the stream hands out.
  std::string data;
  // Upper bound on the bytes a single read returns.
  size_t piece = 5;
  // How many reads succeed before every later read returns -1; -1 means reads never fail.
  int failAfter = -1;
  // Offset of the next byte to hand out; a read at the end of data returns 0.
  size_t pos = 0;
  int reads = 0;
  int64_t Read(char* buffer, size_t capacity) {
    // Thanks to short-circuiting, reads only counts while failAfter is set. With failAfter 2,
    // calls one and two succeed and the third returns -1.
    if (failAfter >= 0 && reads++ >= failAfter) return -1;
    // Smallest of the piece size, the caller's capacity and what is left, so it reaches 0 once all
    // data is out; the empty stream below reads back as an empty string.
    const size_t n = std::min({piece, capacity, data.size() - pos});
    std::memcpy(buffer, data.data() + pos, n);
    pos += n;
    return static_cast<int64_t>(n);
  }
};

TEST(WebView2Events, StreamsAreReadWholeWithinTheLimit) {
  // The 33-byte page comes in six 5-byte reads and one 3-byte read before a zero read, and must
  // come back joined unchanged.
  PieceStream s{"<html><x-nrvlauth sid=\"1\"></html>"};
  auto text = ReadWholeStream([&](char* b, size_t n) { return s.Read(b, n); });
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, s.data);

  PieceStream empty{""};
  EXPECT_EQ(ReadWholeStream([&](char* b, size_t n) { return empty.Read(b, n); }), std::string());

  // 40000 bytes in 20000-byte pieces: a limit equal to the size passes, one byte less fails.
  PieceStream big{std::string(40000, 'x'), 20000};
  EXPECT_TRUE(ReadWholeStream([&](char* b, size_t n) { return big.Read(b, n); }, 40000));
  // The first call consumed all data, so the offset is rewound before reading again.
  big.pos = 0;
  EXPECT_FALSE(ReadWholeStream([&](char* b, size_t n) { return big.Read(b, n); }, 39999));

  // Ten bytes in 3-byte pieces with the third read failing: the six bytes already read are not
  // returned as a result.
  PieceStream broken{"abcdefghij", 3, 2};
  EXPECT_FALSE(ReadWholeStream([&](char* b, size_t n) { return broken.Read(b, n); }));
  // A reader claiming more than it was given is not trusted.
  EXPECT_FALSE(ReadWholeStream([](char*, size_t n) { return static_cast<int64_t>(n) + 1; }));
}

// Records what the response handler passes to the login notifier: the sid of each login result,
// each server message, and how often character creation was asked for.
struct Recorder final : LoginNotifier {
  std::vector<std::u16string> sids;
  std::vector<std::u16string> messages;
  int makeCharacter = 0;
  void OnLoginResult(const LoginResult& r) override { sids.push_back(r.sid); }
  void OnMakeCharacter() override { ++makeCharacter; }
  void OnServerMessage(std::u16string_view t) override { messages.emplace_back(t); }
};

// The address of the login page; the cases below vary its scheme and host to show what is
// rejected.
const std::u16string kLoginPage = u"https://localhost:44300/oauth/sp/sso/vlmwin/login?x=1&lv=2";

// A response reaches the reader only when its address matches the login page's scheme and host and
// its content type contains "text/html" exactly as written; the page's tag then yields sid S1.
TEST(WebView2Events, OnlyHtmlResponsesOfTheLoginServerReachTheReader) {
  const std::string page = "<html>\n<x-nrvlauth sid=\"S1\" mode=\"2\">\n</html>";
  struct Case {
    std::u16string uri;
    std::optional<std::u16string> contentType;
    bool read;
  } cases[] = {
      {kLoginPage, u"text/html; charset=UTF-8", true},
      {kLoginPage, u"text/html", true},
      {kLoginPage, u"TEXT/HTML", false},  // the search is case-sensitive
      {kLoginPage, u"application/json", false},
      {kLoginPage, u"", false},
      {kLoginPage, std::nullopt, false},  // no Content-Type header
      {u"https://evil.example/oauth/sp/sso/vlmwin/login", u"text/html", false},
      {u"http://localhost:44300/oauth/sp/sso/vlmwin/login", u"text/html", false},
  };
  for (const auto& c : cases) {
    // A new Recorder per case, so the count checked is that case's alone.
    Recorder r;
    HandleWebView2Response(c.uri, c.contentType, page, r);
    // The address is narrowed char by char for the failure message, which is fine for these ASCII
    // addresses.
    EXPECT_EQ(r.sids.size(), c.read ? 1u : 0u) << std::string(c.uri.begin(), c.uri.end());
    if (c.read && !r.sids.empty()) {
      EXPECT_EQ(r.sids[0], u"S1");
    }
  }
}

TEST(WebView2Events, ResponseTextEndsAtItsFirstZeroByte) {
  Recorder r;
  // The explicit length keeps the embedded NUL after "<html>" inside the string, which a plain
  // C-string constructor would cut off; the tag after it must go unread.
  const std::string page("<html>\0<x-nrvlauth sid=\"S1\">", 29);
  HandleWebView2Response(kLoginPage, u"text/html", page, r);
  EXPECT_TRUE(r.sids.empty());
  // A tag carrying a message attribute goes to OnServerMessage and yields no login result, even
  // though it also has a sid.
  const std::string message = "<x-nrvlauth message=\"maintenance\" sid=\"S2\">";
  HandleWebView2Response(kLoginPage, u"text/html", message, r);
  EXPECT_EQ(r.messages, (std::vector<std::u16string>{u"maintenance"}));
  EXPECT_TRUE(r.sids.empty());
}

}  // namespace
}  // namespace vlm
