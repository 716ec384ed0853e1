/*
 * Gives each config test a GameConfig whose files live in a temporary folder. SetUp points the
 * fake platform's Documents and AppData folders into that directory, loads a three-entry message
 * pack, sets the launcher profile file, attaches a FakeDisplay and creates the launcher-wide
 * save/Conf and save/OfflineConf folders. The helpers write and read environment option files
 * scrambled, as they are stored on disk, and EnvXml builds file text in the layout the game
 * writes. TearDown resets the profile file path to empty after each test.
 */
#pragma once
// A GameConfig over a temporary "My Games" folder, a fake display and a small message pack.
#include <gtest/gtest.h>

#include <string>

#include "core/Paths.h"
#include "core/Settings.h"
#include "config/GameConfig.h"
#include "config/Scramble.h"
#include "platform/Platform.h"
#include "core/Etp.h"
#include "FakePorts.h"

namespace vlm::test {

// Returns whatever info holds; until Monitor is called, no current monitor is reported.
class FakeDisplay final : public DisplayModePort {
 public:
  DisplayModeInfo info;
  DisplayModeInfo QueryDisplayModes() override { return info; }
  // Reports a current monitor of the given size.
  void Monitor(int w, int h) {
    info.haveCurrent = true;
    info.monitor = {w, h};
  }
};

// The XML declaration line that starts each environment file; tests also use it to build foreign
// files.
inline const char kDeclLine[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.shellFolders.personal = Sys().codePage->ToWide(dir.path() + "Documents");
    fake.shellFolders.appData = Sys().codePage->ToWide(dir.path() + "AppData/Roaming");
    // The pack is stored under resource type "ETP" and id 266, the catalogue id loaded next, so
    // its entries become the messages the config code looks up.
    fake.resources.data[{"ETP", 266}] = BuildEtpPack({
        {302654, "\xE8\xA7\xA3\xE5\x83\x8F\xE5\xBA\xA6\xE3\x80\x8C%s\xE3\x80\x8D"},  // 解像度「%s」
        {302690, "\xE7\xA2\xBA\xE8\xAA\x8D"},                                        // 確認
        {302697, "virtual full screen scale corrected"},
    });
    ASSERT_TRUE(LoadMessageCatalogue({266}));
    SetProfileFile(Sys().codePage->ToWide(dir.path() + "launcher.ini"));
    config.displayModes = &display;
    // Folder -1 is the launcher-wide one, whose offline copies go under save/OfflineConf.
    EnsureFolder(PlayerFolder(-1) + "save/Conf/");
    EnsureFolder(PlayerFolder(-1) + "save/OfflineConf/");
  }
  void TearDown() override { SetProfileFile(u""); }

  std::string EnvPath(int folder, bool offline = false) const {
    return GameConfig::ConfFile(folder, kEnvironmentOptionFile, offline);
  }
  // Stores a file the way the game does: scrambled, under the scrambled name.
  void WriteEnv(int folder, std::string text) const {
    EnsureFolder(PlayerFolder(folder) + "save/Conf/");
    // Scrambles in place, with source and destination being the same buffer. ReadEnv undoes it
    // with the same call, so a write followed by a read returns the original text.
    ScrambleBytes(text.data(), text.data(), text.size());
    ASSERT_TRUE(Sys().files->WriteFileAtomic(EnvPath(folder), std::vector<uint8_t>(text.begin(), text.end())));
  }
  std::string ReadEnv(int folder, bool offline = false) const {
    auto bytes = Sys().files->ReadFile(EnvPath(folder, offline));
    // A missing file reads as "<missing>", so equality checks show it plainly instead of failing
    // on an empty optional.
    if (!bytes) return "<missing>";
    std::string text(bytes->begin(), bytes->end());
    ScrambleBytes(text.data(), text.data(), text.size());
    return text;
  }
  // An environment option file with the given params.
  static std::string EnvXml(const std::vector<std::pair<std::string, std::string>>& params) {
    // Same tabs and newlines as the default file, so generated and written text can be compared
    // byte for byte; names and values go in without escaping.
    std::string s = std::string(kDeclLine) + "<Valmora>\n\t<Config>\n";
    for (const auto& [k, v] : params) s += "\t\t<param name=\"" + k + "\" value=\"" + v + "\"/>\n";
    return s + "\t</Config>\n</Valmora>\n";
  }

  FakePlatform fake;
  TempDir dir;
  FakeDisplay display;
  GameConfig config;
};

}  // namespace vlm::test
