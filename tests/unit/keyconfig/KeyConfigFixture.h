/*
 * Each test gets a fresh fake platform whose personal and application-data shell folders point
 * into a temporary directory, and whose resources 165 and 166 hold the input list XML read from
 * the source tree. Tests then drive the config member directly. They place or inspect stored files
 * through WriteScrambled and ReadScrambled, and reach the key configuration file of the current
 * folder through KeyPath. InstallPresets changes the working directory, and TearDown puts it back.
 */
#pragma once
// A GameConfig over a temporary "My Games" folder, with the input lists of the source tree and
// helpers that store and read files the way the game does (scrambled, under scrambled names).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FakePorts.h"
#include "core/Paths.h"
#include "config/GameConfig.h"
#include "config/Presets.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm::test {

// Reads a file under the source tree in binary; a file that cannot be opened yields an empty
// string, which SetUp turns into a test failure.
inline std::string ReadSource(const std::string& relative) {
  std::ifstream in(SourceDir() + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

class KeyConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.shellFolders.personal = Sys().codePage->ToWide(dir.path() + "Documents");
    fake.shellFolders.appData = Sys().codePage->ToWide(dir.path() + "AppData/Roaming");
    for (int id : {165, 166}) {
      const std::string text = ReadSource("resources/xml/" + std::to_string(id) + ".xml");
      ASSERT_FALSE(text.empty());
      fake.resources.data[{"xml", id}] = std::vector<uint8_t>(text.begin(), text.end());
    }
  }

  void LoadLists() {
    ASSERT_TRUE(config.LoadInputCommonList(165));
    ASSERT_TRUE(config.LoadInputIgnoreList(166));
  }

  // Writes bytes scrambled to a path, making its folder.
  static void WriteScrambled(const std::string& path, std::string text) {
    // The folder is the path up to and including its last '/'; a path with no '/' gives npos + 1 =
    // 0 and so an empty folder.
    EnsureFolder(path.substr(0, path.find_last_of('/') + 1));
    ScrambleBytes(text.data(), text.data(), text.size());
    ASSERT_TRUE(Sys().files->WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end())));
  }
  // Undoes the scrambling with the same ScrambleBytes call, so the tests rely on that call being
  // its own inverse.
  static std::string ReadScrambled(const std::string& path) {
    auto bytes = Sys().files->ReadFile(path);
    // An absent file reads as "<missing>", so comparing it with written text fails instead of
    // dereferencing an empty result.
    if (!bytes) return "<missing>";
    std::string text(bytes->begin(), bytes->end());
    ScrambleBytes(text.data(), text.data(), text.size());
    return text;
  }

  std::string KeyPath(bool offline = false) const {
    return GameConfig::ConfFile(config.CurrentFolder(), kKeyConfigFile, offline);
  }

  // The launcher's boot/bin/ with the given preset files, and the current directory in launcher/.
  void InstallPresets(const std::string& keyboard, const std::string& pad, const std::string& mouse) {
    const std::string bin = dir.path() + "install/boot/bin/";
    EnsureFolder(dir.path() + "install/launcher/");
    // An empty text leaves that preset file out, so a test can install only some of the three.
    if (!keyboard.empty()) WriteScrambled(bin + ScrambleFileName(kPresetKeyboardFile), keyboard);
    if (!pad.empty()) WriteScrambled(bin + ScrambleFileName(kPresetPadFile), pad);
    if (!mouse.empty()) WriteScrambled(bin + ScrambleFileName(kPresetMouseFile), mouse);
    // The previous directory is kept for TearDown, which restores it only when this install
    // recorded one.
    savedCwd = Sys().files->CurrentDirectory();
    ASSERT_TRUE(Sys().files->SetCurrentDirectory(dir.path() + "install/launcher"));
  }
  void InstallShippedPresets() {
    InstallPresets(ReadSource("testing/presets/PresetKeyboard.win32.xml"),
                   ReadSource("testing/presets/PresetPad.win32.xml"),
                   ReadSource("testing/presets/PresetMouse.win32.xml"));
  }
  void TearDown() override {
    if (!savedCwd.empty()) Sys().files->SetCurrentDirectory(savedCwd);
  }

  KeyTable& Keys() { return config.Current().keys; }

  // Declared first, so the fake platform is built before the temporary folder and the config and
  // destroyed after them.
  FakePlatform fake;
  TempDir dir;
  GameConfig config;
  std::string savedCwd;
};

}  // namespace vlm::test
