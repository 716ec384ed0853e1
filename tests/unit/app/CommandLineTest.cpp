/*
 * Tests CheckCommandLine, which checks the launcher's arguments against a startup token and a
 * given current time and fills CommandLineValues. It also tests SplitCommandLine, which splits a
 * raw command line by the Windows quoting rules. Each test runs a table of cases, and every case
 * carries its own expected result and values.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/StartupToken.h"
#include "base/Utf.h"

namespace vlm {
namespace {

// Fixed current time for the token checks; the tokens from Token() are made 1000 before it.
constexpr uint32_t kNow = 300000;

std::u16string Token() { return u"-StartupToken=" + AsciiToU16(MakeStartupToken(kNow - 1000, 42)); }

// The result is 0 with a valid token, 2 with a missing or bad one, and 3 when the launch code
// falls outside 0 to 63. Values are filled even when the result is not 0, as in "no token", which
// still records launch code 5. A bad token ends the walk before the later label is read.
TEST(CheckCommandLine, Outcomes) {
  struct Case {
    const char* name;
    std::vector<std::u16string> args;
    int result;
    int launchCode, startState;
  } cases[] = {
      {"program only", {u"VLMLauncher.exe"}, 2, -1, -1},
      {"no token", {u"x", u"-LaunchCode=5"}, 2, 5, -1},
      {"token", {u"x", Token()}, 0, -1, -1},
      {"launch code 63", {u"x", Token(), u"-LaunchCode=63"}, 0, 63, -1},
      {"launch code 64", {u"x", Token(), u"-LaunchCode=64"}, 3, 64, -1},
      {"negative launch code", {u"x", u"-LaunchCode=-1", Token()}, 3, -1, -1},
      {"end state", {u"x", u"-EndStateLabel=6", Token()}, 0, -1, 6},
      {"bad token stops the walk", {u"x", u"-StartupToken=zzzzzzzz", u"-EndStateLabel=7"}, 2, -1, -1},
      {"option inside an argument keeps the fixed position", {u"x", u"ab-EndStateLabel=5", Token()}, 0, -1, 0},
      {"unknown arguments ignored", {u"x", u"hidden", Token(), u"12345"}, 0, -1, -1},
      {"end state label wins over a token in the same argument", {u"x", u"-EndStateLabel=6" + Token()}, 2, -1, 6},
  };
  for (const auto& c : cases) {
    CommandLineValues v;
    EXPECT_EQ(CheckCommandLine(c.args, v, kNow), c.result) << c.name;
    EXPECT_EQ(v.launchCode, c.launchCode) << c.name;
    EXPECT_EQ(v.startState, c.startState) << c.name;
  }
}

TEST(CheckCommandLine, StaleTokenIsRefused) {
  CommandLineValues v;
  // A token made 61000 before kNow is refused, while one made 1000 before it is accepted.
  std::vector<std::u16string> args = {u"x", u"-StartupToken=" + AsciiToU16(MakeStartupToken(kNow - 61000, 1))};
  EXPECT_EQ(CheckCommandLine(args, v, kNow), 2);
}

// Two backslashes before a quote give one backslash and toggle quoting, so e\\"f g" becomes e\f g.
// An unterminated quote runs to the end of the line, and a trailing space adds no empty argument.
TEST(SplitCommandLine, WindowsRules) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> args;
  } cases[] = {
      {u"VLMLauncher.exe -StartupToken=abc", {u"VLMLauncher.exe", u"-StartupToken=abc"}},
      {u"\"C:\\Program Files\\x.exe\" a  b", {u"C:\\Program Files\\x.exe", u"a", u"b"}},
      {u"x \"a b\" c\\\"d e\\\\\"f g\"", {u"x", u"a b", u"c\"d", u"e\\f g"}},
      {u"x \"unterminated", {u"x", u"unterminated"}},
      {u"x ", {u"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args);
}

}  // namespace
}  // namespace vlm
