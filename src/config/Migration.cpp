// Migration of the environment option file and the key configuration file from older game
// versions, with the conflict-checked key assignment and the two key repairs it needs.
#include "config/Migration.h"

#include <algorithm>
#include <string>

#include "config/GameConfig.h"
#include "config/GraphicsIni.h"
#include "config/Presets.h"

namespace vlm {

using namespace vocab;

namespace {

// The first keyboard preset marked default, with or without data (its body is the default body
// of the repairs); -1 when there is none.
int FirstDefault(const std::vector<InputPreset>& list) { return FirstDefaultPreset(list, false); }

// The first one marked default that has data.
int FirstDefaultWithData(const std::vector<InputPreset>& list) { return FirstDefaultPreset(list, true); }

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The actions the repairs leave alone: their keys move with other actions or are fixed.
bool SkippedByRepairs(int action) {
  switch (action) {
    case act::SLIDE_UP: case act::SLIDE_DOWN: case act::SLIDE_LEFT: case act::SLIDE_RIGHT:
    case act::COMMUNICATION_TAB_PREV: case act::COMMUNICATION_TAB_NEXT:
    case act::CHAT_MODE_CHANGE_PREV: case act::CHAT_MODE_CHANGE_NEXT:
    case act::CHAT_SELECT_FREND_PREV: case act::CHAT_SELECT_FREND_NEXT:
    case act::CONVENIENCE_ENTER: case act::WINDOW_PREV: case act::WINDOW_NEXT:
      return true;
    default:
      return false;
  }
}

// Old level scales: 0..4 for music and effects, 0..5 for voices.
int NewSoundLevel(int level) {
  switch (level) {
    case 2: return 4;
    case 3: return 5;
    case 4: return 9;
    default: return level;
  }
}
int NewVoiceLevel(int level) {
  switch (level) {
    case 3: return 5;
    case 4: return 6;
    case 5: return 10;
    default: return level;
  }
}

// Key1 / SpecialKey1 of a keyboard configurable action in a preset body; 0 without one.
int32_t BodyField(const InputPreset* preset, int action, int field) {
  const int index = KeyboardActionIndex(action);
  if (!preset || index < 0) return 0;
  const size_t at = static_cast<size_t>(index) * kKeyboardPresetFields + field;
  return at < preset->body.size() ? preset->body[at] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Environment option file

void GameConfig::MigrateEnvironmentOption(const std::string& version) {
  // Older interface scales may name a level the resolution's class does not offer.
  ResolutionEntry entry;
  if (version == "3.0.0") {
    if (GetResolutionEntry(entry) && ScaleForClass(entry.scaleClass, Env(kUIScale)) == Scale0_0)
      ResetUIScaleForResolution(entry.position);
  } else if (version == "2.0.0") {
    if (GetResolutionEntry(entry)) ResetUIScaleForResolution(entry.position);
  }

  if (version != kEnvVersionCurrent) {
    Env(kVersionNum) = vocab::Version;
    const int preset = Env(kGraphicPreset);
    if (preset == High || preset == Middle || preset == Low) ApplyGraphicPreset(preset);

    // Window sizes are 16:9 now: a monitor below 1280x720 gets the virtual full screen.
    const DisplayMode monitor = QueryModes().monitor;
    const bool large = monitor.width >= kLargeMonitorWidth && monitor.height >= kLargeMonitorHeight;
    int& mode = Env(kScreenMode);
    if (mode == NonFrameWindow) {
      // the virtual full screen fits any monitor
    } else if (!large) {
      mode = NonFrameWindow;
    } else if (mode == NormalWindow) {
      if (!FindResolution(Env(kScreenSize))) FitScreenSizeToDisplay();
    } else {
      if (mode != FullScreen) mode = NormalWindow;
      FitScreenSizeToDisplay();
    }
    changeFlags |= change::Screen;
    SaveEnvironmentOption();
  }

  if (Env(kMRT) == Disable && Env(kNormalMap) == Enable) {
    Env(kNormalMap) = Disable;
    changeFlags |= change::NormalMap;
    SaveEnvironmentOption();
  }

  // The first versions kept one file for everybody: every player starts from it.
  if (version == "1.0.0" && CurrentFolder() == kLauncherWideFolder) CopyConfigFileToProfiles(kEnvironmentOptionFile);
}

// ---------------------------------------------------------------------------------------------
// Key configuration file

void GameConfig::MigrateKeyConfig(int keyConfigVersion) {
  ProfileSettings& record = Current();
  WindowSettings& window = record.window;
  bool changed = false, spread = false;

  // 1. Window settings. A newer game's block is kept as read (with the params it adds, and its
  // own version), so a later save does not take the settings back to an older version.
  const int windowVersion = window[win::Version];
  if (windowVersion < 6) {
    window = kWindowDefaults;
    record.windowExtra.clear();
  } else if (windowVersion < kWindowsConfigVersion) {
    window[win::Version] = kWindowsConfigVersion;
    window[win::MouseLongPushMilliSecond] = 500;
    window[win::TouchLongPushMilliSecond] = 500;
    if (record.virtualPad[vpad::isEnable] != 0) record.virtualPad[vpad::UseTouchChar] = 1;
    SetSoundLevel(window, win::BGMLevel, NewSoundLevel(window[win::BGMLevel]));
    SetSoundLevel(window, win::SELevel, NewSoundLevel(window[win::SELevel]));
    window[win::VoiceLevel] = NewVoiceLevel(window[win::VoiceLevel]);
    if (changeFlags == 0) changeFlags = change::KeyConfig;
    changed = true;
  }

  // 2. Key assignments of actions added since the file's version.
  const int k = keyConfigVersion;
  if (k <= 54) {
    if (k <= 49) {
      const int first = FirstDefault(keyboardPresets);
      const InputPreset* body = first >= 0 ? &keyboardPresets[first] : nullptr;
      if (first >= 0) ApplyKeyboardPreset(first);
      // Decide and cancel go back to their default keys; a refusal gives up on them.
      for (const int action : {act::CONVENIENCE, act::CANCEL}) {
        const int key1 = BodyField(body, action, kbfield::Key1);
        const int16_t current = Current().keys[action][1].data;
        if (current >= 0 && current != key1 && !AssignKeyChecked(action, key1, 1)) {
          if (const int fallback = FirstDefaultWithData(keyboardPresets); fallback >= 0) ApplyKeyboardPreset(fallback);
          break;
        }
      }
      RepairForbiddenKeys();
      ApplyChosenPresets();
    }
    if (k <= 51) {
      RepairCameraResetKey();
      // Without a default keyboard preset there is no key to give the new friend-list actions.
      if (const int first = FirstDefault(keyboardPresets); first >= 0) {
        ApplyKeyboardPreset(first);
        const InputPreset* body = &keyboardPresets[first];
        for (const int action : {act::CHAT_SELECT_FREND_NEXT, act::CHAT_SELECT_FREND_PREV})
          SetKeySlot(action, BodyField(body, action, kbfield::Key1), BodyField(body, action, kbfield::SpecialKey1), 1);
      }
      ApplyChosenPresets();
    }
    // New actions take the pad button of the action they stand beside.
    auto padFrom = [this](int target, int source) { SetKeySlot(target, Current().keys[source][0].data, 0, 0); };
    if (k <= 53) {
      padFrom(act::SOFTKEY_DECIDE, act::CONVENIENCE);
      padFrom(act::SOFTKEY_CANCEL, act::CANCEL);
      padFrom(act::SOFTKEY_CHAT_RANGE, act::CAMERA_AND_MODEL_ROT_CLOCKWISE);
      padFrom(act::SOFTKEY_UP, act::CURSOR_UP);
      padFrom(act::SOFTKEY_DOWN, act::CURSOR_DOWN);
      padFrom(act::SOFTKEY_LEFT, act::CURSOR_LEFT);
      padFrom(act::SOFTKEY_RIGHT, act::CURSOR_RIGHT);
    }
    padFrom(act::SHIELD_SET_PREV, act::CURSOR_LEFT);
    padFrom(act::SHIELD_SET_NEXT, act::CURSOR_RIGHT);
    changeFlags |= change::KeyConfig;
    changed = spread = true;
  }

  // 3. Shield-set keyboard keys follow the cursor keys when the camera buttons do not move the
  // cursor. An unassigned PREV takes what the slot before decided (the carry).
  if (Current().window[win::UseCameraButtonForCursor] == 0) {
    const KeyTable& keys = Current().keys;
    int carry = 1;
    bool copied = false;
    for (int c = 1; c <= 2; ++c) {
      int p = keys[act::SHIELD_SET_PREV][c].data;
      if (p < 0) p = carry;
      if (p == 0 && keys[act::CURSOR_LEFT][c].data > 0) {
        CopySlotToCommonActions(act::CURSOR_LEFT, c);
        copied = true;
      }
      int n = keys[act::SHIELD_SET_NEXT][c].data;
      if (n < 0) n = p;
      carry = n;
      if (n == 0 && keys[act::CURSOR_RIGHT][c].data > 0) {
        CopySlotToCommonActions(act::CURSOR_RIGHT, c);
        copied = true;
      }
    }
    if (copied) {
      changeFlags |= change::ShieldSet;
      spread = true;
    }
  }

  // 4. Write the upgrade; launcher-wide upgrades go to every player as well.
  if (changed || spread) {
    SaveKeyConfig();
    if (spread && CurrentFolder() == kLauncherWideFolder) CopyConfigFileToProfiles(kKeyConfigFile);
  }
}

// The keyboard and pad presets the environment values name, by registration number (a number no
// preset has gives the default preset).
void GameConfig::ApplyChosenPresets() {
  if (const int keyboard = ChosenPreset(keyboardPresets, Env(kKeyboardPresetType)); keyboard >= 0)
    ApplyKeyboardPreset(static_cast<size_t>(keyboard));
  if (const int pad = ChosenPreset(padPresets, Env(kPadPresetType)); pad >= 0) ApplyPadPreset(static_cast<size_t>(pad));
}

// ---------------------------------------------------------------------------------------------
// Conflict-checked assignment and the repairs

bool GameConfig::AssignKeyChecked(int action, int key, int slot) {
  if (action < 0 || action >= kActionCount || slot < 0 || slot >= kSlotsPerAction) return false;
  KeyTable& keys = Current().keys;
  const int special = keys[action][slot].specialType;
  if (key == 0) {
    SetKeySlot(action, 0, special, slot);
    lastSwap = refusedSwap = SwapRecord::Empty();
    return true;
  }

  // The first keyboard slot 1..5 that already holds this key (right Shift whatever its modifier).
  int holder = -1, holderSlot = -1;
  for (const int other : kKeyboardActions) {
    for (int i = 1; i <= 5; ++i) {
      if (other == action && i == slot) continue;
      const KeySlot& s = keys[other][i];
      if (s.data == key && (key == keycode::RightShift || s.specialType == special)) {
        holder = other;
        holderSlot = i;
        break;
      }
    }
    if (holder >= 0) break;
  }
  if (holder < 0) {
    SetKeySlot(action, key, special, slot);
    lastSwap = refusedSwap = SwapRecord::Empty();
    return true;
  }

  // The holder would get this action's old key in exchange; some exchanges are not allowed.
  const int old = keys[action][slot].data;
  const int holderIndex = KeyboardActionIndex(holder);
  const bool refused =
      old >= 0 && ((holderIndex >= 0 && Contains(inputLists.keyboardIgnore[holderIndex], old)) ||
                   (old == 0 && holderSlot == 1) ||
                   ((holder == act::CONVENIENCE || holder == act::CANCEL) && holderSlot == 1) || old == key);
  if (!refused) {
    SwapKeySlots(action, slot, holder, holderSlot);
    refusedSwap = SwapRecord::Empty();
    return true;
  }
  refusedSwap = lastSwap;
  lastSwap = SwapRecord::Empty();
  return false;
}

void GameConfig::SwapKeySlots(int actionA, int slotA, int actionD, int slotD) {
  if (actionA < 0 || actionA >= kActionCount || actionD < 0 || actionD >= kActionCount || slotA < 0 ||
      slotA >= kSlotsPerAction || slotD < 0 || slotD >= kSlotsPerAction)
    return;
  KeyTable& keys = Current().keys;
  std::swap(keys[actionA][slotA], keys[actionD][slotD]);
  const KeySlot& d = keys[actionD][slotD];
  lastSwap = {actionD, slotD, d.data, d.specialType};
  CopySlotToCommonActions(actionA, slotA);
  CopySlotToCommonActions(actionD, slotD);
}

void GameConfig::ClearKeySlot2(int action) {
  if (action < 0 || action >= kActionCount) return;
  auto& slots = Current().keys[action];
  if (slots[2].data == keycode::RightShift) slots[kCompanionSlot].data = 0;
  slots[2].data = 0;
  CopySlotToCommonActions(action, 2);
}

void GameConfig::MendRefusedSwap() {
  const SwapRecord r = refusedSwap;
  if (r.IsEmpty()) return;
  if (r.slot == 1) {
    const int first = FirstDefault(keyboardPresets);
    const InputPreset* body = first >= 0 ? &keyboardPresets[first] : nullptr;
    AssignKeyChecked(r.action, BodyField(body, r.action, kbfield::Key1), 1);
  } else if (r.slot == 2) {
    ClearKeySlot2(r.action);
  }
}

void GameConfig::RepairForbiddenKeys() {
  const InputLists& lists = inputLists;
  int passes = 0;
  for (bool changed = true; changed && passes < kRepairPasses; ++passes) {
    changed = false;
    for (const int action : kKeyboardActions) {
      if (SkippedByRepairs(action)) continue;
      const int index = KeyboardActionIndex(action);
      auto forbidden = [&](int slot) {
        const int data = Current().keys[action][slot].data;
        return data > 0 && (Contains(lists.ignoreCommon, data) || Contains(lists.keyboardIgnore[index], data));
      };
      if (forbidden(1)) {
        changed = true;
        // Without a default preset the key is cleared (key 0).
        const int first = FirstDefault(keyboardPresets);
        if (first >= 0) ApplyKeyboardPreset(first);
        const InputPreset* body = first >= 0 ? &keyboardPresets[first] : nullptr;
        if (!AssignKeyChecked(action, BodyField(body, action, kbfield::Key1), 1)) MendRefusedSwap();
      }
      if (forbidden(2)) {
        changed = true;
        ClearKeySlot2(action);
      }
    }
  }
  if (passes == kRepairPasses)
    if (const int fallback = FirstDefaultWithData(keyboardPresets); fallback >= 0) ApplyKeyboardPreset(fallback);
}

void GameConfig::RepairCameraResetKey() {
  // Without a default preset, or with one that names no key for it, there is nothing to move.
  const int first = FirstDefault(keyboardPresets);
  if (first < 0) return;
  ApplyKeyboardPreset(first);
  const InputPreset* body = &keyboardPresets[first];
  const int resetKey = BodyField(body, act::CURSOR_RIGHT_SPECIAL, kbfield::Key1);
  if (resetKey <= 0) return;

  bool found = false;
  int passes = 0;
  for (bool changed = true; changed && passes < kRepairPasses; ++passes) {
    changed = false;
    for (const int action : kKeyboardActions) {
      if (SkippedByRepairs(action)) continue;
      if (Current().keys[action][1].data == resetKey) {
        found = changed = true;
        if (AssignKeyChecked(action, BodyField(body, action, kbfield::Key1), 1))
          AssignKeyChecked(act::CAMERA_DISTANCE_RESET, resetKey, 1);
        else
          MendRefusedSwap();
      }
      if (Current().keys[action][2].data == resetKey) {
        found = changed = true;
        ClearKeySlot2(action);
        AssignKeyChecked(act::CAMERA_DISTANCE_RESET, resetKey, 1);
      }
    }
  }
  if (!found) {
    AssignKeyChecked(act::CAMERA_DISTANCE_RESET, resetKey, 1);
  } else if (passes == kRepairPasses) {
    if (const int fallback = FirstDefaultWithData(keyboardPresets); fallback >= 0) ApplyKeyboardPreset(fallback);
  }
}

}  // namespace vlm
