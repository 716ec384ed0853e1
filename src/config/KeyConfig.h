#pragma once
// The game's input actions and the key configuration file "KeyConfigFile.xml": which keyboard
// key, pad button or mouse button triggers each action, the window-related input options and the
// on-screen virtual pad. The file is read and written by GameConfig (KeyConfig.cpp); this header
// holds the tables and the record sections that ProfileSettings carries.
#include <array>
#include <cstdint>
#include <string_view>

namespace vlm {

// The 113 actions in the order of the file (the element names). The position is the action.
#define VLM_INPUT_ACTIONS(X)                                                                                  \
  X(CONVENIENCE) X(CONVENIENCE_SPECIAL) X(CANCEL) X(CANCEL_SPECIAL) X(MENU) X(MENU_SPECIAL) X(CURSOR_UP)      \
  X(CURSOR_DOWN) X(CURSOR_LEFT) X(CURSOR_RIGHT) X(CURSOR_UP_SPECIAL) X(CURSOR_DOWN_SPECIAL)                   \
  X(CURSOR_LEFT_SPECIAL) X(CURSOR_RIGHT_SPECIAL) X(MAP) X(ICON_DISP) X(SOFTWARE_KEYBOARD) X(SORT)             \
  X(COMMUNICATION) X(FANITURE_ROT_CLOCKWISE) X(FANITURE_ROT_ANTI_CLOCKWISE) X(MODEL_ROT_CLOCKWISE)            \
  X(MODEL_ROT_ANTI_CLOCKWISE) X(CAMERA_AND_MODEL_ROT_CLOCKWISE) X(CAMERA_AND_MODEL_ROT_ANTI_CLOCKWISE)        \
  X(CAMERA_BEHIND) X(JUMP) X(JUMP_SPECIAL) X(AUTO_RUN) X(FINDER_MODE) X(FINDER_MODE_SWITCH) X(SHUTTER)        \
  X(CHARACTER_DISP) X(ZOOM_IN) X(ZOOM_OUT) X(SLIDE_UP) X(SLIDE_DOWN) X(SLIDE_LEFT) X(SLIDE_RIGHT) X(EMOTE)    \
  X(CAMERA_UP) X(CAMERA_DOWN) X(CAMERA_LEFT) X(CAMERA_RIGHT) X(MOVE_FORWARD) X(MOVE_BACK) X(MOVE_LEFT)        \
  X(MOVE_RIGHT) X(QUIT) X(PAGE_UP) X(PAGE_DOWN) X(COMMUNICATION_TAB_PREV) X(COMMUNICATION_TAB_NEXT)           \
  X(COMMUNICATION_TAB_PREV_SPECIAL) X(COMMUNICATION_TAB_NEXT_SPECIAL) X(CHAT_MODE_CHANGE)                     \
  X(CHAT_MODE_CHANGE_PREV) X(CHAT_MODE_CHANGE_NEXT) X(CHAT_SELECT_FREND_PREV) X(CHAT_SELECT_FREND_NEXT)       \
  X(CHAT_OPEN) X(CHAT_OPEN_MAWARINI) X(CHAT_OPEN_NAKAMANI) X(CHAT_OPEN_FRIEND) X(CHAT_OPEN_TEAM)              \
  X(CHAT_CLOSE) X(CHAT_HISTORY_PREV) X(CHAT_HISTORY_NEXT) X(CHAT_COMPREMENT) X(SOFTKEY_OPEN_SPECIAL1)         \
  X(SOFTKEY_OPEN_SPECIAL2) X(SOFTKEY_DECIDE) X(SOFTKEY_CANCEL) X(SOFTKEY_LETTER_CATEGORY)                     \
  X(SOFTKEY_CHAT_RANGE) X(SOFTKEY_CURSOR_MOVE_MODE) X(SOFTKEY_CONVERT) X(SOFTKEY_UP) X(SOFTKEY_DOWN)          \
  X(SOFTKEY_LEFT) X(SOFTKEY_RIGHT) X(TOUCH_SOFTKEY_CHAT_RANGE) X(CAFE_CHANGE_DISPLAY1)                        \
  X(CAFE_CHANGE_DISPLAY2) X(LIST_TOP) X(LIST_BOTTOM) X(RESET_PAPER_DOLL_CAMERA) X(TEXT_SEND_TO_CHAT)          \
  X(SHIELD_SET_CHANGE) X(SHIELD_SET_PREV) X(SHIELD_SET_NEXT) X(GLIDEBOARD_MOUNT) X(GLIDEBOARD_DISMOUNT)       \
  X(CONVENIENCE_ENTER) X(WINDOW_PREV) X(WINDOW_NEXT) X(WINDOW_PREV_SPECIAL) X(WINDOW_NEXT_SPECIAL)            \
  X(CHANGE_WALKING) X(CAMERA_ZOOM_IN) X(CAMERA_ZOOM_OUT) X(OPEN_CLOSE_APPLICATION_MENU)                       \
  X(CAMERA_DISTANCE_RESET) X(WYVERN_UP) X(WYVERN_DOWN) X(WYVERN_LEFT) X(WYVERN_RIGHT) X(TEXT_COPY)            \
  X(TEXT_CUT) X(TEXT_PASTE) X(TEXT_SELECT_ALL) X(TEXT_RESET_SELECT) X(NX_SOFTKEY_CURSOR_MOVE_MODE)

namespace act {
#define VLM_ACTION_ENUM(name) name,
enum : int { VLM_INPUT_ACTIONS(VLM_ACTION_ENUM) Count };
#undef VLM_ACTION_ENUM
}  // namespace act

inline constexpr int kActionCount = 113;
inline constexpr int kSlotsPerAction = 9;  // slot 0: pad; slots 1-8: keyboard (7 doubles as companion)
inline constexpr int kCompanionSlot = 7;
static_assert(act::Count == kActionCount);

extern const std::array<std::string_view, kActionCount> kActionNames;
// Position of an action name in the table (case-sensitive); -1 when unknown.
int ActionPosition(std::string_view name);

// The actions the player configures, per device, in the order of the configuration screens.
// The common and ignore lists are kept per entry of these lists.
inline constexpr int kKeyboardActionCount = 58;
inline constexpr int kPadActionCount = 22;
extern const std::array<int, kKeyboardActionCount> kKeyboardActions;
extern const std::array<int, kPadActionCount> kPadActions;
// Index of an action in the keyboard / pad list; -1 when it is not configurable there.
int KeyboardActionIndex(int action);
int PadActionIndex(int action);

// Keyboard codes the launcher itself assigns (DirectInput scan codes).
namespace keycode {
inline constexpr int Esc = 1, Tab = 15, Enter = 28, LeftCtrl = 29, LeftShift = 42, RightShift = 54,
                     RightCtrl = 157, Up = 200, Left = 203, Right = 205, Down = 208;
}

// One assignment of an action.
struct KeySlot {
  int32_t inputType = 0;    // device kind (0: keyboard, 1: pad)
  int32_t specialType = 0;  // modifier kind
  uint16_t padNum = 0;
  int16_t data = -1;  // key or button code; negative: nothing assigned

  bool operator==(const KeySlot&) const = default;
};

// 113 actions x 9 slots, action-major.
using KeyTable = std::array<std::array<KeySlot, kSlotsPerAction>, kActionCount>;

// Mouse actions, in file order.
inline constexpr int kMouseActionCount = 11;
extern const std::array<std::string_view, kMouseActionCount> kMouseActionNames;
struct MouseButtons {
  int32_t button0 = 0;
  int32_t button1 = 0;
  bool operator==(const MouseButtons&) const = default;
};
using MouseTable = std::array<MouseButtons, kMouseActionCount>;

// Window settings (the WindowsConfig section), in file order.
namespace win {
enum : int {
  Version, DirectChat, SoundNonActive, PadNonActive, PadBias, SpecialDecideType, BGMLevel, SELevel, BGMVolume,
  SEVolume, PadGUIDInstance1, PadGUIDInstance2, PadGUIDInstance3, PadGUIDInstance4, PadGUIDInstance5,
  KeyPriInAppMenu, MouseCursorDispType, MouseLongPushMilliSecond, ButtonCaptionType, DirectChatAutoSetting,
  TouchLongPushMilliSecond, AutoChangeSoundDevice, VoiceLevel, IsEnableAutoVoice, UseCameraButtonForCursor,
  Count
};
}  // namespace win
inline constexpr int kWindowSettingCount = 25;
static_assert(win::Count == kWindowSettingCount);
using WindowSettings = std::array<int32_t, kWindowSettingCount>;
extern const std::array<std::string_view, kWindowSettingCount> kWindowSettingNames;
// The defaults, also the values of a new record.
inline constexpr WindowSettings kWindowDefaults = {16, 0, 1, 1, 50, 0, 9, 9, 10, 10, 0, 0, 0, 0, 0,
                                                   0, 1, 500, 0, 1, 500, 1, 10, 0, 1};

// Virtual pad settings (the VirtualPad section), in file order.
namespace vpad {
enum : int {
  isEnable, MainMenu, Convenience, Cancel, Map, AutoRun, Jump, LeftTurn, RightTurn, SpecialDecideType,
  PresetNum, Size, UseTouchChar, ShortCutPresetNum, ShortCutBtn1, ShortCutBtn2, ShortCutBtn3, ShortCutBtn4,
  ShortCutBtn5, ShortCutBtn6, ShortCutBtn7, ShortCutBtn8, ShortCutBtn9,
  Count
};
inline constexpr int ResetByDefaults = UseTouchChar + 1;  // the defaults leave the short-cut values alone
}  // namespace vpad
inline constexpr int kVirtualPadSettingCount = 23;
static_assert(vpad::Count == kVirtualPadSettingCount);
using VirtualPadSettings = std::array<int32_t, kVirtualPadSettingCount>;
extern const std::array<std::string_view, kVirtualPadSettingCount> kVirtualPadSettingNames;
// The values of a new record.
inline constexpr VirtualPadSettings kVirtualPadNew = {0, 0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0,
                                                      0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
void ResetVirtualPadDefaults(VirtualPadSettings& settings);

// Sets BGMLevel or SELevel; the matching volume follows (level + 1). A level outside 0..9
// becomes 9 with volume 10. Any other setting is left alone.
void SetSoundLevel(WindowSettings& settings, int levelSetting, int level);

inline constexpr char kKeyConfigFile[] = "KeyConfigFile.xml";
inline constexpr int kKeyConfigVersion = 55;        // KeyConfig version written
inline constexpr int kKeyConfigOldestRead = 49;     // older files are replaced by the defaults
inline constexpr int kMouseConfigVersion = 10;      // MouseConfig version written
inline constexpr int kWindowsConfigVersion = 16;    // current WindowsConfig version
inline constexpr int kOfflineEnterSlot = 3;         // the fourth CONVENIENCE element of the offline copy

}  // namespace vlm
