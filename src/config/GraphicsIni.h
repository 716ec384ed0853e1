#pragma once
// The game's graphics ini ("config.ini" in the work folder), the screen sizes the launcher picks
// itself, the interface scale tables, and the port that asks the display adapter for its modes.
#include <array>
#include <cstdint>
#include <vector>

namespace vlm {

struct ResolutionEntry {
  int position;  // vocabulary position of the size word
  int width, height;
  int scaleClass;
};
// The only sizes the launcher chooses itself, smallest first.
extern const std::array<ResolutionEntry, 7> kResolutionTable;
const ResolutionEntry* FindResolution(int position);

// Interface scale words (vocabulary positions) per scale class 0..3 and UIScale level
// (UIScale_Min..UIScale_Max); a "0.0" entry is a level the class does not offer.
int InterfaceScale(int scaleClass, int level);
int PartyScale(int scaleClass, int level);
// Whether a size is drawn at 4:3 with letterboxing (the rest of 11..32 is 16:9).
bool IsFourByThree(int position);

struct DisplayMode {
  int width = 0, height = 0;
};
struct DisplayModeInfo {
  bool haveCurrent = false;        // the adapter's current mode was obtained
  DisplayMode monitor;             // that mode, else the primary screen's size from the metrics
  std::vector<DisplayMode> modes;  // every mode of the adapter in the current format
};

// Direct3D 9 on the primary adapter (Windows); the host has no adapter.
class DisplayModePort {
 public:
  virtual ~DisplayModePort() = default;
  virtual DisplayModeInfo QueryDisplayModes() = 0;
};
DisplayModePort& PlatformDisplayModes();  // DisplayModes_win.cpp / DisplayModes_host.cpp

inline constexpr uint32_t kMsgScreenSizeChanged = 302654;
inline constexpr uint32_t kMsgVirtualFullScreenScale = 302697;

}  // namespace vlm
