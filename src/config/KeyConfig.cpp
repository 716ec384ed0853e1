/*
 * Holds the name tables of the input actions and settings, and saves and loads the key
 * configuration document INPUT_CONFIG. That document has a KeyConfig block with kSlotsPerAction
 * same-named sibling elements of four params per action, plus MouseConfig, WindowsConfig and
 * VirtualPad. SaveKeyConfig builds one document from the current record and writes it twice, the
 * second time after putting Enter on a CONVENIENCE slot. LoadKeyConfigDocument falls back to
 * defaults below kKeyConfigOldestRead, and otherwise fills the record and then migrates it.
 * EnsureKeyConfigCurrent rewrites defaults when either block's version is behind.
 */
#include "config/KeyConfig.h"

#include <string>

#include "core/Paths.h"
#include "base/Utf.h"
#include "config/GameConfig.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm {

// The action list macro is expanded once with a stringizing helper, so kActionNames[i] is action
// i's identifier as text. The same text names its elements in the file.
#define VLM_ACTION_NAME(name) #name,
const std::array<std::string_view, kActionCount> kActionNames = {VLM_INPUT_ACTIONS(VLM_ACTION_NAME)};
#undef VLM_ACTION_NAME

using namespace act;

// Maps a keyboard list index to an action position, and KeyboardActionIndex maps it back. The
// input lists use these indices for their per-action arrays.
const std::array<int, kKeyboardActionCount> kKeyboardActions = {
    MOVE_FORWARD, MOVE_BACK, MOVE_LEFT, MOVE_RIGHT, CAMERA_AND_MODEL_ROT_CLOCKWISE,
    CAMERA_AND_MODEL_ROT_ANTI_CLOCKWISE, JUMP, AUTO_RUN, CHANGE_WALKING, CURSOR_UP_SPECIAL, CURSOR_DOWN_SPECIAL,
    CURSOR_LEFT_SPECIAL, CURSOR_RIGHT_SPECIAL, CAMERA_UP, CAMERA_DOWN, CAMERA_LEFT, CAMERA_RIGHT, CURSOR_UP,
    CURSOR_DOWN, CURSOR_LEFT, CURSOR_RIGHT, CAMERA_BEHIND, CAMERA_ZOOM_IN, CAMERA_ZOOM_OUT, CAMERA_DISTANCE_RESET,
    FINDER_MODE, SHUTTER, SLIDE_UP, SLIDE_DOWN, SLIDE_LEFT, SLIDE_RIGHT, CHAT_OPEN, CHAT_HISTORY_NEXT,
    CHAT_HISTORY_PREV, CHAT_OPEN_MAWARINI, CHAT_OPEN_NAKAMANI, CHAT_OPEN_FRIEND, CHAT_OPEN_TEAM,
    CHAT_MODE_CHANGE_NEXT, CHAT_MODE_CHANGE_PREV, CHAT_SELECT_FREND_NEXT, CHAT_SELECT_FREND_PREV, CONVENIENCE,
    CANCEL, MENU, COMMUNICATION, MAP, EMOTE, OPEN_CLOSE_APPLICATION_MENU, PAGE_UP, PAGE_DOWN, LIST_TOP,
    LIST_BOTTOM, COMMUNICATION_TAB_NEXT, COMMUNICATION_TAB_PREV, WINDOW_NEXT, WINDOW_PREV, CONVENIENCE_ENTER};

// The same mapping for the pad, inverted by PadActionIndex.
const std::array<int, kPadActionCount> kPadActions = {
    CONVENIENCE, CANCEL, AUTO_RUN, JUMP, CAMERA_AND_MODEL_ROT_CLOCKWISE, CAMERA_AND_MODEL_ROT_ANTI_CLOCKWISE,
    MENU, MAP, COMMUNICATION, CAMERA_BEHIND, CURSOR_UP, CURSOR_DOWN, CURSOR_LEFT, CURSOR_RIGHT, CAMERA_UP,
    CAMERA_DOWN, CAMERA_LEFT, CAMERA_RIGHT, MOVE_FORWARD, MOVE_BACK, MOVE_LEFT, MOVE_RIGHT};

// Index i names mouse action i's element in MouseConfig. Renaming an entry loses the saved buttons
// on the next load.
const std::array<std::string_view, kMouseActionCount> kMouseActionNames = {
    "CHARA_MOVE",   "MODEL_ROT",             "JUMP",           "AUTO_RUN",    "CHANGE_WALKING", "MOVE_CAMERA",
    "RESET_CAMERA", "CAMERA_DISTANCE_RESET", "PUTPULL_CAMERA", "CONVENIENCE", "CANCEL"};

// Index i is the param name of window setting i in WindowsConfig. Params whose names are not
// listed here are kept in windowExtra instead.
const std::array<std::string_view, kWindowSettingCount> kWindowSettingNames = {
    "Version", "DirectChat", "SoundNonActive", "PadNonActive", "PadBias", "SpecialDecideType", "BGMLevel",
    "SELevel", "BGMVolume", "SEVolume", "PadGUIDInstance1", "PadGUIDInstance2", "PadGUIDInstance3",
    "PadGUIDInstance4", "PadGUIDInstance5", "KeyPriInAppMenu", "MouseCursorDispType", "MouseLongPushMilliSecond",
    "ButtonCaptionType", "DirectChatAutoSetting", "TouchLongPushMilliSecond", "AutoChangeSoundDevice",
    "VoiceLevel", "IsEnableAutoVoice", "UseCameraButtonForCursor"};

// Index i is the param name of virtual pad setting i in the VirtualPad block.
const std::array<std::string_view, kVirtualPadSettingCount> kVirtualPadSettingNames = {
    "isEnable", "MainMenu", "Convenience", "Cancel", "Map", "AutoRun", "Jump", "LeftTurn",
    "RightTurn", "SpecialDecideType", "PresetNum", "Size", "UseTouchChar", "ShortCutPresetNum",
    "ShortCutBtn1", "ShortCutBtn2", "ShortCutBtn3", "ShortCutBtn4", "ShortCutBtn5", "ShortCutBtn6",
    "ShortCutBtn7", "ShortCutBtn8", "ShortCutBtn9"};

// Exact, case-sensitive match that returns -1 for an unknown name.
int ActionPosition(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (kActionNames[i] == name) return i;
  return -1;
}

int KeyboardActionIndex(int action) {
  for (int i = 0; i < kKeyboardActionCount; ++i)
    if (kKeyboardActions[i] == action) return i;
  return -1;
}

int PadActionIndex(int action) {
  for (int i = 0; i < kPadActionCount; ++i)
    if (kPadActions[i] == action) return i;
  return -1;
}

// Only the entries below vpad::ResetByDefaults are reset, and the later ones keep their values.
void ResetVirtualPadDefaults(VirtualPadSettings& settings) {
  for (int i = 0; i < vpad::ResetByDefaults; ++i) settings[i] = kVirtualPadNew[i];
}

// Only the BGM and SE levels have a paired volume, and any other setting is ignored. A level
// outside 0..9 becomes 9, and the volume is the level plus one. For example, level 12 stores 9 and
// volume 10.
void SetSoundLevel(WindowSettings& settings, int levelSetting, int level) {
  int volumeSetting;
  if (levelSetting == win::BGMLevel)
    volumeSetting = win::BGMVolume;
  else if (levelSetting == win::SELevel)
    volumeSetting = win::SEVolume;
  else
    return;
  if (level < 0 || level > 9) level = 9;
  settings[levelSetting] = level;
  settings[volumeSetting] = level + 1;
}

// ---------------------------------------------------------------------------------------------

namespace {

void AppendParam(XmlNode* parent, std::string_view name, long long value) {
  XmlSetParam(XmlAppendElement(parent, "param"), name, std::to_string(value));
}

// The four params of a slot element, in file order.
constexpr std::string_view kSlotParams[4] = {"InputType", "SpecialType", "PadNum", "Data"};

// The params are written in kSlotParams order, which SaveKeyConfig relies on when it overwrites
// the offline slot's children by position.
void WriteSlot(XmlNode* element, const KeySlot& slot) {
  AppendParam(element, kSlotParams[0], slot.inputType);
  AppendParam(element, kSlotParams[1], slot.specialType);
  AppendParam(element, kSlotParams[2], slot.padNum);
  AppendParam(element, kSlotParams[3], slot.data);
}

// Missing params keep the slot's value (a file the launcher wrote always has all four).
void ReadSlot(const XmlNode* element, KeySlot& slot) {
  // The name list is built once. A null found entry means the param is missing.
  static const XmlNameList names(kSlotParams);
  const std::string* found[4];
  XmlFindParams(element, "param", names, found);
  if (found[0]) slot.inputType = AtoiLike(std::string_view(*found[0]));
  if (found[1]) slot.specialType = AtoiLike(std::string_view(*found[1]));
  // padNum and data are narrowed to 16 bits, so larger numbers wrap.
  if (found[2]) slot.padNum = static_cast<uint16_t>(AtoiLike(std::string_view(*found[2])));
  if (found[3]) slot.data = static_cast<int16_t>(AtoiLike(std::string_view(*found[3])));
}

// Settings whose param is missing keep their current value.
template <size_t N>
void ReadSettings(const XmlNode* section, const XmlNameList& names, std::array<int32_t, N>& values) {
  const std::string* found[N];
  XmlFindParams(section, "param", names, found);
  for (size_t i = 0; i < N; ++i)
    if (found[i]) values[i] = AtoiLike(std::string_view(*found[i]));
}

// The document of a record; offlineSlot receives the element of CONVENIENCE's fourth slot.
XmlDocument BuildKeyConfigDocument(const ProfileSettings& record, XmlNode** offlineSlot) {
  // The document is built in the order the loader expects: Version first, then each action
  // repeated kSlotsPerAction times as consecutive siblings, then the other blocks. The extra
  // window params follow the known ones.
  XmlDocument doc = XmlCreateDocument();
  XmlNode* root = XmlAppendElement(doc.get(), "INPUT_CONFIG");

  XmlNode* keys = XmlAppendElement(root, "KeyConfig");
  AppendParam(keys, "Version", kKeyConfigVersion);
  for (int action = 0; action < kActionCount; ++action)
    for (int slot = 0; slot < kSlotsPerAction; ++slot) {
      XmlNode* element = XmlAppendElement(keys, kActionNames[action]);
      WriteSlot(element, record.keys[action][slot]);
      // The pointer stays valid only as long as the returned document.
      if (action == act::CONVENIENCE && slot == kOfflineEnterSlot && offlineSlot) *offlineSlot = element;
    }

  XmlNode* mouse = XmlAppendElement(root, "MouseConfig");
  AppendParam(mouse, "Version", kMouseConfigVersion);
  for (int i = 0; i < kMouseActionCount; ++i) {
    XmlNode* element = XmlAppendElement(mouse, kMouseActionNames[i]);
    AppendParam(element, "Button0", record.mouse[i].button0);
    AppendParam(element, "Button1", record.mouse[i].button1);
  }

  XmlNode* window = XmlAppendElement(root, "WindowsConfig");
  for (int i = 0; i < kWindowSettingCount; ++i) AppendParam(window, kWindowSettingNames[i], record.window[i]);
  for (const auto& [name, value] : record.windowExtra) XmlSetParam(XmlAppendElement(window, "param"), name, value);

  XmlNode* pad = XmlAppendElement(root, "VirtualPad");
  for (int i = 0; i < kVirtualPadSettingCount; ++i) AppendParam(pad, kVirtualPadSettingNames[i], record.virtualPad[i]);
  return doc;
}

}  // namespace

XmlDocument GameConfig::KeyConfigDocument() const { return BuildKeyConfigDocument(Current(), nullptr); }

bool GameConfig::SaveKeyConfig() {
  // Both conf folders are created before anything is written.
  const int folder = CurrentFolder();
  const std::string base = PlayerFolder(folder);
  EnsureFolder(base + "save/Conf/");
  EnsureFolder(base + "save/OfflineConf/");

  XmlNode* offlineSlot = nullptr;
  XmlDocument doc = BuildKeyConfigDocument(Current(), &offlineSlot);
  // The online copy is saved before the slot is changed, because the same document is then edited
  // in place for the offline copy.
  const bool online = XmlSaveFile(ConfFile(folder, kKeyConfigFile), doc.get(), u"UTF-8", XmlScramble::Fixed);

  // The offline mode always has Enter on the fourth CONVENIENCE slot: its four params change.
  const int enter[4] = {0, 0, 0, keycode::Enter};
  int i = 0;
  // The four params are overwritten by position, so the slot becomes InputType 0, SpecialType 0,
  // PadNum 0 and Data Enter.
  for (XmlNode* param = offlineSlot->firstChild; param && i < 4; param = param->nextSibling, ++i)
    XmlSetParam(param, kSlotParams[i], std::to_string(enter[i]));
  const bool offline = XmlSaveFile(ConfFile(folder, kKeyConfigFile, true), doc.get(), u"UTF-8", XmlScramble::Fixed);
  // True only when both files were written.
  return online && offline;
}

bool GameConfig::LoadKeyConfig() {
  XmlDocument doc = XmlLoadFile(ConfFile(CurrentFolder(), kKeyConfigFile), XmlScramble::Fixed);
  return LoadKeyConfigDocument(doc.get());
}

// Returns false only when the KeyConfig block cannot be found. A missing Version param leaves
// version at 0. A file below the oldest readable version is replaced by defaults and still counts
// as loaded.
bool GameConfig::LoadKeyConfigDocument(const XmlNode* document) {
  const XmlNode* root = XmlFirstChildElement(document, "INPUT_CONFIG");
  const XmlNode* keys = XmlFirstChildElement(root, "KeyConfig");
  if (!keys) return false;

  int version = 0;
  XmlFindParamInt(keys, "param", "Version", version);
  if (version < kKeyConfigOldestRead) {
    SetKeyConfigDefaults();
    return true;
  }

  ProfileSettings& record = Current();
  static const XmlNameList actionNames(kActionNames);
  const XmlNode* actionElements[kActionCount];
  // Finds the first element of every action name at once. An absent action gets null, and its
  // slots keep their values.
  XmlFirstChildElements(keys, actionNames, actionElements);
  for (int action = 0; action < kActionCount; ++action) {
    // The element of the action and whatever follows it, one node per slot (comments included).
    const XmlNode* node = actionElements[action];
    for (int slot = 0; node && slot < kSlotsPerAction; ++slot, node = node->nextSibling)
      ReadSlot(node, record.keys[action][slot]);
  }

  if (const XmlNode* mouse = XmlFirstChildElement(root, "MouseConfig")) {
    for (int i = 0; i < kMouseActionCount; ++i) {
      const XmlNode* element = XmlFirstChildElement(mouse, kMouseActionNames[i]);
      if (!element) continue;
      int v;
      // A missing button param keeps the stored button.
      if (XmlFindParamInt(element, "param", "Button0", v)) record.mouse[i].button0 = v;
      if (XmlFindParamInt(element, "param", "Button1", v)) record.mouse[i].button1 = v;
    }
  }
  static const XmlNameList windowNames(kWindowSettingNames), padNames(kVirtualPadSettingNames);
  if (const XmlNode* window = XmlFirstChildElement(root, "WindowsConfig")) {
    ReadSettings(window, windowNames, record.window);
    // Params a newer game added are kept as they stand, to be written back with the block.
    record.windowExtra.clear();
    for (const XmlNode* p = XmlFirstChildElement(window, "param"); p; p = XmlNextSiblingElement(p, "param")) {
      const std::string* name = XmlGetAttribute(p, "name");
      const std::string* value = XmlGetAttribute(p, "value");
      if (name && value && windowNames.Find(*name) < 0) record.windowExtra.emplace_back(*name, *value);
    }
  }
  if (const XmlNode* pad = XmlFirstChildElement(root, "VirtualPad")) ReadSettings(pad, padNames, record.virtualPad);

  // Migration runs after everything is read and gets the file's own version.
  MigrateKeyConfig(version);
  return true;
}

// Reads the file only to check both versions. A missing root leaves everything as it is. A missing
// block or an older version resets to defaults and overwrites both the online and the offline
// files.
void GameConfig::EnsureKeyConfigCurrent() {
  XmlDocument doc = XmlLoadFile(ConfFile(CurrentFolder(), kKeyConfigFile), XmlScramble::Fixed);
  const XmlNode* root = XmlFirstChildElement(doc.get(), "INPUT_CONFIG");
  if (!root) return;
  int keyVersion = 0, windowVersion = 0;
  const XmlNode* keys = XmlFirstChildElement(root, "KeyConfig");
  const XmlNode* window = XmlFirstChildElement(root, "WindowsConfig");
  if (keys) XmlFindParamInt(keys, "param", "Version", keyVersion);
  if (window) XmlFindParamInt(window, "param", kWindowSettingNames[win::Version], windowVersion);
  if (keys && keyVersion >= kKeyConfigVersion && window && windowVersion >= kWindowsConfigVersion) return;
  SetKeyConfigDefaults();
  SaveKeyConfig();
}

bool GameConfig::HasKeyConfigFile(bool offline) const {
  // The launcher-wide folder is checked, not the current one.
  return Sys().files->Exists(ConfFile(kLauncherWideFolder, kKeyConfigFile, offline));
}

// Both wrappers fill the inputLists member, which the Read functions only append to.
bool GameConfig::LoadInputCommonList(int resourceName) { return vlm::LoadInputCommonList(inputLists, resourceName); }

bool GameConfig::LoadInputIgnoreList(int resourceName) { return vlm::LoadInputIgnoreList(inputLists, resourceName); }

}  // namespace vlm
