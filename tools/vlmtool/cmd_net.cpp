// service status, session encode, code encipher: the launcher's service requests and encodings,
// for support and for checking a service by hand.
#include <cstdio>
#include <memory>
#include <string>

#include "Command.h"
#include "net/ServerState.h"
#include "net/SessionIdEncoder.h"
#include "net/TokenCipher.h"
#if !defined(_WIN32)
#include "net/CurlTransport.h"
#endif

namespace vlmtool {
namespace {

// The maintenance check and the special information against the deployment's hosts.
// "--hash H": the id hash to send (a POST); "--ca FILE" (host build): a CA bundle to trust.
int ServiceCmd(const Args& args) {
  auto o = ParseOptions(args);
  if (o.positional.size() != 1 || o.positional[0] != "status") return Usage("service");
#if defined(_WIN32)
  if (o.Has("--ca")) return Fail("--ca is for the host build; Windows trusts its own certificate store");
  vlm::HttpTransport& transport = vlm::DefaultHttpTransport();
#else
  vlm::CurlTransport curl(o.Get("--ca"));
  vlm::HttpTransport& transport = curl;
#endif
  vlm::ServerStateChecker checker(transport);
  if (!checker.Check(o.Get("--hash"))) {
    std::printf("maintenance check: failed (the launcher would show VM-11004)\n");
    return 1;
  }
  std::printf("status %d\nmessage %s\n", checker.status, checker.text.c_str());
  vlm::SpecialInformation info(transport);
  const bool ok = info.Fetch();
  std::printf("special information: %s\nlink %s\nimage %d bytes\n", ok ? "ok" : "failed", info.link.c_str(),
              info.imageSize < 0 ? 0 : info.imageSize);
  return 0;
}

// The -SessionID= value the game would get for a session id (this minute, or "--minute M").
int SessionCmd(const Args& args) {
  auto o = ParseOptions(args);
  if (o.positional.size() != 2 || o.positional[0] != "encode") return Usage("session");
  int64_t minute = TSL::cis::SessionIdEncoder::CurrentMinute();
  if (o.Has("--minute")) {
    try {
      minute = std::stoll(o.Get("--minute"));
    } catch (...) {
      return Fail("--minute takes a number of minutes since 1970");
    }
  }
  const TSL::cis::SessionIdEncoder enc(o.positional[1], minute);
  if (enc.Encoded()[0] == '\0') return Fail("a session id has 56 hexadecimal digits");
  std::printf("%s\n", enc.Encoded());
  return 0;
}

// The enciphered easy-play code as the login page receives it.
int CodeCmd(const Args& args) {
  auto o = ParseOptions(args);
  if (o.positional.size() != 2 || o.positional[0] != "encipher" || !o.Has("--id") || !o.Has("--token")) {
    return Usage("code");
  }
  std::string hex;
  if (!vlm::EncipherToken(o.positional[1], o.Get("--id"), o.Get("--token"), hex)) {
    return Fail("no SHA-256 provider (the launcher would report -13)");
  }
  std::printf("%s\n", hex.c_str());
  return 0;
}

Registration serviceReg("service", "service status [--hash IDHASH] [--ca FILE]", &ServiceCmd);
Registration sessionReg("session", "session encode SID [--minute M]", &SessionCmd);
Registration codeReg("code", "code encipher CODE --id ID --token TOKEN", &CodeCmd);

}  // namespace
}  // namespace vlmtool
