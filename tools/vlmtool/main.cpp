// vlmtool: reads and writes the launcher's file formats, for support and for our tests.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "Command.h"
#include "platform/Platform.h"

namespace vlmtool {
namespace {
// outputFailure is the exit code main returns when stdout cannot be flushed, replacing the
// command's own code.
struct Entry {
  const char* usage;
  CommandFn fn;
  int outputFailure;
};
// A function-local static guarantees the map exists before any other file's static Registration
// object inserts into it, whatever the order of static initialization.
std::map<std::string, Entry>& Commands() {
  static std::map<std::string, Entry> commands;
  return commands;
}
}  // namespace

Registration::Registration(const char* name, const char* usage, CommandFn fn, int outputFailure) {
  // Registering the same name twice keeps the later entry.
  Commands()[name] = {usage, fn, outputFailure};
}

// Fail exits with 1 and Usage with 2, so callers can tell bad input from misuse.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vlmtool: %s\n", message.c_str());
  return 1;
}

int Usage(const char* name) {
  auto it = Commands().find(name);
  // An unregistered name is printed as it is instead of a usage line.
  std::fprintf(stderr, "usage: vlmtool %s\n", it == Commands().end() ? name : it->second.usage);
  return 2;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Reads the whole file in binary mode; an empty file gives an empty string and still returns
  // true.
  out.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  return vlm::Sys().files->WriteFileAtomic(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

bool Options::Has(const std::string& key) const {
  for (const auto& [k, v] : named)
    if (k == key) return true;
  return false;
}
// Returns the first occurrence only; All collects every occurrence in order.
std::string Options::Get(const std::string& key, const std::string& fallback) const {
  for (const auto& [k, v] : named)
    if (k == key) return v;
  return fallback;
}
std::vector<std::string> Options::All(const std::string& key) const {
  std::vector<std::string> out;
  for (const auto& [k, v] : named)
    if (k == key) out.push_back(v);
  return out;
}

// A token is named when it starts with "--" and is longer than two characters, so a bare "--" is
// positional. A non-switch option always consumes the next token, even "--mac": "--salt --mac"
// sets the salt to "--mac". An option that comes last gets an empty value.
Options ParseOptions(const Args& args, const std::vector<std::string>& switches) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      bool isSwitch = false;
      for (const auto& s : switches) isSwitch = isSwitch || s == a;
      if (isSwitch || i + 1 >= args.size()) {
        o.named.emplace_back(a, "");
      } else {
        o.named.emplace_back(a, args[i + 1]);
        ++i;
      }
    } else {
      o.positional.push_back(a);
    }
  }
  return o;
}

}  // namespace vlmtool

int main(int argc, char** argv) {
  using namespace vlmtool;
  // A missing or unknown command lists every usage line in name order and exits with 2.
  if (argc < 2 || Commands().find(argv[1]) == Commands().end()) {
    std::fprintf(stderr, "usage: vlmtool COMMAND ...\ncommands:\n");
    for (const auto& [name, e] : Commands()) std::fprintf(stderr, "  %s\n", e.usage);
    return 2;
  }
  Args args(argv + 2, argv + argc);
  const Entry& command = Commands()[argv[1]];
  int code = 0;
  // An exception escaping a command becomes a stderr message and exit code 1.
  try {
    code = command.fn(args);
  } catch (const std::exception& e) {
    code = Fail(e.what());
  }
  // printf only fills a buffer: whether the report reached its file shows at the flush.
  errno = 0;
  // errno is cleared first, so any reason printed comes from the flush and not from an earlier
  // call.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "vlmtool: cannot write the output%s%s\n", error ? ": " : "", error ? std::strerror(error) : "");
    return command.outputFailure;
  }
  return code;
}
