#pragma once
// Bringing configuration files of older game versions up to date: what changed is collected in
// GameConfig::changeFlags, which start-up announces and hands to the configuration tool, and the
// two swap records that the conflict-checked key assignment leaves for the key repairs.
// The operations themselves are GameConfig members (Migration.cpp, ConfigLoading.cpp).
#include <cstdint>

namespace vlm {

// Bits of GameConfig::changeFlags.
namespace change {
inline constexpr uint32_t KeyConfig = 0x01;   // key configuration upgraded (window settings or key blocks)
inline constexpr uint32_t ShieldSet = 0x10;   // shield-set keys filled from the cursor keys
inline constexpr uint32_t NormalMap = 0x20;   // NormalMap switched off because MRT is off
inline constexpr uint32_t Screen = 0x40;      // environment option file upgraded, screen settings checked
}  // namespace change

// One swap of key slots: the action and slot that received the other key, and that slot's new key
// and special type. All four are -1 when the record is empty. A new GameConfig holds zeros, which
// reads as slot 0 of action 0 (a slot no repair mends).
struct SwapRecord {
  int32_t action = 0, slot = 0, data = 0, specialType = 0;

  static constexpr SwapRecord Empty() { return {-1, -1, -1, -1}; }
  bool IsEmpty() const { return action == -1 && slot == -1 && data == -1 && specialType == -1; }
  bool operator==(const SwapRecord&) const = default;
};

// The environment option versions migration knows by name.
inline constexpr char kEnvVersionCurrent[] = "7.0.0";

// Monitors below this size cannot show the table's window sizes: old files go to the virtual full screen.
inline constexpr int kLargeMonitorWidth = 1280, kLargeMonitorHeight = 720;

// Passes of the key repairs before they give up and fall back to the default preset.
inline constexpr int kRepairPasses = 4;

}  // namespace vlm
