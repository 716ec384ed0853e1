// The host has no display adapter: no modes and no monitor size, so every list falls back to
// 1280X720. Tests hand GameConfig a fake instead.
#include "config/GraphicsIni.h"

namespace vlm {
namespace {
class NoDisplay final : public DisplayModePort {
 public:
  DisplayModeInfo QueryDisplayModes() override { return {}; }
};
}  // namespace

DisplayModePort& PlatformDisplayModes() {
  static NoDisplay port;
  return port;
}

}  // namespace vlm
