/*
 * Sets up each test over a fresh temporary folder. SetUp points the fake platform's shell folders
 * and the profile file into that folder, loads resources 165 and 166 from the source tree into the
 * fake resources, and gives config the fake display with a 1920x1080 monitor; TearDown restores
 * the working directory and clears the profile file. Tests write their inputs through
 * WriteScrambled or WriteConf and check results through ReadScrambled, which calls the same
 * ScrambleBytes again, so every assertion compares plain text. InstallShippedPresets is optional
 * per suite, but it must run before any preset is loaded, because it writes the preset files and
 * changes the current directory.
 */
#pragma once
// A GameConfig over a temporary "My Games" folder with a fake display, the input lists of the
// source tree, and helpers that store files the way the game does (scrambled, scrambled names).
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "FakePorts.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "config/GameConfig.h"
#include "config/Presets.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm::test {

// Hands config whatever a test stores in info and counts the calls, so a test can tell whether the
// display modes were asked for at all.
class FakeDisplay final : public DisplayModePort {
 public:
  DisplayModeInfo info;
  int queries = 0;
  DisplayModeInfo QueryDisplayModes() override {
    ++queries;
    return info;
  }
  // Only marks the current monitor as known and sets its size; the adapter mode list in info.modes
  // stays as it was.
  void Monitor(int w, int h) {
    info.haveCurrent = true;
    info.monitor = {w, h};
  }
};

// A file that cannot be opened gives an empty string, not an error, which is why SetUp asserts
// that the resource text is not empty.
inline std::string ReadSource(const std::string& relative) {
  std::ifstream in(SourceDir() + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Put in front of every XML text the helpers build, so built files start like the game's own.
inline const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Key1, SpecialKey1, Key2, SpecialKey2 of keyboard actions; the others stay 0.
using KeyboardBody = std::map<int, std::tuple<int, int, int, int>>;

// Builds a preset whose body has kKeyboardPresetBody zeros; with noData the keys are ignored and
// the body stays all zero.
inline InputPreset KeyboardPreset(const std::string& name, int reg, bool isDefault, bool noData,
                                  const KeyboardBody& keys) {
  InputPreset p;
  p.name = name;
  p.registrationNumber = reg;
  p.isDefault = isDefault;
  p.noData = noData;
  p.body.assign(kKeyboardPresetBody, 0);
  if (!noData)
    for (const auto& [action, k] : keys) {
      // Each action owns kKeyboardPresetFields consecutive entries, and only the first four are
      // filled. For example, an action at index 2 writes body[2*kKeyboardPresetFields] through
      // body[2*kKeyboardPresetFields+3].
      const size_t at = static_cast<size_t>(KeyboardActionIndex(action)) * kKeyboardPresetFields;
      p.body[at + 0] = std::get<0>(k);
      p.body[at + 1] = std::get<1>(k);
      p.body[at + 2] = std::get<2>(k);
      p.body[at + 3] = std::get<3>(k);
    }
  return p;
}

class MigrationFixture : public ::testing::Test {
 protected:
  // The suites call SetUp again inside their case loops, so every step here must also work on a
  // fixture that is already set up.
  void SetUp() override {
    // Documents and AppData/Roaming are placed under the temporary folder, so every path the game
    // derives from the shell folders stays inside it.
    fake.shellFolders.personal = Sys().codePage->ToWide(dir.path() + "Documents");
    fake.shellFolders.appData = Sys().codePage->ToWide(dir.path() + "AppData/Roaming");
    for (int id : {165, 166}) {
      const std::string text = ReadSource("resources/xml/" + std::to_string(id) + ".xml");
      ASSERT_FALSE(text.empty());
      fake.resources.data[{"xml", id}] = std::vector<uint8_t>(text.begin(), text.end());
    }
    // TearDown resets this to an empty path, so the next test does not read this test's
    // launcher.ini.
    SetProfileFile(Sys().codePage->ToWide(dir.path() + "launcher.ini"));
    config.displayModes = &display;
    // The info is cleared before setting the monitor, so adapter modes left by an earlier loop
    // case do not carry over into a repeated SetUp.
    display.info = {};
    display.Monitor(1920, 1080);
  }
  void TearDown() override {
    // The directory is restored only when InstallShippedPresets changed it.
    if (!savedCwd.empty()) Sys().files->SetCurrentDirectory(savedCwd);
    SetProfileFile(u"");
  }

  // The shipped preset files in <tmp>/install/boot/bin/, the current directory in launcher/.
  void InstallShippedPresets() {
    const std::string bin = dir.path() + "install/boot/bin/";
    EnsureFolder(dir.path() + "install/launcher/");
    for (const char* name : {kPresetKeyboardFile, kPresetPadFile, kPresetMouseFile})
      WriteScrambled(bin + ScrambleFileName(name), ReadSource(std::string("testing/presets/") + name));
    // Only the first call saves the directory, so repeated SetUp calls in case loops cannot record
    // the launcher folder as the one to restore.
    if (savedCwd.empty()) savedCwd = Sys().files->CurrentDirectory();
    ASSERT_TRUE(Sys().files->SetCurrentDirectory(dir.path() + "install/launcher"));
  }

  static void WriteScrambled(const std::string& path, std::string text) {
    // Creates the parent folder: everything up to and including the last slash, or an empty string
    // for a bare name.
    EnsureFolder(path.substr(0, path.find_last_of('/') + 1));
    // Scrambles in place on the by-value copy, so the caller's text is left as it was.
    ScrambleBytes(text.data(), text.data(), text.size());
    ASSERT_TRUE(Sys().files->WriteFileAtomic(path, std::vector<uint8_t>(text.begin(), text.end())));
  }
  static std::string ReadScrambled(const std::string& path) {
    auto bytes = Sys().files->ReadFile(path);
    // An absent file reads as "<missing>", so tests can check that something was not written by
    // comparing strings.
    if (!bytes) return "<missing>";
    std::string text(bytes->begin(), bytes->end());
    ScrambleBytes(text.data(), text.data(), text.size());
    return text;
  }
  // Folder -1 is the launcher-wide folder; offline selects the OfflineConf copy instead of the
  // Conf copy.
  static std::string Conf(int folder, const char* logicalName, bool offline = false) {
    return GameConfig::ConfFile(folder, logicalName, offline);
  }
  // Removes both copies of a file of each folder given (a case run again starts clean).
  static void RemoveConf(std::initializer_list<int> folders, const char* logicalName) {
    for (const int folder : folders)
      for (const bool offline : {false, true}) Sys().files->Remove(Conf(folder, logicalName, offline));
  }
  void WriteConf(int folder, const char* logicalName, const std::string& text) {
    WriteScrambled(Conf(folder, logicalName), text);
  }

  // An environment option file with the given params.
  static std::string EnvXml(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string s = std::string(kDecl) + "<Valmora>\n\t<Config>\n";
    for (const auto& [k, v] : params) s += "\t\t<param name=\"" + k + "\" value=\"" + v + "\"/>\n";
    return s + "\t</Config>\n</Valmora>\n";
  }
  // A key configuration file with the given KeyConfig version, some slots (action -> slot
  // elements, each {InputType, SpecialType, PadNum, Data}) and window settings.
  struct SlotXml {
    int inputType, specialType, padNum, data;
  };
  static std::string KeyXml(int keyVersion, const std::map<int, std::vector<SlotXml>>& actions,
                            const std::vector<std::pair<std::string, int>>& window,
                            const std::vector<std::pair<std::string, int>>& virtualPad = {}) {
    auto param = [](const std::string& n, int v) {
      return "<param name=\"" + n + "\" value=\"" + std::to_string(v) + "\"/>";
    };
    // The KeyConfig Version param always comes first, before any action element.
    std::string s = std::string(kDecl) + "<INPUT_CONFIG><KeyConfig>" + param("Version", keyVersion);
    for (const auto& [action, given] : actions) {
      // Nine elements per action, as the launcher writes them (unassigned after those given).
      std::vector<SlotXml> slots = given;
      // Pads each action with unassigned slots {0,0,0,-1}; a list longer than kSlotsPerAction is
      // cut down to it.
      slots.resize(kSlotsPerAction, SlotXml{0, 0, 0, -1});
      for (const SlotXml& slot : slots)
        s += "<" + std::string(kActionNames[action]) + ">" + param("InputType", slot.inputType) +
             param("SpecialType", slot.specialType) + param("PadNum", slot.padNum) + param("Data", slot.data) +
             "</" + std::string(kActionNames[action]) + ">";
    }
    s += "</KeyConfig><WindowsConfig>";
    for (const auto& [n, v] : window) s += param(n, v);
    s += "</WindowsConfig><VirtualPad>";
    for (const auto& [n, v] : virtualPad) s += param(n, v);
    return s + "</VirtualPad></INPUT_CONFIG>";
  }

  // Returns the current record's table by reference, so a test can edit it before a save.
  KeyTable& Keys() { return config.Current().keys; }

  FakePlatform fake;
  TempDir dir;
  FakeDisplay display;
  GameConfig config;
  std::string savedCwd;
};

}  // namespace vlm::test
