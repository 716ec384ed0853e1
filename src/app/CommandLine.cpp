/*
 * Checks the launcher's arguments and splits a raw command line into them. CheckCommandLine fills
 * launchCode and startState while it scans. It fails at once on an invalid startup token, and only
 * after the scan reports a missing token or an out-of-range launch code.
 */
#include "app/CommandLine.h"

#include "app/StartupToken.h"
#include "base/Utf.h"
#include "platform/Platform.h"

namespace vlm {

namespace {
// The part of arg after its first count characters, or empty when nothing follows; e.g.
// "-LaunchCode=7" after 12 gives "7".
std::u16string_view After(const std::u16string& arg, size_t count) {
  return count < arg.size() ? std::u16string_view(arg).substr(count) : std::u16string_view();
}
}  // namespace

int CheckCommandLine(const std::vector<std::u16string>& args, CommandLineValues& values, uint32_t now) {
  if (args.size() < 2) return kCommandLineNoToken;
  bool tokenSeen = false;
  bool outOfRange = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    if (arg.find(u"-EndStateLabel=") != std::u16string::npos) {
      values.startState = AtoiLike(After(arg, 15));
    } else if (arg.find(u"-LaunchCode=") != std::u16string::npos) {
      values.launchCode = AtoiLike(After(arg, 12));
      // Only 0 to 63 pass: 64 sets bit 6, and any negative value sets the high bits.
      if (static_cast<uint32_t>(values.launchCode) & ~0x3Fu) outOfRange = true;
    } else if (arg.find(u"-StartupToken=") != std::u16string::npos) {
      tokenSeen = true;
      const std::string token = Sys().codePage->ToAnsi(After(arg, 14));
      if (!IsValidStartupToken(token, now)) return kCommandLineNoToken;
    }
  }
  if (!tokenSeen) return kCommandLineNoToken;
  return outOfRange ? kCommandLineLaunchCodeOutOfRange : kCommandLineAccepted;
}

std::vector<std::u16string> SplitCommandLine(const std::u16string& cmd) {
  std::vector<std::u16string> args;
  size_t i = 0;
  const size_t n = cmd.size();
  // The program name: up to the next blank, or quoted without escapes.
  std::u16string first;
  // The program name gets no backslash or doubled-quote handling.
  if (i < n && cmd[i] == u'"') {
    ++i;
    while (i < n && cmd[i] != u'"') first.push_back(cmd[i++]);
    if (i < n) ++i;
  } else {
    while (i < n && cmd[i] != u' ' && cmd[i] != u'\t') first.push_back(cmd[i++]);
  }
  args.push_back(first);
  for (;;) {
    while (i < n && (cmd[i] == u' ' || cmd[i] == u'\t')) ++i;
    // Trailing blanks end the loop, so no empty argument is added; an empty command line gives
    // just one empty program name.
    if (i >= n) break;
    std::u16string arg;
    bool quoted = false;
    while (i < n) {
      size_t slashes = 0;
      while (i < n && cmd[i] == u'\\') {
        ++slashes;
        ++i;
      }
      if (i < n && cmd[i] == u'"') {
        // 2n backslashes before a quote give n backslashes and the quote toggles quoting; 2n+1
        // give n backslashes and a literal quote, e.g. a\\\"b becomes a\"b.
        arg.append(slashes / 2, u'\\');
        if (slashes % 2) {
          arg.push_back(u'"');
          ++i;
          continue;
        }
        // Inside quotes, "" gives one literal quote and quoting stays on.
        if (quoted && i + 1 < n && cmd[i + 1] == u'"') {
          arg.push_back(u'"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      // Backslashes not followed by a quote are kept as they are, including trailing ones.
      arg.append(slashes, u'\\');
      if (i >= n) break;
      if (!quoted && (cmd[i] == u' ' || cmd[i] == u'\t')) break;
      arg.push_back(cmd[i++]);
    }
    args.push_back(arg);
  }
  return args;
}

}  // namespace vlm
