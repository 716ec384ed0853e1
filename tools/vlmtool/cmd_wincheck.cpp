// wincheck: runs single pieces of the launcher's configuration code as the launcher itself runs
// them (its own folders, its own resources, its own display query) and prints what they did, so
// the Windows build can be compared with the host build line by line.
//
//   wincheck env-save [--set KEY=WORD]...   SaveEnvironmentOption of the launcher-wide profile
//   wincheck env-load                       LoadEnvironmentOption of the launcher-wide profile
//   wincheck display                        the display-mode query and the lists built from it
//   wincheck input                          input lists 165/166 and the installation's presets
#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "config/GameConfig.h"
#include "config/Presets.h"
#include "config/Scramble.h"

namespace vlmtool {

// The adapter's current format in bits per pixel; 0 when unknown (cmd_wincheck_win.cpp,
// cmd_wincheck_host.cpp).
int WinCheckDisplayBits();

namespace {

// Linear search over the environment key names; returns -1 for a name that is not a key.
int KeyOf(const std::string& name) {
  for (int k = 0; k < vlm::kEnvKeyCount; ++k)
    if (vlm::kEnvKeyNames[k] == name) return k;
  return -1;
}

int EnvSave(const Options& o) {
  // The single positional argument is the subcommand word "env-save" itself.
  if (o.positional.size() != 1) return Usage("wincheck");
  vlm::GameConfig config;
  config.SetEnvironmentDefaults();
  // Every named option must be "--set KEY=WORD". Another flag, a missing '=', an unknown key or a
  // word outside the vocabulary all leave position at -1 and fail. For example, "--set FOO=BAR"
  // stores the vocabulary position of BAR under key FOO. A later --set of the same key wins.
  for (const auto& [flag, value] : o.named) {
    const auto eq = value.find('=');
    const int key = flag == "--set" && eq != std::string::npos ? KeyOf(value.substr(0, eq)) : -1;
    const int position = key < 0 ? -1 : vlm::VocabularyPosition(value.substr(eq + 1));
    if (position < 0) return Fail("bad option " + flag + " " + value + " (KEY=WORD of the environment file)");
    config.Env(static_cast<vlm::EnvKey>(key)) = position;
  }
  if (!config.SaveEnvironmentOption()) return Fail("SaveEnvironmentOption failed");
  // Prints the conf path, the offline variant (third argument true), and whether the launcher-wide
  // file exists after the save.
  std::printf("conf\t%s\n", vlm::GameConfig::ConfFile(vlm::kLauncherWideFolder, vlm::kEnvironmentOptionFile).c_str());
  std::printf("offline\t%s\n",
              vlm::GameConfig::ConfFile(vlm::kLauncherWideFolder, vlm::kEnvironmentOptionFile, true).c_str());
  std::printf("exists\t%d\n", config.HasLauncherWideEnvironmentOption() ? 1 : 0);
  return 0;
}

int EnvLoad(const Options& o) {
  if (o.positional.size() != 1) return Usage("wincheck");
  vlm::GameConfig config;
  config.SetEnvironmentDefaults();
  if (!config.LoadEnvironmentOption()) return Fail("LoadEnvironmentOption found no Valmora/Config");
  // Every key is printed in key-table order, with its stored position turned back into its
  // vocabulary word.
  for (int k = 0; k < vlm::kEnvKeyCount; ++k) {
    const int32_t v = config.Env(static_cast<vlm::EnvKey>(k));
    std::printf("%s\t%s\n", std::string(vlm::kEnvKeyNames[k]).c_str(), std::string(vlm::VocabularyWord(v)).c_str());
  }
  return 0;
}

// Space-separated words of a list.
template <typename F>
std::string Join(const std::vector<int>& values, F word) {
  // Words are separated by single spaces with none leading or trailing; an empty list gives an
  // empty string.
  std::string out;
  for (int v : values) {
    if (!out.empty()) out += ' ';
    out += word(v);
  }
  return out;
}

// The resolution lists hold vocabulary positions, so they are printed as words.
std::string Sizes(const std::vector<int>& positions) {
  return Join(positions, [](int p) { return std::string(vlm::VocabularyWord(p)); });
}

int Display(const Options& o) {
  if (o.positional.size() != 1) return Usage("wincheck");
  const vlm::DisplayModeInfo info = vlm::PlatformDisplayModes().QueryDisplayModes();
  // The label is "current" when the query reported a current mode and "metrics" otherwise.
  std::printf("%s\t%dx%d\n", info.haveCurrent ? "current" : "metrics", info.monitor.width, info.monitor.height);
  // The host build always prints 0 here. The Windows build prints 32 or 16, or a negative number
  // for a Direct3D format it does not name.
  std::printf("bits\t%d\n", WinCheckDisplayBits());
  std::printf("modes\t%zu\n", info.modes.size());
  for (const auto& m : info.modes) std::printf("mode\t%dx%d\n", m.width, m.height);
  vlm::GameConfig config;
  config.SetEnvironmentDefaults();
  // The lists are built from environment defaults, so only the display query can differ between
  // runs.
  config.BuildResolutionLists();
  std::printf("window sizes\t%s\n", Sizes(config.windowSizes).c_str());
  std::printf("full screen sizes\t%s\n", Sizes(config.fullScreenSizes).c_str());
  return 0;
}

// Indices outside the action table print as "#" plus the number, so -1 prints as "#-1" instead of
// indexing out of range.
std::string ActionName(int action) {
  if (action >= 0 && action < vlm::kActionCount) return std::string(vlm::kActionNames[action]);
  std::string out = "#";
  out += std::to_string(action);
  return out;
}

std::string Actions(const std::vector<int>& actions) { return Join(actions, ActionName); }

std::string Numbers(const std::vector<int>& values) {
  return Join(values, [](int v) { return std::to_string(v); });
}

void PrintPresets(const char* device, const std::vector<vlm::InputPreset>& list) {
  std::printf("%s presets\t%zu\n", device, list.size());
  for (const auto& p : list) {
    std::printf("%s\t%s\tregist %d default %d directchat %d nodata %d auto %u etp %d\n", device,
                vlm::AnsiToUtf8(p.name).c_str(), p.registrationNumber, p.isDefault ? 1 : 0, p.directChat ? 1 : 0,
                p.noData ? 1 : 0, p.autoValue, p.etpNumber);
    // The body is copied into ints so that Numbers can join it whatever its element type is.
    std::vector<int> body(p.body.begin(), p.body.end());
    std::printf("%s body\t%s\n", device, Numbers(body).c_str());
  }
}

int Input(const Options& o) {
  if (o.positional.size() != 1) return Usage("wincheck");
  vlm::GameConfig config;
  // A missing list is reported but does not stop the command; the list and preset dumps still
  // follow.
  const bool common = config.LoadInputCommonList(config.inputCommonListResource);
  const bool ignore = config.LoadInputIgnoreList(config.inputIgnoreListResource);
  std::printf("common list %d\t%s\n", config.inputCommonListResource, common ? "loaded" : "missing");
  std::printf("ignore list %d\t%s\n", config.inputIgnoreListResource, ignore ? "loaded" : "missing");
  const vlm::InputLists& lists = config.inputLists;
  // Only actions with a non-empty entry are printed, for both the common and the ignore lists.
  for (int i = 0; i < vlm::kKeyboardActionCount; ++i)
    if (!lists.keyboardCommon[i].empty())
      std::printf("keyboard common\t%s\t%s\n", ActionName(vlm::kKeyboardActions[i]).c_str(),
                  Actions(lists.keyboardCommon[i]).c_str());
  for (int i = 0; i < vlm::kPadActionCount; ++i)
    if (!lists.padCommon[i].empty())
      std::printf("pad common\t%s\t%s\n", ActionName(vlm::kPadActions[i]).c_str(), Actions(lists.padCommon[i]).c_str());
  // Unlike the per-action rows, this line is always printed, with its count, even when it is 0.
  std::printf("ignore common\t%zu\t%s\n", lists.ignoreCommon.size(), Numbers(lists.ignoreCommon).c_str());
  for (int i = 0; i < vlm::kKeyboardActionCount; ++i)
    if (!lists.keyboardIgnore[i].empty())
      std::printf("keyboard ignore\t%s\t%s\n", ActionName(vlm::kKeyboardActions[i]).c_str(),
                  Numbers(lists.keyboardIgnore[i]).c_str());
  for (int i = 0; i < vlm::kPadActionCount; ++i)
    if (!lists.padIgnore[i].empty())
      std::printf("pad ignore\t%s\t%s\n", ActionName(vlm::kPadActions[i]).c_str(), Numbers(lists.padIgnore[i]).c_str());

  // Only the keyboard preset path is printed.
  std::printf("preset file\t%s\n", vlm::PresetFilePath(vlm::PresetDevice::Keyboard).c_str());
  config.LoadKeyboardPresets();
  config.LoadPadPresets();
  config.LoadMousePresets();
  PrintPresets("keyboard", config.keyboardPresets);
  PrintPresets("pad", config.padPresets);
  PrintPresets("mouse", config.mousePresets);
  return 0;
}

// Dispatches on the first positional word; an unknown word or no word at all gives the usage
// message and exit code 2.
int WinCheck(const Args& args) {
  const auto o = ParseOptions(args);
  if (o.positional.empty()) return Usage("wincheck");
  const std::string& what = o.positional[0];
  if (what == "env-save") return EnvSave(o);
  if (what == "env-load") return EnvLoad(o);
  if (what == "display") return Display(o);
  if (what == "input") return Input(o);
  return Usage("wincheck");
}

Registration regWinCheck("wincheck",
                         "wincheck env-save [--set KEY=WORD]... | wincheck env-load | wincheck display | "
                         "wincheck input",
                         &WinCheck);

}  // namespace
}  // namespace vlmtool
