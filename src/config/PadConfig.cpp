/*
 * Reads and writes the pad button caption file and the per-pad configuration files, and converts a
 * pad GUID between its struct form and five integers. LoadButtonCaptions checks each caption
 * entry, falls back to the identity maps on a bad one, and rewrites the file when it was old or
 * reset. LoadPadConfigs fills padList from every file in the launcher-wide PadConf folder.
 * SaveCurrentPadConfig builds a record from the launcher-wide settings, writes it to the file
 * named by its GUID and then empties padList, so padList must be loaded again before it is used.
 */
#include "config/PadConfig.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Paths.h"
#include "base/Utf.h"
#include "config/GameConfig.h"
#include "config/Presets.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm {

const std::array<std::string_view, kCaptionMapCount> kCaptionMapNames = {"Number", "Wii", "XBox", "CTR"};

// data1 is reinterpreted as int32, data2 and data3 are stored as they are, and data4 is packed
// big-endian four bytes per integer: bytes 0x12, 0x34, 0x56, 0x78 give 0x12345678.
PadInstance PackPadGuid(const PadGuid& g) {
  auto four = [&](int first) {
    return static_cast<int32_t>(static_cast<uint32_t>(g.data4[first]) << 24 |
                                static_cast<uint32_t>(g.data4[first + 1]) << 16 |
                                static_cast<uint32_t>(g.data4[first + 2]) << 8 | g.data4[first + 3]);
  };
  return {static_cast<int32_t>(g.data1), g.data2, g.data3, four(0), four(4)};
}

// Inverse of PackPadGuid: shifting by 24 - 8*i takes byte i from the high end, so packing and then
// unpacking a GUID gives back the same value.
PadGuid UnpackPadGuid(const PadInstance& v) {
  PadGuid g;
  g.data1 = static_cast<uint32_t>(v[0]);
  g.data2 = static_cast<uint16_t>(v[1]);
  g.data3 = static_cast<uint16_t>(v[2]);
  for (int i = 0; i < 4; ++i) {
    g.data4[i] = static_cast<uint8_t>(static_cast<uint32_t>(v[3]) >> (24 - 8 * i));
    g.data4[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(v[4]) >> (24 - 8 * i));
  }
  return g;
}

// The braced text is 38 characters plus the terminator, so it fits the 40-byte buffer.
// SavePadConfig uses it as the pad's file name.
std::string PadGuidText(const PadInstance& instance) {
  const PadGuid g = UnpackPadGuid(instance);
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.data1),
                static_cast<unsigned>(g.data2), static_cast<unsigned>(g.data3), g.data4[0], g.data4[1], g.data4[2],
                g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  return text;
}

namespace {

// Each value becomes its own "param" element under the parent, and the integer overload writes it
// in decimal.
void AppendParam(XmlNode* parent, std::string_view name, std::string_view value) {
  XmlSetParam(XmlAppendElement(parent, "param"), name, value);
}
void AppendParam(XmlNode* parent, std::string_view name, long long value) {
  AppendParam(parent, name, std::to_string(value));
}

std::string ButtonName(int b) { return "Button" + std::to_string(b); }

// The caption file's button elements, looked up in one walk.
const XmlNameList& CaptionButtonNames() {
  // The views in the list point into this static array, so the array must be built first and must
  // outlive the list.
  static const std::array<std::string, kCaptionButtons> names = [] {
    std::array<std::string, kCaptionButtons> n;
    for (int b = 0; b < kCaptionButtons; ++b) n[b] = ButtonName(b);
    return n;
  }();
  static const XmlNameList list = [] {
    std::array<std::string_view, kCaptionButtons> views;
    for (int b = 0; b < kCaptionButtons; ++b) views[b] = names[b];
    return XmlNameList(views);
  }();
  return list;
}

// Pad files always live under the launcher-wide folder, whatever profile is current.
std::string PadConfFolder() { return PlayerFolder(kLauncherWideFolder) + "save/PadConf/"; }

// The field is written only when the lookup succeeds, so an absent param keeps its earlier value.
void ReadInt(const XmlNode* section, std::string_view name, int32_t& field) {
  int v;
  if (XmlFindParamInt(section, "param", name, v)) field = v;
}

bool HasInstance(const std::vector<PadRecord>& list, const PadInstance& instance) {
  return std::any_of(list.begin(), list.end(), [&](const PadRecord& r) { return r.instance == instance; });
}

constexpr std::string_view kGuidNames[5] = {"PadGUIDInstance1", "PadGUIDInstance2", "PadGUIDInstance3",
                                            "PadGUIDInstance4", "PadGUIDInstance5"};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pad caption file

bool GameConfig::SaveButtonCaptions() {
  // Both copies share one folder base, and the folders are created before either write.
  const int folder = CurrentFolder();
  const std::string base = PlayerFolder(folder);
  EnsureFolder(base + "save/Conf/");
  EnsureFolder(base + "save/OfflineConf/");

  XmlDocument doc = XmlCreateDocument();
  XmlNode* captions = XmlAppendElement(XmlAppendElement(doc.get(), "Valmora"), "PadButtonCaption");
  AppendParam(captions, "Version", kPadButtonCaptionVersion);
  const CaptionMaps& maps = Current().captions;
  for (int b = 0; b < kCaptionButtons; ++b) {
    XmlNode* button = XmlAppendElement(captions, ButtonName(b));
    for (int m = 0; m < kCaptionMapCount; ++m) AppendParam(button, kCaptionMapNames[m], maps[m][b]);
  }
  // Both copies are written even when the first fails; either failure is the call's.
  const bool online = XmlSaveFile(ConfFile(folder, kPadButtonCaptionFile), doc.get(), u"UTF-8", XmlScramble::Fixed);
  const bool offline =
      XmlSaveFile(ConfFile(folder, kPadButtonCaptionFile, true), doc.get(), u"UTF-8", XmlScramble::Fixed);
  return online && offline;
}

bool GameConfig::LoadButtonCaptions() {
  XmlDocument doc = XmlLoadFile(ConfFile(CurrentFolder(), kPadButtonCaptionFile), XmlScramble::Fixed);
  const XmlNode* captions = XmlFirstChildElement(XmlFirstChildElement(doc.get(), "Valmora"), "PadButtonCaption");
  if (!captions) return false;

  int version = 0;
  XmlFindParamInt(captions, "param", "Version", version);
  CaptionMaps& maps = Current().captions;
  // A file older than kPadButtonCaptionVersion is rewritten so that it carries the current
  // version.
  bool rewrite = version < kPadButtonCaptionVersion;
  static const XmlNameList mapNames(kCaptionMapNames);
  const XmlNode* buttons[kCaptionButtons];
  XmlFirstChildElements(captions, CaptionButtonNames(), buttons);
  for (int b = 0; b < kCaptionButtons; ++b) {
    const std::string* values[kCaptionMapCount] = {};
    if (buttons[b]) XmlFindParams(buttons[b], "param", mapNames, values);
    bool bad = false;
    for (int m = 0; m < kCaptionMapCount; ++m) {
      const std::string* value = values[m];
      // A button or map the file lacks takes the identity value b.
      const uint8_t entry = value ? static_cast<uint8_t>(AtoiLike(*value)) : static_cast<uint8_t>(b);
      if (entry >= kCaptionButtons) {
        bad = true;
        break;
      }
      maps[m][b] = entry;
    }
    // One bad entry resets all maps, including the buttons already read, and stops the walk.
    if (bad) {
      // A caption the game cannot show: start over from the identity.
      maps = IdentityCaptionMaps();
      rewrite = true;
      break;
    }
  }
  // A current and valid file is left untouched.
  if (!rewrite) return true;

  SaveButtonCaptions();
  // Launcher-wide captions reach every profile, and the pad file is refreshed, since
  // SaveCurrentPadConfig stores caption map 0.
  if (CurrentFolder() == kLauncherWideFolder) {
    CopyConfigFileToProfiles(kPadButtonCaptionFile);
    SaveCurrentPadConfig();
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Pad configuration files

bool GameConfig::LoadPadConfigs() {
  const std::string folder = PadConfFolder();
  std::vector<std::string> names = Sys().files->ListFiles(folder);
  // Sorting fixes the order in which values carry over from one file to the next.
  std::sort(names.begin(), names.end());
  bool any = false;
  // Fields a file lacks keep the value of the file read before it.
  PadRecord record;
  for (const std::string& name : names) {
    if (Sys().files->IsDirectory(folder + name)) continue;
    XmlDocument doc = XmlLoadFile(folder + name, XmlScramble::Fixed);
    const XmlNode* config = XmlFirstChildElement(XmlFirstChildElement(doc.get(), "Valmora"), "PAD_CONFIG");
    if (!config) continue;
    any = true;
    if (const XmlNode* info = XmlFirstChildElement(config, "PAD_INFO")) {
      for (int i = 0; i < 5; ++i) ReadInt(info, kGuidNames[i], record.instance[i]);
      ReadInt(info, "SpecialDecideType", record.specialDecideType);
      ReadInt(info, "PadNonActive", record.padNonActive);
      ReadInt(info, "PadBias", record.padBias);
      ReadInt(info, "ButtonCaptionType", record.buttonCaptionType);
      XmlFindParamString(info, kPresetNameBytes, "param", "PadPresetType", record.presetName);
    }
    if (const XmlNode* action = XmlFirstChildElement(config, "ACTION"))
      for (int i = 0; i < kPadActionCount; ++i) ReadInt(action, kActionNames[kPadActions[i]], record.buttons[i]);
    if (const XmlNode* captions = XmlFirstChildElement(config, "PadButtonCaption"))
      for (int b = 0; b < kPadRecordCaptions; ++b) ReadInt(captions, ButtonName(b), record.captions[b]);
    // Records are keyed by the five GUID integers, so when two files name the same pad, the first
    // in sorted order is kept.
    if (!HasInstance(padList, record.instance)) padList.push_back(record);
  }
  // True when at least one file held a PAD_CONFIG element, even if its record was dropped as a
  // duplicate.
  return any;
}

bool GameConfig::SavePadConfig(size_t position) {
  // An out-of-range position writes nothing and reports failure.
  if (position >= padList.size()) return false;
  const PadRecord& r = padList[position];
  const std::string folder = PadConfFolder();
  EnsureFolder(folder);

  XmlDocument doc = XmlCreateDocument();
  XmlNode* config = XmlAppendElement(XmlAppendElement(doc.get(), "Valmora"), "PAD_CONFIG");
  XmlNode* info = XmlAppendElement(config, "PAD_INFO");
  for (int i = 0; i < 5; ++i) AppendParam(info, kGuidNames[i], r.instance[i]);
  AppendParam(info, "SpecialDecideType", r.specialDecideType);
  AppendParam(info, "PadNonActive", r.padNonActive);
  AppendParam(info, "PadBias", r.padBias);
  AppendParam(info, "ButtonCaptionType", r.buttonCaptionType);
  AppendParam(info, "PadPresetType", r.presetName);
  XmlNode* action = XmlAppendElement(config, "ACTION");
  for (int i = 0; i < kPadActionCount; ++i) AppendParam(action, kActionNames[kPadActions[i]], r.buttons[i]);
  XmlNode* captions = XmlAppendElement(config, "PadButtonCaption");
  for (int b = 0; b < kPadRecordCaptions; ++b) AppendParam(captions, ButtonName(b), r.captions[b]);
  // The file name comes from the GUID, so saving the same pad again overwrites its one file.
  return XmlSaveFile(folder + PadGuidText(r.instance), doc.get(), u"UTF-8", XmlScramble::Fixed);
}

void GameConfig::SaveCurrentPadConfig() {
  // The record always comes from the launcher-wide settings, not from Current().
  const ProfileSettings& wide = records[kLauncherWideRecord];
  PadRecord current;
  for (int i = 0; i < 5; ++i) current.instance[i] = wide.window[win::PadGUIDInstance1 + i];
  current.padBias = wide.window[win::PadBias];
  current.padNonActive = wide.window[win::PadNonActive];
  current.buttonCaptionType = wide.window[win::ButtonCaptionType];
  current.specialDecideType = wide.window[win::SpecialDecideType];
  // Slot 0 is the pad slot of each configurable pad action.
  for (int i = 0; i < kPadActionCount; ++i) current.buttons[i] = wide.keys[kPadActions[i]][0].data;
  // Only the first caption map is stored per pad.
  for (int b = 0; b < kPadRecordCaptions; ++b) current.captions[b] = wide.captions[0][b];
  // The chosen preset by its registration number; a number no preset has names the default one.
  if (const int preset = ChosenPreset(padPresets, wide.environment[kPadPresetType]); preset >= 0)
    current.presetName = padPresets[preset].name.substr(0, kPresetNameBytes - 1);

  // A record read from the pad's file earlier holds what the file said then: the current values
  // replace it, so the user's latest change is what gets written.
  bool known = false;
  // Every entry for this pad is replaced, so all copies hold the current values.
  for (PadRecord& record : padList)
    if (record.instance == current.instance) {
      record = current;
      known = true;
    }
  // An unknown pad is appended so that it gets a file too.
  if (!known) padList.push_back(current);
  // After the replacement each matching entry equals current, so each write produces the same
  // file.
  for (size_t i = 0; i < padList.size(); ++i)
    if (padList[i].instance == current.instance) SavePadConfig(i);
  // Clearing the list means the next reader sees only what LoadPadConfigs reads back from disk.
  padList.clear();
}

}  // namespace vlm
