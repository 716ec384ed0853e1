// A small ActiveX control-host window: a child window whose text names the control (a ProgID
// such as "Shell.Explorer.2"). It creates the control when the window is created, hands it out
// on request and keeps it sized to the window; the owner gives the control its site and
// activates it.
#include <windows.h>
#include <ole2.h>

#include "web/Components_win.h"

namespace vlm {
namespace {

struct AxHostData {
  IUnknown* control = nullptr;
};

AxHostData* DataOf(HWND hwnd) { return reinterpret_cast<AxHostData*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

void CreateControl(HWND hwnd, AxHostData& data) {
  wchar_t progId[128] = {};
  if (::GetWindowTextW(hwnd, progId, 128) <= 0) return;
  CLSID clsid;
  if (FAILED(::CLSIDFromProgID(progId, &clsid))) return;
  IUnknown* control = nullptr;
  if (SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&control)))) {
    data.control = control;
  }
}

LRESULT CALLBACK AxHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    switch (msg) {
      case WM_NCCREATE: {
        auto* data = new AxHostData;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
        break;
      }
      case WM_CREATE:
        if (auto* data = DataOf(hwnd)) CreateControl(hwnd, *data);
        return 0;
      case kAxGetControlMessage: {
        auto* data = DataOf(hwnd);
        auto** out = reinterpret_cast<IUnknown**>(lp);
        if (!data || !data->control || !out) return 0;
        data->control->AddRef();
        *out = data->control;
        return 1;
      }
      case WM_SIZE: {
        auto* data = DataOf(hwnd);
        IOleInPlaceObject* inPlace = nullptr;
        if (data && data->control &&
            SUCCEEDED(data->control->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)))) {
          RECT r = {0, 0, LOWORD(lp), HIWORD(lp)};
          inPlace->SetObjectRects(&r, &r);
          inPlace->Release();
        }
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the control paints everything
      case WM_NCDESTROY:
        if (auto* data = DataOf(hwnd)) {
          if (data->control) data->control->Release();
          delete data;
          ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        }
        break;
      default:
        break;
    }
  } catch (...) {
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

bool RegisterAxHostClass(HINSTANCE__* instance) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  if (::GetClassInfoExW(instance, L"AtlAxWinLic140", &existing)) return true;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = AxHostProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"AtlAxWinLic140";
  return ::RegisterClassExW(&wc) != 0;
}

}  // namespace vlm
