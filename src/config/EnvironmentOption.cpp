/*
 * Defines the environment option file: its vocabulary, its key names and its defaults, together
 * with GameConfig's reading and writing of it. LoadEnvironmentOption reads the current folder's
 * XML and checks the version, which resets the record when the version is unknown. For a known
 * version it stores each found key as a vocabulary position, or as a registration number for the
 * three preset keys, and then calls the migration hook. EnvironmentOptionDocument turns the
 * current record back into words, and SaveEnvironmentOption writes that document to both
 * save/Conf/ and save/OfflineConf/. Every operation acts on the record Current() picks, so
 * currentPosition must be set first.
 */
#include "config/EnvironmentOption.h"

#include <algorithm>
#include <unordered_map>

#include "core/Paths.h"
#include "config/GameConfig.h"
#include "config/Presets.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm {

// The position of a word in this array is its stored value; the run comments give the first and
// last position of each group.
const std::array<std::string_view, kVocabularySize> kVocabulary = {
    "7.0.0", "Enable", "Disable", "CurrentMonitor", "NormalWindow", "NonFrameWindow", "FullScreen",
    // 7..32
    "640X480", "800X600", "1024X768", "1152X864", "1280X720", "1280X768", "1280X800", "1280X854", "1280X960",
    "1280X1024", "1360X768", "1366X768", "1368X768", "1400X1050", "1440X900", "1440X1050", "1600X900",
    "1600X1024", "1600X1050", "1600X1200", "1680X1050", "1920X1080", "1920X1200", "2560X1440", "2560X1600",
    "3840X2160",
    // 33..44
    "20fps", "30fps", "60fps", "120fps", "240fps", "High", "Middle", "Low", "20", "30", "40", "60",
    // 45..59
    "InvalidValue", "KeyPresetDefault", "PadPresetDefault", "MousePresetDefault", "Level0", "Level1", "Level2",
    "Level3", "Level4", "Level5", "Level6", "Level7", "Level8", "Level9", "Level10",
    // 60..74
    "1st_OPMovie", "2nd_OPMovie", "3rd_OPMovie", "4th_OPMovie", "5th_OPMovie", "6th_OPMovie", "7th_OPMovie",
    "reserved", "reserved", "UIScale_Min", "UIScale_Small", "UIScale_Normal", "UIScale_Big", "UIScale_Max",
    "CustomSetting",
    // 75..87
    "0.0", "0.8", "0.9", "0.95", "1.0", "1.2", "1.35", "1.6", "2.0", "2.3", "2.6", "2.9", "3.2"};

// Must stay in EnvKey order: the loops index this array with the EnvKey value.
const std::array<std::string_view, kEnvKeyCount> kEnvKeyNames = {
    "VersionNum", "Monitor", "ScreenMode", "ScreenSize", "FrameRate", "Gamma", "VSync", "ScreenSaver",
    "OpeningMovie", "OPMovieToPlay", "EndLauncherToGameStart", "UIScale", "UIScaleValue", "UIScaleParty",
    "UIScalePartyValue", "UseTSF", "GraphicPreset", "DrawObjMax", "LODAnimation", "FXAA", "DOF_Bloom", "Glare",
    "GlareEffect", "MRT", "FootVFX", "Shadow", "ShadowBlur", "CloudShadow", "BonePhysics", "UseEventObjNum",
    "NormalMap", "KeyboardPresetType", "PadPresetType", "MousePresetType"};

using namespace vocab;

// One entry per EnvKey, in the same order as kEnvKeyNames.
const std::array<int32_t, kEnvKeyCount> kEnvDefaults = {
    Version, CurrentMonitor, NormalWindow, Size1280x720, Fps60, Level5, Enable, Disable, Disable, OPMovie1,
    Enable, UIScaleNormal, Scale0_0, UIScaleBig, Scale1_2, Disable, Middle,
    // DrawObjMax .. NormalMap: the defaults of the file, which are not quite the "Middle" graphic
    // preset (UseEventObjNum is "Enable" here, "Disable" in every preset)
    Num30, Middle, Enable, Enable, Enable, Enable, Enable, Enable, Middle, Enable, Enable, Enable, Enable, Enable,
    kNoPresetChosen, kNoPresetChosen, kNoPresetChosen};

int VocabularyPosition(std::string_view word) {
  // A word that stands twice ("reserved") gives its later position.
  static const std::unordered_map<std::string_view, int> positions = [] {
    std::unordered_map<std::string_view, int> m;
    for (int i = 0; i < kVocabularySize; ++i)
      if (i != InvalidValue) m[kVocabulary[i]] = i;
    return m;
  }();
  const auto it = positions.find(word);
  return it == positions.end() ? -1 : it->second;
}

std::string_view VocabularyWord(int position) {
  return position >= 0 && position < kVocabularySize ? kVocabulary[position] : std::string_view();
}

// The 14 values fill EnvKey order from kDrawObjMax through kNormalMap.
bool GraphicPresetValues(int preset, std::array<int32_t, kNormalMap - kDrawObjMax + 1>& v) {
  // DrawObjMax, LODAnimation, FXAA, DOF_Bloom, Glare, GlareEffect, MRT, FootVFX, Shadow,
  // ShadowBlur, CloudShadow, BonePhysics, UseEventObjNum, NormalMap. LODAnimation runs the
  // other way: the finest preset animates distant figures least.
  switch (preset) {
    case High:
      v = {Num60, Low, Enable, Enable, Enable, Enable, Enable, Enable, High, Enable, Enable, Enable, Disable, Enable};
      return true;
    case Middle:
      v = {Num30, Middle, Enable, Enable, Enable, Enable, Enable, Enable, Middle, Enable, Enable, Enable, Disable,
           Enable};
      return true;
    case Low:
      v = {Num20, High, Disable, Disable, Disable, Disable, Enable, Disable, Low, Enable, Disable, Disable, Disable,
           Disable};
      return true;
    default:
      return false;
  }
}

bool KnownEnvironmentVersion(std::string_view version) {
  static constexpr std::string_view kKnown[] = {"0.9.8", "1.0.0", "2.0.0", "3.0.0", "3.0.1", "3.0.2", "3.0.3",
                                                "3.0.4", "4.3.0", "4.4.0", "5.0.0", "6.0.0", "6.3.0", "7.0.0"};
  // An exact string match; any other spelling or extra blanks count as unknown.
  return std::find(std::begin(kKnown), std::end(kKnown), version) != std::end(kKnown);
}

// ---------------------------------------------------------------------------------------------

namespace {

const std::vector<InputPreset>& PresetList(const GameConfig& c, EnvKey key) {
  // Any key other than the keyboard or pad key gives the mouse list, so only the three preset keys
  // may be passed.
  return key == kKeyboardPresetType ? c.keyboardPresets : key == kPadPresetType ? c.padPresets : c.mousePresets;
}

// Relies on the three preset keys being the last, contiguous EnvKeys.
bool IsPresetKey(int key) { return key >= kKeyboardPresetType && key <= kMousePresetType; }

}  // namespace

void GameConfig::SetEnvironmentDefaults() { Current().environment = kEnvDefaults; }

void GameConfig::ApplyGraphicPreset(int preset) {
  std::array<int32_t, kNormalMap - kDrawObjMax + 1> v;
  // An unknown preset changes nothing, not even kGraphicPreset.
  if (!GraphicPresetValues(preset, v)) return;
  auto& env = Current().environment;
  env[kGraphicPreset] = preset;
  std::copy(v.begin(), v.end(), env.begin() + kDrawObjMax);
}

bool GameConfig::IsKnownEnvironmentVersion(std::string_view version) {
  if (KnownEnvironmentVersion(version)) return true;
  // A file of another version only keeps which presets were chosen, within the current lists:
  // a number no preset has becomes the list's default preset. With no list loaded (or one
  // without a default) there is nothing to limit against; the choice is kept as it was.
  auto& env = Current().environment;
  // Saved before SetEnvironmentDefaults overwrites them with kNoPresetChosen.
  int32_t kept[3] = {env[kKeyboardPresetType], env[kPadPresetType], env[kMousePresetType]};
  SetEnvironmentDefaults();
  for (int i = 0; i < 3; ++i) {
    const auto key = static_cast<EnvKey>(kKeyboardPresetType + i);
    const auto& list = PresetList(*this, key);
    if (const int preset = ChosenPreset(list, kept[i]); preset >= 0) kept[i] = list[preset].registrationNumber;
    env[key] = kept[i];
  }
  // Always false here, so the caller skips reading the other values; only the preset choices
  // survive.
  return false;
}

std::string GameConfig::ConfFile(int folder, std::string_view logicalName, bool offline) {
  return PlayerFolder(folder) + (offline ? "save/OfflineConf/" : "save/Conf/") + ScrambleFileName(logicalName);
}

bool GameConfig::HasLauncherWideEnvironmentOption() const {
  return Sys().files->Exists(ConfFile(kLauncherWideFolder, kEnvironmentOptionFile));
}

bool GameConfig::LoadEnvironmentOption() {
  XmlDocument doc = XmlLoadFile(ConfFile(CurrentFolder(), kEnvironmentOptionFile), XmlScramble::Fixed);
  // Without a Config element under Valmora the read fails and the record stays as it was.
  const XmlNode* config = XmlFirstChildElement(XmlFirstChildElement(doc.get(), "Valmora"), "Config");
  if (!config) return false;

  std::string version;
  XmlFindParamString(config, 64, "param", kEnvKeyNames[kVersionNum], version);
  // With an unknown version, no value from the file is read, but the migration below still runs
  // and the load still counts as successful.
  if (IsKnownEnvironmentVersion(version)) {
    auto& env = Current().environment;
    static const XmlNameList keyNames(kEnvKeyNames);
    const std::string* values[kEnvKeyCount];
    // Fills values[key] for each key name found; the loop treats null as "not in the file".
    XmlFindParams(config, "param", keyNames, values);
    for (int key = 0; key < kEnvKeyCount; ++key) {
      const std::string* found = values[key];
      if (!found) continue;
      const std::string_view value = std::string_view(*found).substr(0, 511);  // 512-byte buffer
      if (IsPresetKey(key)) {
        // Every preset is checked, so when two share a name the later one wins. No registration
        // number of 45 is stored, which keeps kNoPresetChosen distinct from every real choice.
        for (const InputPreset& p : PresetList(*this, static_cast<EnvKey>(key)))
          if (p.name == value && p.registrationNumber != InvalidValue) env[key] = p.registrationNumber;
      } else if (const int position = VocabularyPosition(value); position >= 0) {
        // An unknown word leaves the key at its earlier value, either the default or the copied
        // launcher-wide value.
        env[key] = position;
      }
    }
  }
  MigrateEnvironmentOption(version);
  return true;
}

XmlDocument GameConfig::EnvironmentOptionDocument() const {
  XmlDocument doc = XmlCreateDocument();
  XmlNode* config = XmlAppendElement(XmlAppendElement(doc.get(), "Valmora"), "Config");
  const auto& env = Current().environment;
  for (int key = 0; key < kEnvKeyCount; ++key) {
    // For the preset keys this word is replaced below, because they hold registration numbers, not
    // positions.
    std::string_view value = VocabularyWord(env[key]);
    if (IsPresetKey(key)) {
      // The preset with the stored registration number, or the list's default preset; with no
      // list loaded (or one without a default) the device's "...PresetDefault" word.
      static constexpr int kDefaultWords[3] = {KeyPresetDefault, PadPresetDefault, MousePresetDefault};
      const auto& list = PresetList(*this, static_cast<EnvKey>(key));
      const int preset = ChosenPreset(list, env[key]);
      value = preset >= 0 ? std::string_view(list[preset].name) : VocabularyWord(kDefaultWords[key - kKeyboardPresetType]);
    }
    // Every key is written, in EnvKey order, including VersionNum as the word at its stored
    // position.
    XmlSetParam(XmlAppendElement(config, "param"), kEnvKeyNames[key], value);
  }
  return doc;
}

bool GameConfig::SaveEnvironmentOption() {
  const int folder = CurrentFolder();
  const std::string base = PlayerFolder(folder);
  // Both folders are made before any write, since each save goes to both.
  EnsureFolder(base + "save/Conf/");
  EnsureFolder(base + "save/OfflineConf/");

  XmlDocument doc = EnvironmentOptionDocument();
  // Both writes are always tried, even when the first fails; success needs both.
  const bool online = XmlSaveFile(ConfFile(folder, kEnvironmentOptionFile), doc.get(), u"UTF-8", XmlScramble::Fixed);
  const bool offline =
      XmlSaveFile(ConfFile(folder, kEnvironmentOptionFile, true), doc.get(), u"UTF-8", XmlScramble::Fixed);
  return online && offline;
}

}  // namespace vlm
