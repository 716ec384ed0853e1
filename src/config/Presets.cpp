/*
 * Reads the installation's preset files into lists of InputPreset and writes a chosen preset into
 * the current profile's key and mouse tables. ReadPresets parses one device's file. A KEY_VALUE
 * table maps names to numbers, with SP_KEY_VALUE added for the keyboard, and each PRESET_TYPE
 * element becomes one preset whose body follows the device layout of Presets.h. GameConfig's
 * Load*Presets fill its three lists from the scrambled files. ApplyPadPreset and
 * ApplyKeyboardPreset route their assignments through SetKeySlot, which also copies a slot to the
 * action's common actions. SetKeyConfigDefaults applies a preset only when the matching list was
 * loaded first.
 */
#include "config/Presets.h"

#include <optional>

#include "base/Utf.h"
#include "config/Scramble.h"
#include "config/Xml.h"
#include "platform/Platform.h"

namespace vlm {

namespace {

// A translation table: names the preset bodies use for codes.
struct ValueEntry {
  // Empty when the param has no name attribute; FindValue never matches such an entry.
  std::optional<std::string> name;
  // Parsed from the value attribute with AtoiLike; stays 0 when that attribute is missing.
  int32_t number = 0;
};
using ValueTable = std::vector<ValueEntry>;

// The first child of the table element, then every later sibling named "param".
ValueTable ReadValueTable(const XmlNode* table, size_t limit) {
  ValueTable entries;
  if (!table) return entries;
  // The first child is taken whatever its name or kind. The limit caps the entries kept: with the
  // pad limit of 50, a 51st param is never read.
  for (const XmlNode* node = table->firstChild; node && entries.size() < limit;
       node = XmlNextSiblingElement(node, "param")) {
    ValueEntry entry;
    if (const std::string* name = XmlGetAttribute(node, "name")) entry.name = *name;
    if (const std::string* value = XmlGetAttribute(node, "value")) entry.number = AtoiLike(*value);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Linear search that returns the first entry with that name, so a duplicated name resolves to its
// earliest value.
const ValueEntry* FindValue(const ValueTable& table, std::string_view name) {
  for (const ValueEntry& entry : table)
    if (entry.name && *entry.name == name) return &entry;
  return nullptr;
}

const char* RootName(PresetDevice device) {
  switch (device) {
    case PresetDevice::Keyboard: return "INPUT_KEYBOARD_PRESET_TYPE";
    case PresetDevice::Pad: return "INPUT_PAD_PRESET_TYPE";
    case PresetDevice::Mouse: return "INPUT_MOUSE_PRESET_TYPE";
  }
  return "";
}

// A param changes its field only when it is present, so missing ones keep the InputPreset
// defaults. The name is cut to kPresetNameBytes - 1 bytes.
void ReadPresetInfo(const XmlNode* info, InputPreset& preset) {
  int v;
  if (XmlFindParamInt(info, "param", "RegistNumber", v)) preset.registrationNumber = v;
  if (XmlFindParamInt(info, "param", "Default", v)) preset.isDefault = v != 0;
  if (XmlFindParamInt(info, "param", "DirectChat", v)) preset.directChat = v != 0;
  if (XmlFindParamInt(info, "param", "NoData", v)) preset.noData = v != 0;
  if (XmlFindParamInt(info, "param", "Auto", v)) preset.autoValue = static_cast<uint8_t>(v);
  if (XmlFindParamInt(info, "param", "EtpNumber", v)) preset.etpNumber = v;
  XmlFindParamString(info, kPresetNameBytes, "param", "Name", preset.name);
}

// One body value: the param's value named in the table; anything not found leaves the value.
void ReadBodyValue(const XmlNode* element, std::string_view param, const ValueTable& table, int32_t& out) {
  const std::string* value = XmlFindParam(element, "param", param);
  if (!value) return;
  // The looked-up text is cut to 259 bytes before comparing, so two values that share their first
  // 259 bytes name the same entry.
  if (const ValueEntry* entry = FindValue(table, std::string_view(*value).substr(0, kPresetValueBytes - 1)))
    out = entry->number;
}

// Covers a body shorter than the device layout: positions past its end read as 0.
int32_t BodyValue(const InputPreset& preset, size_t index) {
  return index < preset.body.size() ? preset.body[index] : 0;
}

}  // namespace

const char* PresetFileName(PresetDevice device) {
  switch (device) {
    case PresetDevice::Keyboard: return kPresetKeyboardFile;
    case PresetDevice::Pad: return kPresetPadFile;
    case PresetDevice::Mouse: return kPresetMouseFile;
  }
  return "";
}

size_t PresetBodySize(PresetDevice device) {
  switch (device) {
    case PresetDevice::Keyboard: return kKeyboardPresetBody;
    case PresetDevice::Pad: return kPadPresetBody;
    case PresetDevice::Mouse: return kMousePresetBody;
  }
  return 0;
}

std::vector<InputPreset> ReadPresets(const XmlNode* document, PresetDevice device) {
  std::vector<InputPreset> presets;
  const XmlNode* root = XmlFirstChildElement(document, RootName(device));
  if (!root) return presets;

  // The pad and mouse tables keep only their first 50 and 7 entries; the keyboard reads every
  // child.
  const size_t keyLimit = device == PresetDevice::Pad     ? kPadKeyValueEntries
                          : device == PresetDevice::Mouse ? kMouseKeyValueEntries
                                                          : SIZE_MAX;
  const ValueTable keys = ReadValueTable(XmlFirstChildElement(root, "KEY_VALUE"), keyLimit);
  // Only the keyboard cases below look up special keys; the other devices get an empty table.
  const ValueTable specialKeys =
      device == PresetDevice::Keyboard ? ReadValueTable(XmlFirstChildElement(root, "SP_KEY_VALUE"), SIZE_MAX)
                                       : ValueTable();

  for (const XmlNode* type = XmlFirstChildElement(root, "PRESET_TYPE"); type;
       type = XmlNextSiblingElement(type, "PRESET_TYPE")) {
    InputPreset preset;
    // The body is zero-filled to the device's full size first. Actions absent from the file keep
    // 0, and the index arithmetic below stays inside the body.
    preset.body.assign(PresetBodySize(device), 0);
    const XmlNode* info = XmlFirstChildElement(type, "PRESET_INFO");
    if (info) ReadPresetInfo(info, preset);
    // A preset without PRESET_INFO, or one marked NoData, is still appended with its zeroed body,
    // so list positions keep matching file order.
    if (info && !preset.noData) {
      switch (device) {
        case PresetDevice::Keyboard:
          for (int i = 0; i < kKeyboardActionCount; ++i) {
            const XmlNode* element = XmlFirstChildElement(type, kActionNames[kKeyboardActions[i]]);
            if (!element) continue;
            // Each keyboard action owns four consecutive fields: action 3 starts at body[12] with
            // Key1, then SpecialKey1 at 13, Key2 at 14 and SpecialKey2 at 15.
            int32_t* body = &preset.body[i * kKeyboardPresetFields];
            ReadBodyValue(element, "Key1", keys, body[kbfield::Key1]);
            ReadBodyValue(element, "SpecialKey1", specialKeys, body[kbfield::SpecialKey1]);
            ReadBodyValue(element, "Key2", keys, body[kbfield::Key2]);
            ReadBodyValue(element, "SpecialKey2", specialKeys, body[kbfield::SpecialKey2]);
          }
          break;
        case PresetDevice::Pad:
          for (int i = 0; i < kPadActionCount; ++i)
            if (const XmlNode* element = XmlFirstChildElement(type, kActionNames[kPadActions[i]]))
              ReadBodyValue(element, "Button", keys, preset.body[i]);
          break;
        case PresetDevice::Mouse:
          for (int i = 0; i < kMouseActionCount; ++i)
            if (const XmlNode* element = XmlFirstChildElement(type, kMouseActionNames[i])) {
              // Mouse action i fills body[2i] and body[2i+1]; action 2 fills 4 and 5.
              ReadBodyValue(element, "Button0", keys, preset.body[i * 2]);
              ReadBodyValue(element, "Button1", keys, preset.body[i * 2 + 1]);
            }
          break;
      }
    }
    presets.push_back(std::move(preset));
  }
  return presets;
}

std::string PresetFilePath(PresetDevice device) {
  // Only the file name is scrambled; the directory part is built in plain text.
  return Sys().files->CurrentDirectory() + "/../boot/bin/" + ScrambleFileName(PresetFileName(device));
}

// ---------------------------------------------------------------------------------------------

namespace {

bool LoadPresetList(PresetDevice device, std::vector<InputPreset>& list) {
  // Fixed scrambling undoes the stored file's content XOR. A missing file gives a null document,
  // and ReadPresets then returns an empty list.
  XmlDocument doc = XmlLoadFile(PresetFilePath(device), XmlScramble::Fixed);
  list = ReadPresets(doc.get(), device);
  // The list is replaced even when reading fails; the result is true only when at least one preset
  // was read.
  return !list.empty();
}

}  // namespace

int FirstDefaultPreset(const std::vector<InputPreset>& list, bool withData) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].isDefault && !(withData && list[i].noData)) return static_cast<int>(i);
  return -1;
}

int ChosenPreset(const std::vector<InputPreset>& list, int32_t registrationNumber) {
  // kNoPresetChosen skips the search. A number that no preset has also falls through to the first
  // default with data.
  if (registrationNumber != kNoPresetChosen)
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].registrationNumber == registrationNumber) return static_cast<int>(i);
  return FirstDefaultPreset(list);
}

bool GameConfig::LoadKeyboardPresets() { return LoadPresetList(PresetDevice::Keyboard, keyboardPresets); }
bool GameConfig::LoadPadPresets() { return LoadPresetList(PresetDevice::Pad, padPresets); }
bool GameConfig::LoadMousePresets() { return LoadPresetList(PresetDevice::Mouse, mousePresets); }

void GameConfig::SetKeySlot(int action, int code, int specialType, int slot) {
  // An action or slot out of range is ignored without effect.
  if (action < 0 || action >= kActionCount || slot < 0 || slot >= kSlotsPerAction) return;
  auto& slots = Current().keys[action];
  KeySlot& s = slots[slot];
  s.data = static_cast<int16_t>(code);
  s.specialType = specialType;
  // Slot 0 holds the pad assignment that ApplyPadPreset writes, with inputType 1. Every other slot
  // gets inputType 0 and also resets the companion slot.
  if (slot == 0) {
    s.inputType = 1;
    s.padNum = 0;
  } else {
    s.inputType = 0;
    // Slot 7 is the companion key: cleared, or left Shift beside right Shift so both work.
    KeySlot& companion = slots[kCompanionSlot];
    companion.inputType = 0;
    companion.specialType = 0;
    // Right Shift in a keyboard slot drops its special type and puts Left Shift into the companion
    // slot; any other code clears the companion's data.
    if (code == keycode::RightShift) {
      s.specialType = 0;
      companion.data = keycode::LeftShift;
    } else {
      companion.data = 0;
    }
  }
  // Only this slot is copied; the common actions' companion slots are left as they were.
  CopySlotToCommonActions(action, slot);
}

void GameConfig::CopySlotToCommonActions(int action, int slot) {
  if (action < 0 || action >= kActionCount || slot < 0 || slot >= kSlotsPerAction) return;
  const std::vector<int>* common = nullptr;
  // Slot 0 uses the pad common list and the other slots use the keyboard list, each indexed by the
  // action's position among that device's configurable actions. An action that is not configurable
  // for that device has no list, so nothing is copied.
  if (slot == 0) {
    if (const int i = PadActionIndex(action); i >= 0) common = &inputLists.padCommon[i];
  } else if (const int i = KeyboardActionIndex(action); i >= 0) {
    common = &inputLists.keyboardCommon[i];
  }
  if (!common) return;
  KeyTable& keys = Current().keys;
  // Taken by value, so writing the other actions cannot alter the source.
  const KeySlot source = keys[action][slot];
  for (const int other : *common)
    if (other >= 0 && other < kActionCount) keys[other][slot] = source;
}

void GameConfig::ApplyKeyboardPreset(size_t position) {
  if (position >= keyboardPresets.size()) return;
  const InputPreset& preset = keyboardPresets[position];
  // A NoData preset changes nothing, not even the stored preset choice.
  if (preset.noData) return;

  for (int i = 0; i < kKeyboardActionCount; ++i) {
    const size_t base = static_cast<size_t>(i) * kKeyboardPresetFields;
    // The Key1 pair goes to slot 1 and the Key2 pair to slot 2, each through SetKeySlot so that
    // companions and common actions follow.
    SetKeySlot(kKeyboardActions[i], BodyValue(preset, base + kbfield::Key1),
               BodyValue(preset, base + kbfield::SpecialKey1), 1);
    SetKeySlot(kKeyboardActions[i], BodyValue(preset, base + kbfield::Key2),
               BodyValue(preset, base + kbfield::SpecialKey2), 2);
  }

  // Window switching is Tab and Shift+Tab whatever the preset says.
  SetKeySlot(act::WINDOW_NEXT_SPECIAL, keycode::Tab, 2, 1);
  // Emptying slot 2 leaves Tab as the only key for these actions.
  SetKeySlot(act::WINDOW_NEXT_SPECIAL, 0, 0, 2);
  SetKeySlot(act::WINDOW_PREV_SPECIAL, keycode::Tab, 8192, 1);
  SetKeySlot(act::WINDOW_PREV_SPECIAL, 0, 0, 2);

  // The chat mode changes with the Ctrl keys; the action is not configurable.
  auto& keys = Current().keys;
  auto& chatMode = keys[act::CHAT_MODE_CHANGE];
  // These writes bypass SetKeySlot, so the companion slot is reset here by hand.
  auto clearCompanion = [](std::array<KeySlot, kSlotsPerAction>& slots) {
    slots[kCompanionSlot].inputType = 0;
    slots[kCompanionSlot].specialType = 0;
    slots[kCompanionSlot].data = 0;
  };
  // Slot 0 is built whole with data Right Ctrl; slots 1 to 3 then take Left Ctrl, -1 and -1 in
  // turn.
  chatMode[0] = KeySlot{0, 0, 0, keycode::RightCtrl};
  const int16_t chatModeKeys[3] = {keycode::LeftCtrl, -1, -1};
  for (int slot = 1; slot <= 3; ++slot) {
    chatMode[slot].inputType = 0;
    chatMode[slot].specialType = 0;
    chatMode[slot].data = chatModeKeys[slot - 1];
    clearCompanion(chatMode);
  }

  // The chat opens with Ctrl+arrow keys as well.
  const int16_t arrows[4] = {keycode::Up, keycode::Down, keycode::Left, keycode::Right};
  // Slots 3 to 6 take Up, Down, Left and Right with special type 2, and each is copied to
  // CHAT_OPEN's common keyboard actions.
  for (int slot = 3; slot <= 6; ++slot) {
    auto& chatOpen = keys[act::CHAT_OPEN];
    chatOpen[slot].inputType = 0;
    chatOpen[slot].specialType = 2;
    chatOpen[slot].data = arrows[slot - 3];
    clearCompanion(chatOpen);
    CopySlotToCommonActions(act::CHAT_OPEN, slot);
  }

  // Storing the registration number lets ChosenPreset pick this preset again later.
  Env(kKeyboardPresetType) = preset.registrationNumber;
  Current().window[win::DirectChat] = preset.directChat ? 1 : 0;

  // Slots 1 and 2 of both cursor actions are copied to their common actions after every other
  // write above is done.
  CopySlotToCommonActions(act::CURSOR_LEFT_SPECIAL, 1);
  CopySlotToCommonActions(act::CURSOR_RIGHT_SPECIAL, 1);
  CopySlotToCommonActions(act::CURSOR_LEFT_SPECIAL, 2);
  CopySlotToCommonActions(act::CURSOR_RIGHT_SPECIAL, 2);
}

void GameConfig::ApplyPadPreset(size_t position) {
  if (position >= padPresets.size()) return;
  const InputPreset& preset = padPresets[position];
  if (preset.noData) return;
  // Body entry i is the button for pad action i, written to slot 0 with no special type.
  for (int i = 0; i < kPadActionCount; ++i) SetKeySlot(kPadActions[i], BodyValue(preset, i), 0, 0);
  Env(kPadPresetType) = preset.registrationNumber;
}

void GameConfig::ApplyMousePreset(size_t position) {
  if (position >= mousePresets.size()) return;
  // There is no NoData check here: such a preset writes its zeroed body to every mouse action.
  const InputPreset& preset = mousePresets[position];
  MouseTable& mouse = Current().mouse;
  for (int i = 0; i < kMouseActionCount; ++i) {
    mouse[i].button0 = BodyValue(preset, i * 2);
    mouse[i].button1 = BodyValue(preset, i * 2 + 1);
  }
  Env(kMousePresetType) = preset.registrationNumber;
}

void GameConfig::SetKeyConfigDefaults() {
  ProfileSettings& record = Current();
  // A preset is applied only when its list has a default with data; otherwise the key tables keep
  // their contents.
  if (const int pad = FirstDefaultPreset(padPresets); pad >= 0) ApplyPadPreset(pad);

  record.window[win::PadNonActive] = 1;
  record.window[win::PadBias] = 50;
  for (int i = win::PadGUIDInstance1; i <= win::PadGUIDInstance5; ++i) record.window[i] = 0;
  record.window[win::ButtonCaptionType] = 0;
  record.captions = IdentityCaptionMaps();
  ResetVirtualPadDefaults(record.virtualPad);

  if (const int keyboard = FirstDefaultPreset(keyboardPresets); keyboard >= 0) ApplyKeyboardPreset(keyboard);
  record.window[win::DirectChatAutoSetting] = 1;
  record.window[win::KeyPriInAppMenu] = 0;
  record.window[win::UseCameraButtonForCursor] = 1;

  if (const int mouse = FirstDefaultPreset(mousePresets); mouse >= 0) ApplyMousePreset(mouse);
  record.window[win::MouseCursorDispType] = 1;

  // Every window value written above, including the DirectChat setting made by the keyboard
  // preset, is replaced here by kWindowDefaults.
  record.window = kWindowDefaults;
  record.windowExtra.clear();
  ResetVirtualPadDefaults(record.virtualPad);
}

}  // namespace vlm
