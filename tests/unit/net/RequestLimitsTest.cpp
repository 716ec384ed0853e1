// The limits around every service request: the worker thread and its time limit, the caps, the
// banner's format and size, and the values that may go into request headers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "FakeTransport.h"
#include "net/DeviceToken.h"
#include "net/RequestRunner.h"
#include "net/ServerState.h"
#include "net/ServiceHttp.h"

namespace vlm {
namespace {

using test::FakeTransport;

// Released by the test once it has seen the wait end; a stalled worker then finishes.
struct Gate {
  std::atomic<bool> open{false};
  void Hold() const {
    while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
};

TEST(BackgroundRequest, RunsOnAWorkerAndHandsBackItsResult) {
  const auto caller = std::this_thread::get_id();
  BackgroundRequest<std::thread::id> r([](RequestProgress&) { return std::this_thread::get_id(); });
  const std::optional<std::thread::id>& worker = r.Wait();
  ASSERT_TRUE(worker.has_value());
  EXPECT_NE(*worker, caller);
  EXPECT_TRUE(r.Finished());
}

TEST(BackgroundRequest, GivesUpWhenTheRequestInFlightPassesItsLimit) {
  for (bool headers : {false, true}) {
    SCOPED_TRACE(headers ? "stalled in the body" : "stalled before the headers");
    auto gate = std::make_shared<Gate>();
    const uint32_t start = RequestClockMs();
    {
      BackgroundRequest<int> r(
          [gate, headers](RequestProgress& p) {
            p.Begin();
            if (headers) p.HeadersIn();
            gate->Hold();
            return 1;
          },
          300);
      EXPECT_FALSE(r.Wait().has_value());
      const uint32_t spent = RequestClockMs() - start;
      EXPECT_GE(spent, 300u);
      EXPECT_LT(spent, 1500u);
      EXPECT_EQ(r.Progress().HeadersReceived(), headers);
      EXPECT_FALSE(r.Finished());
    }  // the worker is let go while it still runs
    gate->open = true;
  }
}

TEST(BackgroundRequest, TheLimitRunsPerRequestNotBetweenThem) {
  // Two requests of 200 ms each and local work of 300 ms between them: 700 ms in all, but no
  // request passes the 300 ms limit.
  BackgroundRequest<int> r(
      [](RequestProgress& p) {
        for (int i = 0; i < 2; ++i) {
          p.Begin();
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          p.End();
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return 7;
      },
      300);
  ASSERT_TRUE(r.Wait().has_value());
  EXPECT_EQ(*r.Wait(), 7);
}

// Every use gives up at the ten-second limit, whatever the transport does; they run side by side
// here so the test takes the limit once.
TEST(RequestLimits, EveryUseGivesUpAtTheTimeLimit) {
  auto gate = std::make_shared<Gate>();
  auto stall = [gate](bool headers) {
    return [gate, headers](const HttpExchange& ex) {
      if (ex.progress && headers) ex.progress->HeadersIn();
      gate->Hold();
      return FakeTransport::Failure(kHttpSendFailed);
    };
  };
  // The workers given up on still run in the transports' answers after the test, and may still be
  // there when the process exits: the transports (and through their answers the gate) are never
  // destroyed, or a late worker reads freed memory while the static destructors run.
  static FakeTransport* const transports = new FakeTransport[4];
  FakeTransport &beforeHeaders = transports[0], &inBody = transports[1], &state = transports[2],
                &special = transports[3];
  beforeHeaders.answer = stall(false);
  inBody.answer = stall(true);
  state.answer = stall(false);
  special.answer = stall(true);
  int beforeResult = 0, bodyResult = 0;
  bool stateResult = true, specialResult = true;
  uint32_t spent[4] = {};
  auto timed = [&spent](int i, auto fn) {
    return std::thread([&spent, i, fn] {
      const uint32_t start = RequestClockMs();
      fn();
      spent[i] = RequestClockMs() - start;
    });
  };
  std::thread threads[] = {
      timed(0, [&] { std::string t, s; beforeResult = DeviceTokenChecker(beforeHeaders).Request(1, t, s, "", ""); }),
      timed(1, [&] { std::string t, s; bodyResult = DeviceTokenChecker(inBody).Request(2, t, s, "", ""); }),
      timed(2, [&] { stateResult = ServerStateChecker(state).Check(""); }),
      timed(3, [&] { specialResult = SpecialInformation(special).Fetch(); }),
  };
  for (auto& t : threads) t.join();
  gate->open = true;
  EXPECT_EQ(beforeResult, kHttpSendFailed);
  EXPECT_EQ(bodyResult, kHttpNoBody);
  EXPECT_FALSE(stateResult);
  EXPECT_FALSE(specialResult);
  for (uint32_t ms : spent) {
    EXPECT_GE(ms, kRequestTimeLimitMs);
    EXPECT_LT(ms, kRequestTimeLimitMs + 1500);
  }
}

std::string Png(uint32_t width, uint32_t height, size_t size = 2000) {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&b](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(char((v >> shift) & 0xFF));
  };
  be32(13);
  b += "IHDR";
  be32(width);
  be32(height);
  b += std::string("\x08\x06\x00\x00\x00", 5);
  be32(0);
  if (b.size() < size) b.resize(size, '\0');
  return b;
}

TEST(Banner, OnlyAPngThatFitsTheBannerArea) {
  const std::string gif = "GIF89a" + std::string(2000, '\0');
  const std::string jpeg = "\xff\xd8\xff\xe0" + std::string(2000, '\0');
  std::string longHeader = Png(10, 10);
  longHeader[11] = 14;  // IHDR length 14
  std::string notFirst = Png(10, 10);
  notFirst.replace(12, 4, "tEXt");
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  } const cases[] = {
      {"652 x 197", Png(652, 197), true},
      {"1 x 1", Png(1, 1), true},
      {"653 wide", Png(653, 197), false},
      {"198 high", Png(652, 198), false},
      {"no width", Png(0, 10), false},
      {"no height", Png(10, 0), false},
      {"huge", Png(0xFFFFFFFFu, 0xFFFFFFFFu), false},
      {"GIF", gif, false},
      {"JPEG", jpeg, false},
      {"IHDR of another length", longHeader, false},
      {"another chunk first", notFirst, false},
      {"signature only", std::string("\x89PNG\r\n\x1a\n", 8), false},
      // The header ends with its CRC at byte 33: exactly that much is enough, one less is not.
      {"header to its last byte", Png(10, 10, 0).substr(0, 33), true},
      {"header one byte short", Png(10, 10, 0).substr(0, 32), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAcceptableBanner(c.bytes), c.ok) << c.name;
}

std::string Info() { return "{\"domain\":\"localhost\",\"rel\":\"https://portal/x\",\"path\":\"/b.png\"}"; }

TEST(Banner, FetchTakesOnlyWhatFitsAndWhatArrived) {
  struct Case {
    const char* name;
    HttpResponse reply;
    bool ok;
  };
  HttpResponse overCap = FakeTransport::Reply(Png(10, 10, kBannerReplyCap + 1));
  HttpResponse atCap = FakeTransport::Reply(Png(10, 10, kBannerReplyCap));
  HttpResponse cutShort = FakeTransport::Reply(Png(10, 10, 3000));
  cutShort.contentLength = 4000;  // a transport that broke its word: less than announced
  HttpResponse tooLong = FakeTransport::Reply(Png(10, 10, 3000));
  tooLong.contentLength = 2000;  // or more
  const Case cases[] = {
      {"at the cap", atCap, true},
      {"over the cap", overCap, false},
      {"shorter than announced", cutShort, false},
      {"longer than announced", tooLong, false},
      {"a GIF", FakeTransport::Reply("GIF89a" + std::string(3000, 'x')), false},
      {"too wide", FakeTransport::Reply(Png(700, 100)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTransport t;
    t.replies.push_back(FakeTransport::Reply(Info()));
    t.replies.push_back(c.reply);
    SpecialInformation info(t);
    EXPECT_EQ(info.Fetch(), c.ok);
    EXPECT_EQ(info.image() != nullptr, c.ok);
    if (c.ok) EXPECT_EQ(size_t(info.imageSize), c.reply.body.size());
    ASSERT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[0].exchange.maxBody, kServiceReplyCap);
    EXPECT_EQ(t.calls[1].exchange.maxBody, kBannerReplyCap);
    EXPECT_NE(t.calls[1].exchange.progress, nullptr);
  }
}

TEST(DeviceRequest, HeaderValuesWithControlCharactersAreRefused) {
  struct Case {
    const char* name;
    int mode;
    LoginParams p;
    bool ok;
  };
  auto params = [](std::string sessid, std::string deviceid, std::string token) {
    LoginParams p;
    p.sessid = std::move(sessid);
    p.deviceid = std::move(deviceid);
    p.easyplayid = std::move(token);
    return p;
  };
  const Case cases[] = {
      {"plain", 4, params("sid", "dev", ""), true},
      {"plain with blanks and symbols", 5, params("", "d e-v", "t~!@#\x80\xff"), true},
      {"session with CR LF", 4, params("sid\r\nX: 1", "dev", ""), false},
      {"session with LF", 4, params("sid\n", "dev", ""), false},
      {"device id with a tab", 4, params("sid", "d\tev", ""), false},
      {"device id with a zero byte", 5, params("", std::string("d\0v", 3), "tok"), false},
      {"device token with CR", 5, params("", "dev", "tok\r"), false},
      {"device token with DEL", 5, params("", "dev", "tok\x7f"), false},
      // Values a mode does not send do not matter.
      {"token with LF in mode 4", 4, params("sid", "dev", "tok\n"), true},
      {"session with LF in mode 5", 5, params("sid\n", "dev", "tok"), true},
      {"other modes send no values", 2, params("a\n", "b\n", "c\n"), true},
  };
  for (const Case& c : cases) {
    std::string headers = "old", body = "old";
    EXPECT_EQ(BuildDeviceRequest(headers, body, c.mode, c.p), c.ok) << c.name;
    if (!c.ok) EXPECT_EQ(body, "") << c.name;
    EXPECT_EQ(headers.find("X: 1"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace vlm
