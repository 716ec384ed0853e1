/*
 * Turns window setting values and the virtual pad state into system-information text. kWindowKeys
 * gives each setting index its key name, and WindowSetting names the indices treated specially.
 * WindowSettingValueText renders switches as true/false, two indices as enum names and the rest in
 * decimal. IsListedWindowSetting leaves out the volume, long-press and pad GUID entries. The
 * index-taking functions return "" or false for an index outside 0..kWindowSettingCount-1.
 */
#include "system/PadSettings.h"

#include "base/Utf.h"

namespace vlm {
namespace {

// Indexed by setting number, so the order must match WindowSetting and the pad GUID range; for
// example, index 8 is BGMVolume.
constexpr const char* kWindowKeys[kWindowSettingCount] = {
    "Version",          "DirectChat",          "SoundNonActive",           "PadNonActive",
    "PadBias",          "SpecialDecideType",   "BGMLevel",                 "SELevel",
    "BGMVolume",        "SEVolume",            "PadGUIDInstance1",         "PadGUIDInstance2",
    "PadGUIDInstance3", "PadGUIDInstance4",    "PadGUIDInstance5",         "KeyPriInAppMenu",
    "MouseCursorDispType", "MouseLongPushMilliSecond", "ButtonCaptionType", "DirectChatAutoSetting",
    "TouchLongPushMilliSecond", "AutoChangeSoundDevice", "VoiceLevel",    "IsEnableAutoVoice",
    "UseCameraButtonForCursor"};

enum WindowSetting {
  kDirectChat = 1,
  kSoundNonActive = 2,
  kPadNonActive = 3,
  kSpecialDecideType = 5,
  kBgmVolume = 8,
  kSeVolume = 9,
  kKeyPriInAppMenu = 15,
  kMouseCursorDispType = 16,
  kMouseLongPush = 17,
  kButtonCaptionType = 18,
  kDirectChatAutoSetting = 19,
  kTouchLongPush = 20,
  kAutoChangeSoundDevice = 21,
  kIsEnableAutoVoice = 23,
  kUseCameraButtonForCursor = 24,
};

bool IsSwitch(int index) {
  switch (index) {
    case kDirectChat:
    case kSoundNonActive:
    case kPadNonActive:
    case kKeyPriInAppMenu:
    case kMouseCursorDispType:
    case kDirectChatAutoSetting:
    case kAutoChangeSoundDevice:
    case kIsEnableAutoVoice:
    case kUseCameraButtonForCursor:
      return true;
    default:
      return false;
  }
}

}  // namespace

const char* WindowSettingKey(int index) {
  return index >= 0 && index < kWindowSettingCount ? kWindowKeys[index] : "";
}

std::u16string WindowSettingValueText(int index, int32_t value) {
  static const char16_t* const kDecide[] = {u"TYPE_A", u"TYPE_B"};
  static const char16_t* const kCaption[] = {u"AUTO_TYPE", u"NUMBER_TYPE", u"XBOX_TYPE", u"WII_TYPE", u"CTR_TYPE"};
  if (index < 0 || index >= kWindowSettingCount) return {};
  if (IsSwitch(index)) return value != 0 ? u"true" : u"false";
  // Example: value 1 gives TYPE_B, while 2 or -1 give an empty string.
  if (index == kSpecialDecideType) return value >= 0 && value <= 1 ? kDecide[value] : u"";
  if (index == kButtonCaptionType) return value >= 0 && value <= 4 ? kCaption[value] : u"";
  return AsciiToU16(std::to_string(value));
}

bool IsListedWindowSetting(int index) {
  if (index < 0 || index >= kWindowSettingCount) return false;
  if (index == kBgmVolume || index == kSeVolume || index == kMouseLongPush || index == kTouchLongPush) return false;
  // Every pad GUID slot is left out here; SelectedPadText reports them together as one flag
  // instead.
  return index < kWindowPadGuidFirst || index >= kWindowPadGuidFirst + kWindowPadGuidCount;
}

std::u16string SelectedPadText(const std::array<int32_t, kWindowSettingCount>& window) {
  for (int i = 0; i < kWindowPadGuidCount; ++i) {
    if (window[kWindowPadGuidFirst + i] != 0) return u"true";
  }
  return u"false";
}

std::u16string VirtualPadText(const VirtualPadState& pad) {
  if (pad.isEnable == 0) return u"Disable";
  return pad.size != 0 ? u"SmallType" : u"BigType";
}

std::u16string TouchCharacterText(const VirtualPadState& pad) {
  return pad.useTouchChar != 0 ? u"Enable" : u"Disable";
}

// The player's profile number is read one past its position. 10 is returned for a negative
// position, a position past the list, or a stored number outside 0..10. Example: for the list {x,
// 3, 7}, position 1 reads index 2 and gives 7.
int PlayerRecordIndex(const std::vector<int>& profileList, int playerPosition) {
  if (playerPosition < 0) return 10;
  size_t at = size_t(playerPosition) + 1;
  if (at >= profileList.size()) return 10;
  int number = profileList[at];
  return number >= 0 && number <= 10 ? number : 10;
}

}  // namespace vlm
