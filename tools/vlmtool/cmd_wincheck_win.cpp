// The adapter's current format for `wincheck display`, straight from Direct3D 9.
#include <windows.h>
#include <d3d9.h>

namespace vlmtool {

int WinCheckDisplayBits() {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 0;
  D3DDISPLAYMODE mode = {};
  int bits = 0;
  if (SUCCEEDED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) {
    switch (mode.Format) {
      case D3DFMT_X8R8G8B8:
      case D3DFMT_A8R8G8B8:
      case D3DFMT_A2R10G10B10:
        bits = 32;
        break;
      case D3DFMT_R5G6B5:
      case D3DFMT_X1R5G5B5:
        bits = 16;
        break;
      default:
        bits = -static_cast<int>(mode.Format);  // a format we do not name
    }
  }
  d3d->Release();
  return bits;
}

}  // namespace vlmtool
