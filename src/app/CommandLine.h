#pragma once
// The launcher's own command line: "-StartupToken=" (required), "-LaunchCode=", "-EndStateLabel=".
#include <cstdint>
#include <string>
#include <vector>

namespace vlm {

enum CommandLineResult : int { kCommandLineAccepted = 0, kCommandLineNoToken = 2, kCommandLineLaunchCodeOutOfRange = 3 };

struct CommandLineValues {
  int32_t launchCode = -1;
  int32_t startState = -1;
};

// args[0] is the program. Each argument is decided by the first of the three options that occurs
// anywhere in it; its value is taken from the fixed position after the option's length.
int CheckCommandLine(const std::vector<std::u16string>& args, CommandLineValues& values, uint32_t nowMilliseconds);

// Splits a Windows command line the way CommandLineToArgvW does.
std::vector<std::u16string> SplitCommandLine(const std::u16string& commandLine);

}  // namespace vlm
