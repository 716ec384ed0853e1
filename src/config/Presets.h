#pragma once
// The installation's read-only input presets ("boot/bin/Preset*.win32.xml"): complete sets of
// assignments for the keyboard, the pad and the mouse. GameConfig keeps the three lists
// (InputPreset, GameConfig.h) and applies them with the assignment rules of Presets.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "config/GameConfig.h"

namespace vlm {

struct XmlNode;

enum class PresetDevice { Keyboard, Pad, Mouse };

inline constexpr char kPresetKeyboardFile[] = "PresetKeyboard.win32.xml";
inline constexpr char kPresetPadFile[] = "PresetPad.win32.xml";
inline constexpr char kPresetMouseFile[] = "PresetMouse.win32.xml";

// Body layouts. Keyboard: per keyboard configurable action Key1, SpecialKey1, Key2, SpecialKey2.
// Pad: one button per pad configurable action. Mouse: Button0, Button1 per mouse action.
inline constexpr int kKeyboardPresetFields = 4;
inline constexpr int kKeyboardPresetBody = kKeyboardActionCount * kKeyboardPresetFields;
inline constexpr int kPadPresetBody = kPadActionCount;
inline constexpr int kMousePresetBody = kMouseActionCount * 2;
namespace kbfield {
inline constexpr int Key1 = 0, SpecialKey1 = 1, Key2 = 2, SpecialKey2 = 3;
}
// Entries of KEY_VALUE that the pad and mouse files may name (the keyboard tables are unlimited).
inline constexpr size_t kPadKeyValueEntries = 50;
inline constexpr size_t kMouseKeyValueEntries = 7;
inline constexpr size_t kPresetNameBytes = 40;     // name kept in at most 39 bytes
inline constexpr size_t kPresetValueBytes = 260;   // values compared within 259 bytes

const char* PresetFileName(PresetDevice device);
size_t PresetBodySize(PresetDevice device);

// The presets of a parsed preset file, in file order; empty without the root element.
std::vector<InputPreset> ReadPresets(const XmlNode* document, PresetDevice device);
// Where a preset file lies: the current directory, "/../boot/bin/" and the stored name.
std::string PresetFilePath(PresetDevice device);

// The position of the first preset marked default: with data only (the one the defaults apply),
// or whatever its no-data flag when withData is false. -1 when there is none.
int FirstDefaultPreset(const std::vector<InputPreset>& list, bool withData = true);
// The preset a stored choice (KeyboardPresetType, PadPresetType, MousePresetType) names, by
// registration number: the first preset with that number; for a number no preset has (45, the
// "no value" mark, among them) the list's default preset. -1 when the list has neither.
int ChosenPreset(const std::vector<InputPreset>& list, int32_t registrationNumber);

}  // namespace vlm
