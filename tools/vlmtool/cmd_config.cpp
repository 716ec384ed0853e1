// config show, config new-env
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Command.h"
#include "config/GameConfig.h"
#include "config/Scramble.h"
#include "config/Xml.h"

namespace vlmtool {
namespace {

bool ParseKey(const std::string& text, uint32_t& key) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFull) return false;
  key = static_cast<uint32_t>(v);
  return true;
}

// The stored file unscrambled: the UTF-8 XML as the game reads it. --key for per-user files.
int Show(const Args& args) {
  auto o = ParseOptions(args);
  if (o.positional.size() != 1) return Usage("config");
  std::string bytes;
  if (!ReadFileBytes(o.positional[0], bytes)) return Fail("cannot read " + o.positional[0]);
  if (o.Has("--key")) {
    uint32_t key = 0;
    if (!ParseKey(o.Get("--key"), key)) return Fail("bad key (decimal or 0x hex, 32 bits)");
    vlm::ScrambleBytesKeyed(bytes.data(), bytes.data(), bytes.size(), key);
  } else {
    vlm::ScrambleBytes(bytes.data(), bytes.data(), bytes.size());
  }
  const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  if (bytes.compare(start, 5, "<?xml") != 0)
    return Fail(o.positional[0] + ": not a scrambled XML file (wrong file or key?)");
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return 0;
}

// A launcher-wide environment option file with the defaults, byte for byte as the launcher
// writes it (UTF-8, scrambled). OUT is the path to write; the stored name is
// `vlmtool name EnvironmentOption.win32.xml`.
int NewEnv(const Args& args) {
  if (args.size() != 1) return Usage("config");
  vlm::GameConfig config;
  config.SetEnvironmentDefaults();
  std::string bytes = vlm::XmlWriteUtf8(config.EnvironmentOptionDocument().get(), u"UTF-8");
  vlm::ScrambleBytes(bytes.data(), bytes.data(), bytes.size());
  if (!WriteFileBytes(args[0], bytes)) return Fail("cannot write " + args[0]);
  return 0;
}

int Config(const Args& args) {
  if (args.empty()) return Usage("config");
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "show") return Show(rest);
  if (args[0] == "new-env") return NewEnv(rest);
  return Usage("config");
}

Registration regConfig("config", "config show [--key N] FILE | config new-env OUT", &Config);

}  // namespace
}  // namespace vlmtool
