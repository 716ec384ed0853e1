#pragma once
// Pad button captions ("PadButtonCaption.win32.xml", per profile) and the per-pad configuration
// files of the launcher-wide "save/PadConf/" folder, named after the pad's instance GUID.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/KeyConfig.h"

namespace vlm {

// Four caption maps, one per caption style: entry b is the caption shown for physical button b.
inline constexpr int kCaptionMapCount = 4;
inline constexpr int kCaptionButtons = 50;  // valid entries are 0..49
extern const std::array<std::string_view, kCaptionMapCount> kCaptionMapNames;  // Number, Wii, XBox, CTR
using CaptionMaps = std::array<std::array<uint8_t, kCaptionButtons>, kCaptionMapCount>;
constexpr CaptionMaps IdentityCaptionMaps() {
  CaptionMaps maps{};
  for (auto& map : maps)
    for (int b = 0; b < kCaptionButtons; ++b) map[b] = static_cast<uint8_t>(b);
  return maps;
}

inline constexpr char kPadButtonCaptionFile[] = "PadButtonCaption.win32.xml";
inline constexpr int kPadButtonCaptionVersion = 2;

// A pad's instance identifier as the input system reports it.
struct PadGuid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  std::array<uint8_t, 8> data4{};
};
using PadInstance = std::array<int32_t, 5>;  // the five PadGUIDInstance values
// Value 1 is data1; 2 and 3 hold data2 and data3 in their low halves; 4 and 5 hold four bytes of
// data4 each, the first in the most significant byte.
PadInstance PackPadGuid(const PadGuid& guid);
PadGuid UnpackPadGuid(const PadInstance& instance);
// "{12345678-9ABC-DEF0-1122-334455667788}": the registry form, upper-case, 38 characters. It is
// also the pad's configuration file name (no extension, no name scrambling).
std::string PadGuidText(const PadInstance& instance);

inline constexpr int kPadRecordCaptions = 16;

// What the launcher remembers of one gamepad.
struct PadRecord {
  PadInstance instance{};
  int32_t padBias = 0;
  int32_t padNonActive = 0;
  int32_t buttonCaptionType = 0;
  int32_t specialDecideType = 0;
  std::array<int32_t, kPadActionCount> buttons{};  // per pad configurable action
  std::array<int32_t, kPadRecordCaptions> captions{};
  std::string presetName;  // at most 39 bytes
  bool operator==(const PadRecord&) const = default;
};

}  // namespace vlm
