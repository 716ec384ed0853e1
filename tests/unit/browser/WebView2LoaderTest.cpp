// The WebView2 loader's detection: registry contents and files -> the runtime it uses, or none.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "web/WebView2Loader.h"

namespace vlm {
namespace {

// Turns UTF-16 text into registry-style bytes, each unit low byte first, with two zero bytes
// appended when terminator is set. For example, "C" becomes 0x43, 0x00, 0x00, 0x00.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool terminator = true) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminator) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// Answers registry reads from a map per hive and file checks from a set. It logs each hive asked
// for, in order, so tests can check the lookup order; a hive missing from the map reads as absent.
class TableProbe final : public WebView2Probe {
 public:
  // Raw value bytes per hive, as ReadFolderValue returns them.
  std::map<RegistryHive, std::vector<uint8_t>> values;
  // Full paths that FileExists reports as present.
  std::set<std::u16string> files;
  // Every hive ReadFolderValue was called with, in call order.
  std::vector<RegistryHive> asked;

  std::optional<std::vector<uint8_t>> ReadFolderValue(RegistryHive hive) override {
    asked.push_back(hive);
    const auto it = values.find(hive);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool FileExists(const std::u16string& path) override { return files.count(path) != 0; }
};

// A machine-wide runtime folder; its last component is the version detection reads.
constexpr char16_t kMachine[] = u"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\130.0.2849.80";
// A per-user runtime folder with a newer version than the machine-wide one.
constexpr char16_t kUser[] = u"C:\\users\\player\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\131.0.2903.70";

// The x86 client library under a runtime folder; each case lists these files to decide which
// runtimes count as present.
std::u16string Dll(std::u16string_view folder) {
  return std::u16string(folder) + u"\\EBWebView\\x86\\EmbeddedBrowserWebView.dll";
}

// One detection scenario: the registry values, the files present, and the expected folder and
// version.
struct DetectionCase {
  const char* name;
  std::optional<std::u16string> user;     // HKCU's EBWebView value (terminated UTF-16)
  std::optional<std::u16string> machine;  // HKLM's
  std::vector<std::u16string> files;
  std::optional<std::u16string> folder;   // the chosen runtime's folder, or none
  // Empty when no runtime is expected.
  std::u16string version;
};

TEST(WebView2Loader, DetectionTable) {
  const std::u16string machine = kMachine;
  const std::u16string user = kUser;
  const std::u16string old85 = u"C:\\Program Files\\Microsoft\\EdgeWebView\\Application\\85.0.564.70";
  const std::u16string justOld = u"C:\\rt\\86.0.615.99";
  const std::u16string minimum = u"C:\\rt\\86.0.616.0";
  const std::u16string zero = u"C:\\rt\\0.0.0.0";
  const std::vector<DetectionCase> cases = {
      {"nothing installed", std::nullopt, std::nullopt, {}, std::nullopt, u""},
      {"per machine", std::nullopt, machine, {Dll(machine)}, machine, u"130.0.2849.80"},
      {"per user", user, std::nullopt, {Dll(user)}, user, u"131.0.2903.70"},
      {"per user wins over per machine", user, machine, {Dll(user), Dll(machine)}, user, u"131.0.2903.70"},
      {"per user without its library: per machine", user, machine, {Dll(machine)}, machine, u"130.0.2849.80"},
      {"per machine without its library", std::nullopt, machine, {}, std::nullopt, u""},
      {"only the 64-bit library", std::nullopt, machine,
       {machine + u"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"}, std::nullopt, u""},
      {"older than 86.0.616.0", std::nullopt, old85, {Dll(old85)}, std::nullopt, u""},
      {"one below the minimum", std::nullopt, justOld, {Dll(justOld)}, std::nullopt, u""},
      {"exactly the minimum", std::nullopt, minimum, {Dll(minimum)}, minimum, u"86.0.616.0"},
      {"0.0.0.0 (uninstalled)", std::nullopt, zero, {Dll(zero)}, std::nullopt, u""},
      {"too old per user, good per machine", old85, machine, {Dll(old85), Dll(machine)}, machine, u"130.0.2849.80"},
      {"folder with a trailing backslash", std::nullopt, machine + u"\\", {Dll(machine)}, machine + u"\\",
       u"130.0.2849.80"},
      {"three numbers", std::nullopt, u"C:\\rt\\130.0.2849", {Dll(u"C:\\rt\\130.0.2849")}, std::nullopt, u""},
      {"five numbers", std::nullopt, u"C:\\rt\\130.0.2849.80.1", {Dll(u"C:\\rt\\130.0.2849.80.1")}, std::nullopt,
       u""},
      {"a letter in the version", std::nullopt, u"C:\\rt\\130.0.2849.8a", {Dll(u"C:\\rt\\130.0.2849.8a")},
       std::nullopt, u""},
      {"an empty number", std::nullopt, u"C:\\rt\\130..2849.80", {Dll(u"C:\\rt\\130..2849.80")}, std::nullopt, u""},
      {"a number past 32 bits", std::nullopt, u"C:\\rt\\4294967296.0.0.0", {Dll(u"C:\\rt\\4294967296.0.0.0")},
       std::nullopt, u""},
      {"a version with no folder", std::nullopt, u"130.0.2849.80", {Dll(u"130.0.2849.80")}, u"130.0.2849.80",
       u"130.0.2849.80"},
      {"an empty value", std::nullopt, u"", {u"\\EBWebView\\x86\\EmbeddedBrowserWebView.dll"}, std::nullopt, u""},
  };
  for (const auto& c : cases) {
    TableProbe probe;
    // A case without a value leaves the hive out of the map, so the probe reports that value as
    // absent.
    if (c.user) probe.values[RegistryHive::CurrentUser] = Utf16Bytes(*c.user);
    if (c.machine) probe.values[RegistryHive::LocalMachine] = Utf16Bytes(*c.machine);
    // The "an empty value" case still lists the library path an empty folder would give, so the
    // rejection comes from the version and not from a missing file.
    probe.files.insert(c.files.begin(), c.files.end());
    const std::optional<WebView2Runtime> found = FindWebView2Runtime(probe);
    ASSERT_EQ(found.has_value(), c.folder.has_value()) << c.name;
    if (!found) continue;
    EXPECT_EQ(found->folder, *c.folder) << c.name;
    EXPECT_EQ(found->version, c.version) << c.name;
    // The returned library path must be the one built from the expected folder and one of the
    // files the probe knows.
    EXPECT_EQ(found->clientLibrary, WebView2ClientLibraryPath(*c.folder)) << c.name;
    EXPECT_TRUE(probe.files.count(found->clientLibrary)) << c.name;
  }
}

// With a usable per-user runtime, only the current user's hive is read. With nothing installed,
// both hives are read, the user's first.
TEST(WebView2Loader, AsksTheCurrentUserFirstAndStopsAtTheFirstRuntime) {
  TableProbe probe;
  probe.values[RegistryHive::CurrentUser] = Utf16Bytes(kUser);
  probe.values[RegistryHive::LocalMachine] = Utf16Bytes(kMachine);
  probe.files = {Dll(kUser), Dll(kMachine)};
  ASSERT_TRUE(FindWebView2Runtime(probe));
  EXPECT_EQ(probe.asked, std::vector<RegistryHive>{RegistryHive::CurrentUser});

  TableProbe none;
  EXPECT_FALSE(FindWebView2Runtime(none));
  EXPECT_EQ(none.asked, (std::vector<RegistryHive>{RegistryHive::CurrentUser, RegistryHive::LocalMachine}));
}

// The registry's bytes as they come: with or without terminator, odd lengths, data after a NUL.
TEST(WebView2Loader, RegistryStringsReadToTheirExactEnd) {
  const std::u16string folder = kMachine;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::u16string text;
  };
  // An unterminated value followed by one stray byte; the half unit must be dropped.
  std::vector<uint8_t> odd = Utf16Bytes(folder, false);
  odd.push_back(0x41);
  // A terminated string followed by "junk"; reading must stop at the first NUL.
  std::vector<uint8_t> afterNul = Utf16Bytes(u"C:\\rt\\130.0.2849.80");
  const std::vector<uint8_t> tail = Utf16Bytes(u"junk", false);
  afterNul.insert(afterNul.end(), tail.begin(), tail.end());
  // A single byte makes no complete unit and a lone terminator is empty text, so both read as "".
  const std::vector<Case> cases = {
      {"terminated", Utf16Bytes(folder), folder},
      {"no terminator", Utf16Bytes(folder, false), folder},
      {"an odd last byte", odd, folder},
      {"text after a NUL", afterNul, u"C:\\rt\\130.0.2849.80"},
      {"empty", {}, u""},
      {"one byte", {0x43}, u""},
      {"only a terminator", {0, 0}, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(RegistryStringFromBytes(c.bytes), c.text) << c.name;

  // A value without terminator whose last character is the version's last digit still counts.
  TableProbe probe;
  // Without a terminator, the final unit is the '0' of "80". Losing it would give the version
  // 130.0.2849.8 and change the result.
  probe.values[RegistryHive::LocalMachine] = Utf16Bytes(folder, false);
  probe.files = {Dll(folder)};
  const auto found = FindWebView2Runtime(probe);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, u"130.0.2849.80");
}

// A version is four dot-separated decimal numbers up to 4294967295. Empty text, three numbers, a
// leading or trailing dot, spaces, signs and letters are all rejected.
TEST(WebView2Loader, VersionsAndPaths) {
  EXPECT_EQ(ParseWebView2Version(u"130.0.2849.80"), (WebView2Version{130, 0, 2849, 80}));
  EXPECT_EQ(ParseWebView2Version(u"4294967295.0.0.1"), (WebView2Version{4294967295u, 0, 0, 1}));
  for (const char16_t* bad : {u"", u"1.2.3", u"1.2.3.4.", u".1.2.3", u"1.2.3.4 ", u" 1.2.3.4", u"1.-2.3.4", u"1.2.3.x"}) {
    EXPECT_FALSE(ParseWebView2Version(bad)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  }
  // Both backslash and slash separate components and trailing separators are skipped; a lone
  // separator yields an empty component.
  EXPECT_EQ(LastPathComponent(u"C:\\a\\b\\1.2.3.4"), u"1.2.3.4");
  EXPECT_EQ(LastPathComponent(u"C:/a/1.2.3.4//"), u"1.2.3.4");
  EXPECT_EQ(LastPathComponent(u"1.2.3.4"), u"1.2.3.4");
  EXPECT_EQ(LastPathComponent(u"\\"), u"");
  EXPECT_EQ(WebView2ClientLibraryPath(u"C:\\rt\\1.2.3.4"), u"C:\\rt\\1.2.3.4\\EBWebView\\x86\\EmbeddedBrowserWebView.dll");
  // A folder ending in a backslash does not get a second one before the library's relative path.
  EXPECT_EQ(WebView2ClientLibraryPath(u"C:\\rt\\1.2.3.4\\"), u"C:\\rt\\1.2.3.4\\EBWebView\\x86\\EmbeddedBrowserWebView.dll");
}

}  // namespace
}  // namespace vlm
