// Requests to the game service and the readers of their replies, over a scripted transport.
#include <gtest/gtest.h>

#include "FakeTransport.h"
#include "base/Utf.h"
#include "net/DeviceToken.h"
#include "net/ServerState.h"
#include "net/ServiceHttp.h"

namespace vlm {
namespace {

using test::FakeTransport;

// Each header line ends with a space before CRLF. Mode 4 sends the session and device id, mode 5
// the device id and token, and mode 2 only the content type.
TEST(DeviceRequest, HeaderLinesAndBodiesByMode) {
  LoginParams p;
  p.sessid = "SESSION";
  p.deviceid = "DEVICE";
  p.easyplayid = "TOKEN";
  // The same strings are reused across the three calls, so each call must overwrite headers and
  // body rather than append to them.
  std::string headers, body = "stale";
  BuildDeviceRequest(headers, body, 4, p);
  EXPECT_EQ(headers,
            "Content-Type: application/x-www-form-urlencoded \r\n"
            "x-cis-sessid: SESSION \r\n"
            "x-cis-device-id: DEVICE \r\n");
  EXPECT_EQ(body, "client_id=vlm_win&platform=PC");
  BuildDeviceRequest(headers, body, 5, p);
  EXPECT_EQ(headers,
            "Content-Type: application/x-www-form-urlencoded \r\n"
            "x-cis-device-id: DEVICE \r\n"
            "x-cis-device-token: TOKEN \r\n");
  EXPECT_EQ(body, "client_id=vlm_win");
  BuildDeviceRequest(headers, body, 2, p);
  EXPECT_EQ(headers, "Content-Type: application/x-www-form-urlencoded \r\n");
  EXPECT_EQ(body, "");
}

TEST(DeviceReply, StatusAndMembers) {
  struct Case {
    const char* reply;
    int result;
    const char* token;  // expected output, starting from "T0"
    const char* sid;    // expected output, starting from "S0"
  };
  // A 255-character device_token is taken and a 256-character one leaves the old value, so 255 is
  // the longest accepted.
  const std::string long255(255, 'x'), long256(256, 'x');
  const std::string with255 = "{\"status\":0,\"device_token\":\"" + long255 + "\"}";
  const std::string with256 = "{\"status\":0,\"device_token\":\"" + long256 + "\"}";
  // A missing, null or non-object status gives -5, even when a token is taken. Text that is not
  // complete JSON gives -6. A quoted status is parsed and true counts as 1. Fractions truncate
  // toward zero, and huge values clamp to INT_MAX. An empty token or a non-string cis_sessid
  // leaves that output unchanged.
  const Case cases[] = {
      {"{\"status\":0,\"device_token\":\"NEW\"}", 0, "NEW", "S0"},
      {"{\"status\":\"12\"}", 12, "T0", "S0"},
      {"{\"status\":10005,\"cis_sessid\":\"SID\"}", 10005, "T0", "SID"},
      {"{}", -5, "T0", "S0"},
      {"{\"device_token\":\"NEW\"}", -5, "NEW", "S0"},
      {"<html><body>Bad gateway</body></html>", -6, "T0", "S0"},
      {"", -6, "T0", "S0"},
      {"{\"status\":0", -6, "T0", "S0"},
      {"[1,2]", -5, "T0", "S0"},
      {"{\"status\":true}", 1, "T0", "S0"},
      {"{\"status\":3.9}", 3, "T0", "S0"},
      {"{\"status\":-2.5}", -2, "T0", "S0"},
      {"{\"status\":1e300}", 2147483647, "T0", "S0"},
      {"{\"status\":null}", -5, "T0", "S0"},
      {"{\"status\":0,\"device_token\":\"\",\"cis_sessid\":7}", 0, "T0", "S0"},
      {with255.c_str(), 0, long255.c_str(), "S0"},
      {with256.c_str(), 0, "T0", "S0"},
  };
  for (const Case& c : cases) {
    std::string token = "T0", sid = "S0";
    EXPECT_EQ(ReadDeviceReply(c.reply, token, sid), c.result) << c.reply;
    EXPECT_EQ(token, c.token) << c.reply;
    EXPECT_EQ(sid, c.sid) << c.reply;
  }
}

TEST(DeviceTokenChecker, SendsToTheLoginServerAndPassesTransportFailuresOn) {
  FakeTransport t;
  t.replies.push_back(FakeTransport::Reply("{\"status\":0,\"device_token\":\"DT\",\"cis_sessid\":\"CS\"}"));
  DeviceTokenChecker checker(t);
  std::string token, sid;
  // Mode 1 posts to the create-token path. Mode 2, used below, goes to the auth path.
  EXPECT_EQ(checker.Request(1, token, sid, "H: v \r\n", "client_id=vlm_win&platform=PC"), 0);
  EXPECT_EQ(token, "DT");
  EXPECT_EQ(sid, "CS");
  ASSERT_EQ(t.calls.size(), 1u);
  const auto& c = t.calls[0];
  EXPECT_EQ(c.agent, u"Process Token");
  EXPECT_EQ(c.exchange.host, LoginHost());
  EXPECT_EQ(c.exchange.port, ServicePort());
  EXPECT_EQ(c.exchange.method, "POST");
  EXPECT_EQ(c.exchange.path, u"oauth/api/device/create/token");
  EXPECT_EQ(c.exchange.headers, "H: v \r\n");
  EXPECT_EQ(c.exchange.body, "client_id=vlm_win&platform=PC");

  // Each transport failure code comes back unchanged as the result.
  for (int failure : {kHttpNoConnection, kHttpNoRequest, kHttpSendFailed, kHttpNoBody}) {
    t.replies.push_back(FakeTransport::Failure(failure));
    EXPECT_EQ(checker.Request(2, token, sid, "", ""), failure);
  }
  EXPECT_EQ(t.calls.back().exchange.path, u"oauth/api/device/auth");
  t.refuseSession = true;
  // With no session the result is kHttpNoSession, and the token from the earlier success stays.
  EXPECT_EQ(checker.Request(2, token, sid, "", ""), kHttpNoSession);
  EXPECT_EQ(token, "DT");
}

TEST(ServerState, PositionalSearches) {
  struct Case {
    const char* reply;
    bool ok;
    const char* text;
    int status;
  };
  // The text starts at a fixed offset of 9, the length of {"mesg":", and ends before the "," that
  // opens status. In {"m":"Hi",... that end falls before offset 9, so the text is empty. The
  // status must be quoted, and only its leading digits count. A space before the comma makes the
  // search fail.
  const Case cases[] = {
      {"{\"mesg\":\"\",\"status\":\"0\"}", true, "", 0},
      {"{\"mesg\":\"Under maintenance until 15:00\",\"status\":\"1\"}", true, "Under maintenance until 15:00", 1},
      // A first member name of another length shifts the cut; the status still comes from the end.
      {"{\"message\":\"Hello\",\"status\":\"1\"}", true, "\":\"Hello", 1},
      {"{\"m\":\"Hi\",\"status\":\"1\"}", true, "", 1},
      {"{\"mesg\":\"x\",\"status\":\"12abc\"}", true, "x", 12},
      {"{\"mesg\":\"x\",\"status\":1}", false, "T", 7},
      {"{\"mesg\":\"x\" ,\"status\":\"1\"}", false, "T", 7},
      {"", false, "T", 7},
      {"\"}\":\"", false, "T", 7},
  };
  for (const Case& c : cases) {
    // The outputs start as "T" and 7. They are checked only when the read succeeds.
    std::string text = "T";
    int32_t status = 7;
    const bool ok = ReadServerState(c.reply, text, status);
    EXPECT_EQ(ok, c.ok) << c.reply;
    if (ok) {
      EXPECT_EQ(text, c.text) << c.reply;
      EXPECT_EQ(status, c.status) << c.reply;
    }
  }
}

TEST(ServerState, CheckIsGetWithoutHashAndPostWithIt) {
  FakeTransport t;
  ServerStateChecker checker(t);
  // The reply's Japanese text arrives in the ANSI code page (CP932 on the host as well).
  t.replies.push_back(FakeTransport::Reply("{\"mesg\":\"メンテナンス中です\",\"status\":\"1\"}"));
  ASSERT_TRUE(checker.Check(""));
  EXPECT_EQ(checker.status, 1);
  // The comparison is on raw bytes, so it tests the conversion to the ANSI code page, not the
  // encoding of the source text.
  EXPECT_EQ(checker.text, "\x83\x81\x83\x93\x83\x65\x83\x69\x83\x93\x83\x58\x92\x86\x82\xc5\x82\xb7");
  EXPECT_EQ(t.calls[0].agent, u"Server State Check");
  EXPECT_EQ(t.calls[0].exchange.method, "GET");
  EXPECT_EQ(t.calls[0].exchange.host, ApiHost());
  EXPECT_EQ(t.calls[0].exchange.path, u"smgame/gameRequest/mainte/check");
  EXPECT_EQ(t.calls[0].exchange.headers, "");
  EXPECT_EQ(t.calls[0].exchange.body, "");

  t.replies.push_back(FakeTransport::Reply("{\"mesg\":\"\",\"status\":\"0\"}"));
  // A non-empty hash switches the check to a form POST carrying it as nrvlidhash. This header has
  // no trailing space or CRLF, unlike the device requests.
  ASSERT_TRUE(checker.Check("0123456789012345678901234567890123456789"));
  EXPECT_EQ(checker.status, 0);
  EXPECT_EQ(t.calls[1].exchange.method, "POST");
  EXPECT_EQ(t.calls[1].exchange.headers, "Content-Type: application/x-www-form-urlencoded");
  EXPECT_EQ(t.calls[1].exchange.body, "nrvlidhash=0123456789012345678901234567890123456789");

  t.replies.push_back(FakeTransport::Failure(kHttpNoBody));
  EXPECT_FALSE(checker.Check(""));
  t.replies.push_back(FakeTransport::Reply("<html>Service Unavailable</html>"));
  EXPECT_FALSE(checker.Check(""));
  // Both the transport failure and the HTML reply return false, and status keeps 0 from the
  // previous success.
  EXPECT_EQ(checker.status, 0);  // a failed check leaves the last result
}

TEST(ReplyKey, FirstOccurrenceUpToTheNextQuote) {
  const std::string r = "{\"domain\":\"img.example\",\"path\":\"/b/x.png\",\"rel\":\"https://x/?a=1\",\"cut\":\"abc";
  EXPECT_EQ(ReadReplyKey(r, "domain"), "img.example");
  EXPECT_EQ(ReadReplyKey(r, "path"), "/b/x.png");
  EXPECT_EQ(ReadReplyKey(r, "rel"), "https://x/?a=1");
  // The value of "cut" has no closing quote, so nothing is returned rather than the rest of the
  // string.
  EXPECT_EQ(ReadReplyKey(r, "cut"), "");
  EXPECT_EQ(ReadReplyKey(r, "none"), "");
  // The key is present but the reply ends at the colon, which still yields an empty string.
  EXPECT_EQ(ReadReplyKey("{\"k\":", "k"), "");
  EXPECT_EQ(ReadReplyKey("{\"k\": \"v\"}", "k"), "");  // one character past the colon is taken as the quote
}

// A PNG's signature and header chunk for a picture of width x height, padded to `size` bytes.
std::string PngBytes(size_t size, uint32_t width = 652, uint32_t height = 197) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&b](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char((v >> shift) & 0xFF));
  };
  be32(13);
  b += "IHDR";
  be32(width);
  be32(height);
  // Bit depth 8 and colour type 2, followed by zero compression, filter and interlace bytes.
  b += std::string("\x08\x02\x00\x00\x00", 5);
  be32(0);  // the CRC is the decoder's business
  // Padding with 'P' makes the last byte recognisable. A size below the 33 header bytes leaves the
  // string as built.
  b.resize(std::max(size, b.size()), 'P');
  return b;
}

// The default rel member carries its own trailing comma, so InfoReply("") simply leaves it out.
std::string InfoReply(const std::string& rel = "\"rel\":\"https://portal/special\",") {
  return "{\"domain\":\"localhost\"," + rel + "\"path\":\"/special/banner.png\"}";
}

TEST(SpecialInformation, DownloadsTheBannerInTheSameSession) {
  FakeTransport t;
  SpecialInformation info(t);
  t.replies.push_back(FakeTransport::Reply(InfoReply()));
  // 1025 bytes is accepted while 1024 is refused in the next test, so the image must be larger
  // than 1024 bytes.
  t.replies.push_back(FakeTransport::Reply(PngBytes(1025)));
  ASSERT_TRUE(info.Fetch());
  EXPECT_EQ(info.valid, 1);
  EXPECT_EQ(info.imageSize, 1025);
  ASSERT_NE(info.image(), nullptr);
  // Byte 1024 is the last one, a padding 'P', which shows the whole body was kept.
  EXPECT_EQ(info.image()->data()[1024], 'P');
  EXPECT_EQ(info.link, "https://portal/special");
  ASSERT_EQ(t.calls.size(), 2u);
  // A single opened session carried both the info request and the banner download.
  EXPECT_EQ(t.sessionsOpened, 1);
  EXPECT_EQ(t.calls[0].agent, u"Chara Status Check");
  EXPECT_EQ(t.calls[0].exchange.path, u"smgame/launcher/special/info");
  // The banner's host and path come straight from the info reply's domain and path members.
  EXPECT_EQ(t.calls[1].exchange.host, u"localhost");
  EXPECT_EQ(t.calls[1].exchange.path, u"/special/banner.png");
  EXPECT_EQ(t.calls[1].exchange.method, "GET");
}

TEST(SpecialInformation, RefusesSmallImagesAndMissingNames) {
  FakeTransport t;
  SpecialInformation info(t);
  t.replies.push_back(FakeTransport::Reply(InfoReply()));
  t.replies.push_back(FakeTransport::Reply(PngBytes(1024)));
  EXPECT_FALSE(info.Fetch());
  // A refused image sets valid to 0 and leaves no image.
  EXPECT_EQ(info.valid, 0);
  EXPECT_EQ(info.image(), nullptr);

  // rel missing still succeeds with an empty link.
  t.replies.push_back(FakeTransport::Reply(InfoReply("")));
  t.replies.push_back(FakeTransport::Reply(PngBytes(2000)));
  EXPECT_TRUE(info.Fetch());
  EXPECT_EQ(info.link, "");
  EXPECT_EQ(info.imageSize, 2000);

  // No domain: no image request.
  const size_t before = t.calls.size();
  t.replies.push_back(FakeTransport::Reply("{\"path\":\"/special/banner.png\"}"));
  EXPECT_FALSE(info.Fetch());
  // Only the info request went out; no image was requested.
  EXPECT_EQ(t.calls.size(), before + 1);

  // A domain that is not a host name, or a path with a line break, is not requested.
  t.replies.push_back(FakeTransport::Reply("{\"domain\":\"evil host\",\"path\":\"/a.png\"}"));
  EXPECT_FALSE(info.Fetch());
  t.replies.push_back(FakeTransport::Reply("{\"domain\":\"localhost\",\"path\":\"/a.png\r\nX-Injected: 1\"}"));
  EXPECT_FALSE(info.Fetch());
  // The two rejected replies add only their own info requests.
  EXPECT_EQ(t.calls.size(), before + 3);
  EXPECT_EQ(info.imageSize, 2000);  // the earlier image is kept until a new one replaces it
}

TEST(ServiceHttpRequest, ConvertsUpToTheFirstZeroByte) {
  FakeTransport t;
  t.replies.push_back(FakeTransport::Reply(std::string("abc\0def", 7)));
  // A default exchange under agent "A". The reply body holds a zero byte at index 3.
  const ServiceReply r = ServiceHttpRequest(t, u"A", HttpExchange{});
  EXPECT_EQ(r.status, kHttpOk);
  // The text stops at the zero byte, although the body is 7 bytes long.
  EXPECT_EQ(r.text, "abc");
  EXPECT_EQ(LoginServerRoot(), "https://localhost:44300/");
}

}  // namespace
}  // namespace vlm
