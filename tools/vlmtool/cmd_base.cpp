// name, scramble, unscramble, etp
#include <cstdlib>
#include <string>

#include "Command.h"
#include "config/Scramble.h"
#include "core/Etp.h"
#include "core/EtpSource.h"

namespace vlmtool {
namespace {

// Prints the stored name of one logical file name. Any other number of arguments prints the usage
// and gives 2.
int Name(const Args& args) {
  if (args.size() != 1) return Usage("name");
  std::printf("%s\n", vlm::ScrambleFileName(args[0]).c_str());
  return 0;
}

// strtoull with base 0 takes decimal, 0x hex or leading-0 octal. Empty text, trailing characters
// or a value above 32 bits give false. For example, "0x1F" gives 31 and "12abc" is rejected.
bool ParseKey(const std::string& text, uint32_t& key) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFull) return false;
  key = static_cast<uint32_t>(v);
  return true;
}

// name is used only for the usage message. scramble and unscramble run this same code, which
// applies the same in-place transform, keyed when --key is given. The whole file is read,
// transformed and then written through WriteFileBytes, so a failed write leaves OUT as it was.
int Scramble(const Args& args, const char* name) {
  auto o = ParseOptions(args);
  if (o.positional.size() != 2) return Usage(name);
  std::string bytes;
  if (!ReadFileBytes(o.positional[0], bytes)) return Fail("cannot read " + o.positional[0]);
  if (o.Has("--key")) {
    uint32_t key = 0;
    if (!ParseKey(o.Get("--key"), key)) return Fail("bad key (decimal or 0x hex, 32 bits)");
    vlm::ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), key);
  } else {
    vlm::ScrambleBytes(bytes.data(), bytes.data(), bytes.size());
  }
  if (!WriteFileBytes(o.positional[1], bytes)) return Fail("cannot write " + o.positional[1]);
  return 0;
}
int ScrambleCmd(const Args& a) { return Scramble(a, "scramble"); }
int UnscrambleCmd(const Args& a) { return Scramble(a, "unscramble"); }

// "dump PACK" accepts a file whose first four bytes are "EVTX" or "XTVE". It prints one line per
// text: the number, a tab, then the escaped text. Any other form than dump or build gives the
// usage.
int Etp(const Args& args) {
  if (args.size() >= 2 && args[0] == "dump" && args.size() == 2) {
    std::string bytes;
    if (!ReadFileBytes(args[1], bytes)) return Fail("cannot read " + args[1]);
    if (bytes.size() < 4 || (bytes.compare(0, 4, "EVTX") != 0 && bytes.compare(0, 4, "XTVE") != 0))
      return Fail("not an ETP pack: " + args[1]);
    vlm::EtpResourceUtil pack;
    pack.ReadPack(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (const auto& [number, text] : pack.Texts())
      std::printf("%u\t%s\n", number, vlm::EscapeMessageText(text).c_str());
    return 0;
  }
  // build parses only the arguments after "build". Without --deploy the values map stays empty,
  // and the source is parsed with no deployment values.
  if (args.size() >= 3 && args[0] == "build") {
    auto o = ParseOptions(Args(args.begin() + 1, args.end()));
    if (o.positional.size() != 2) return Usage("etp");
    std::string source, ini;
    if (!ReadFileBytes(o.positional[0], source)) return Fail("cannot read " + o.positional[0]);
    std::map<std::string, std::string> values;
    if (o.Has("--deploy")) {
      if (!ReadFileBytes(o.Get("--deploy"), ini)) return Fail("cannot read " + o.Get("--deploy"));
      values = vlm::ParseDeploymentValues(ini);
    }
    auto parsed = vlm::ParseMessageSource(source, values);
    if (!parsed.error.empty()) return Fail(o.positional[0] + ": " + parsed.error);
    auto pack = vlm::BuildEtpPack(parsed.entries);
    if (!WriteFileBytes(o.positional[1], std::string(pack.begin(), pack.end())))
      return Fail("cannot write " + o.positional[1]);
    return 0;
  }
  return Usage("etp");
}

// These registrations run during static initialization, so each command exists as soon as the tool
// starts.
Registration regName("name", "name LOGICAL", &Name);
Registration regScr("scramble", "scramble [--key N] IN OUT", &ScrambleCmd);
Registration regUnscr("unscramble", "unscramble [--key N] IN OUT", &UnscrambleCmd);
Registration regEtp("etp", "etp dump PACK | etp build [--deploy INI] SOURCE OUT", &Etp);

}  // namespace
}  // namespace vlmtool
