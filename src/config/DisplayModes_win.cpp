// The display modes of the primary adapter through Direct3D 9: its current mode and every mode
// it offers in the current format. Without Direct3D the screen size comes from the metrics.
#include <windows.h>
#include <d3d9.h>

#include <string>

#include "platform/SystemDll_win.h"
#include "config/GraphicsIni.h"

namespace vlm {
namespace {

IDirect3D9* CreateDirect3D() {
  static const auto create = win::SystemDllEntry<decltype(&::Direct3DCreate9)>(L"d3d9.dll", "Direct3DCreate9");
  return create ? create(D3D_SDK_VERSION) : nullptr;
}

class Direct3DDisplayModes final : public DisplayModePort {
 public:
  DisplayModeInfo QueryDisplayModes() override {
    DisplayModeInfo info;
    IDirect3D9* d3d = CreateDirect3D();
    if (d3d) {
      D3DDISPLAYMODE current = {};
      if (SUCCEEDED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &current))) {
        info.haveCurrent = true;
        info.monitor = {static_cast<int>(current.Width), static_cast<int>(current.Height)};
        const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, current.Format);
        for (UINT i = 0; i < count; ++i) {
          D3DDISPLAYMODE m = {};
          if (SUCCEEDED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, current.Format, i, &m)))
            info.modes.push_back({static_cast<int>(m.Width), static_cast<int>(m.Height)});
        }
      }
      d3d->Release();
    }
    if (!info.haveCurrent) info.monitor = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return info;
  }
};

}  // namespace

DisplayModePort& PlatformDisplayModes() {
  static Direct3DDisplayModes port;
  return port;
}

}  // namespace vlm
