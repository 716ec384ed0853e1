#pragma once
// vlmtool subcommands register themselves: one file per area (cmd_<area>.cpp) with
//   static vlmtool::Registration reg("name", "usage line", &Run);
// Run gets the arguments after the command name and returns the exit code (0 ok, 1 bad input,
// 2 usage); errors are one line on stderr. When what a command printed cannot be written (a full
// disk, a closed pipe), the tool says so in one line and exits with outputFailure, never 0.
#include <string>
#include <vector>

namespace vlmtool {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args);

struct Registration {
  Registration(const char* name, const char* usage, CommandFn fn, int outputFailure = 1);
};

int Fail(const std::string& message);  // prints "vlmtool: message" and returns 1
int Usage(const char* name);           // prints the usage of a command and returns 2

bool ReadFileBytes(const std::string& path, std::string& out);
// Replaces the file whole (a temporary file beside it, then a rename): a write that fails part-way
// leaves the old file as it was and no temporary file behind.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

// "--flag VALUE" options; the rest stay in order.
struct Options {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> named;  // "--key" -> value ("" for a switch)
  bool Has(const std::string& key) const;
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  std::vector<std::string> All(const std::string& key) const;
};
// switches: names of options that take no value.
Options ParseOptions(const Args& args, const std::vector<std::string>& switches = {});

}  // namespace vlmtool
