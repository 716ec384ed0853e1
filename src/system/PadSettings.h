#pragma once
// The pad and window settings as the system information shows them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/KeyConfig.h"  // kWindowSettingCount

namespace vlm {

inline constexpr int kWindowPadGuidFirst = 10;  // PadGUIDInstance1..5 are settings 10 to 14
inline constexpr int kWindowPadGuidCount = 5;

// The key of window setting 0..24 ("Version", "DirectChat", ...); empty outside.
const char* WindowSettingKey(int index);

// The value text of a window setting as the key configuration file writes it: "true"/"false" for
// the switches, the names of SpecialDecideType and ButtonCaptionType, the decimal number for the
// rest. Empty for a value outside its list of names, and for an index outside 0..24.
std::u16string WindowSettingValueText(int index, int32_t value);

// Whether the system information lists this window setting (the volumes, pad instance GUIDs and
// long-push times are left out).
bool IsListedWindowSetting(int index);

// "true" when any of the player's five selected-pad entries is set.
std::u16string SelectedPadText(const std::array<int32_t, kWindowSettingCount>& window);

// The virtual pad settings that the system information shows.
struct VirtualPadState {
  int32_t isEnable = 0;
  int32_t size = 0;
  int32_t useTouchChar = 0;
};
std::u16string VirtualPadText(const VirtualPadState& pad);      // "Disable", "SmallType", "BigType"
std::u16string TouchCharacterText(const VirtualPadState& pad);  // "Enable", "Disable"

// The record of the player at position `playerPosition` of the player list: the number at
// position + 1 of the profile list when that lies in 0..10, otherwise record 10.
int PlayerRecordIndex(const std::vector<int>& profileList, int playerPosition);

}  // namespace vlm
