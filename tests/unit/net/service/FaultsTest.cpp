// The host transport against a hostile service (testing/service/faultservice.py, started by
// run_with_faults.py with every fault on a port of its own): each request ends within its limits
// with the failure code the launcher's callers expect, and nothing from a refused server is used.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>
#include <map>
#include <sstream>
#include <thread>

#include "net/CurlTransport.h"
#include "net/RequestRunner.h"
#include "net/ServiceHttp.h"

namespace vlm {
namespace {

std::string State() {
  const char* s = std::getenv("VLM_FAULT_STATE");
  return s ? s : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// faults.json: {"normal": 12345, ...}
std::map<std::string, uint16_t> Ports() {
  std::map<std::string, uint16_t> out;
  const std::string text = ReadFile(State() + "/faults.json");
  size_t at = 0;
  while ((at = text.find('"', at)) != std::string::npos) {
    const size_t end = text.find('"', at + 1);
    const std::string name = text.substr(at + 1, end - at - 1);
    const size_t colon = text.find(':', end);
    out[name] = uint16_t(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
    at = text.find_first_of(",}", colon);
  }
  return out;
}

TEST(HostileService, EveryRequestEndsInItsLimitsWithTheRightCode) {
  ASSERT_FALSE(State().empty()) << "run through testing/service/run_with_faults.py";
  const auto ports = Ports();
  struct Case {
    const char* fault;
    int status;
    uint32_t minMs, maxMs;
  };
  // Step time-out 5 s, request limit 10 s; a second of slack for a loaded machine.
  const Case cases[] = {
      {"normal", kHttpOk, 0, 3000},
      {"hang", kHttpSendFailed, kRequestStepTimeoutMs, kRequestStepTimeoutMs + 1500},
      {"trickle", kHttpNoBody, kRequestStepTimeoutMs, kRequestTimeLimitMs + 1500},
      {"trickle-headers", kHttpSendFailed, kRequestStepTimeoutMs, kRequestTimeLimitMs + 1500},
      {"reset", kHttpNoBody, 0, 3000},
      {"huge", kHttpNoBody, 0, 3000},  // refused at its announced length, not read
      {"redirect", kHttpNoBody, 0, 3000},
      {"garbage", kHttpSendFailed, 0, kRequestTimeLimitMs + 1500},
      {"untrusted", kHttpSendFailed, 0, 3000},
      {"wrongname", kHttpSendFailed, 0, 3000},
  };
  CurlTransport transport(State() + "/ca.pem");
  struct Outcome {
    HttpResponse r;
    uint32_t ms = 0;
  };
  std::vector<Outcome> outcomes(std::size(cases));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_TRUE(ports.count(cases[i].fault)) << cases[i].fault;
    threads.emplace_back([&, i] {
      HttpExchange ex;
      ex.host = u"localhost";
      ex.port = ports.at(cases[i].fault);
      ex.method = "GET";
      ex.path = u"smgame/gameRequest/mainte/check";
      const uint32_t start = RequestClockMs();
      auto session = transport.OpenSession(u"Server State Check");
      outcomes[i].r = session->Send(ex);
      outcomes[i].ms = RequestClockMs() - start;
    });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.fault);
    EXPECT_EQ(outcomes[i].r.status, c.status);
    EXPECT_GE(outcomes[i].ms, c.minMs);
    EXPECT_LE(outcomes[i].ms, c.maxMs);
    if (c.status == kHttpOk) EXPECT_EQ(outcomes[i].r.body, "{\"mesg\":\"\",\"status\":\"0\"}");
    else EXPECT_EQ(outcomes[i].r.body, "");
  }
  // The redirect's target was never asked, and the refused certificates' server got no request.
  const std::string log = ReadFile(State() + "/faults.log");
  EXPECT_EQ(log.find("\"host\": \"127.0.0.1"), std::string::npos) << log;
  EXPECT_EQ(log.find("\"fault\": \"untrusted\", \"host\""), std::string::npos) << log;
  EXPECT_EQ(log.find("\"fault\": \"wrongname\", \"host\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"fault\": \"redirect\", \"host\": \"localhost"), std::string::npos) << log;
}

TEST(HostileService, ARedirectIsRefusedBecauseItIsARedirect) {
  // The redirect's target answers correctly over a certificate that names 127.0.0.1, so asking
  // it directly works: the refusal above is the redirect's, not the certificate's.
  CurlTransport transport(State() + "/ca.pem");
  HttpExchange ex;
  ex.host = u"127.0.0.1";
  ex.port = Ports().at("redirect");
  ex.method = "GET";
  ex.path = u"smgame/gameRequest/mainte/check";
  const HttpResponse r = transport.OpenSession(u"A")->Send(ex);
  EXPECT_EQ(r.status, kHttpOk);
}

TEST(HostileService, ReplyCapsFailAtTheAnnouncedLength) {
  CurlTransport transport(State() + "/ca.pem");
  HttpExchange ex;
  ex.host = u"localhost";
  ex.port = Ports().at("normal");
  ex.method = "GET";
  ex.path = u"smgame/gameRequest/mainte/check";
  // The reply is 24 bytes: a cap of 24 takes it, 23 refuses it.
  ex.maxBody = 24;
  EXPECT_EQ(transport.OpenSession(u"A")->Send(ex).status, kHttpOk);
  ex.maxBody = 23;
  EXPECT_EQ(transport.OpenSession(u"A")->Send(ex).status, kHttpNoBody);
}

}  // namespace
}  // namespace vlm
