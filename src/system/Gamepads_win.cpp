// DirectInput 8 and XInput behind the gamepad monitor.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <dinputd.h>
#include <xinput.h>

#include <cstring>
#include <string>

#include "platform/SystemDll_win.h"
#include "platform/Handles_win.h"
#include "system/WinPorts_win.h"

namespace vlm::win {
namespace {

// Resolves DirectInput8Create from dinput8.dll once, on first call, through SystemDllEntry; when
// the entry cannot be found, every call returns E_FAIL.
HRESULT CreateDirectInput8(HINSTANCE instance, DWORD version, REFIID iid, void** out, IUnknown* outer) {
  static const auto create = win::SystemDllEntry<decltype(&::DirectInput8Create)>(L"dinput8.dll", "DirectInput8Create");
  if (!create) return E_FAIL;
  return create(instance, version, iid, out, outer);
}

// Looks up XInputEnable in xinput1_3.dll once, like CreateDirectInput8; without it, enabling and
// disabling are skipped.
void EnableXInputReports(BOOL enable) {
  static const auto fn = win::SystemDllEntry<decltype(&::XInputEnable)>(L"xinput1_3.dll", "XInputEnable");
  if (fn) fn(enable);
}

// GamepadGuid is a byte copy of the GUID's in-memory layout, so ToGuid and FromGuid round-trip
// exactly; the static_assert keeps the two sizes equal.
GamepadGuid ToGuid(const GUID& g) {
  GamepadGuid out{};
  static_assert(sizeof(GUID) == sizeof(GamepadGuid));
  std::memcpy(out.data(), &g, sizeof g);
  return out;
}

GUID FromGuid(const GamepadGuid& g) {
  GUID out;
  std::memcpy(&out, g.data(), sizeof out);
  return out;
}

// Wraps one DirectInput device for the monitor's identity, attachment and name queries.
class Device final : public GamepadDevice {
 public:
  explicit Device(ComRef<IDirectInputDevice8W> device) : device_(std::move(device)) {}
  ~Device() override {
    if (device_) device_->Unacquire();
  }

  std::optional<GamepadGuid> InstanceGuid() override {
    DIDEVICEINSTANCEW info{};
    info.dwSize = sizeof info;
    if (FAILED(device_->GetDeviceInfo(&info))) return std::nullopt;
    return ToGuid(info.guidInstance);
  }

  std::u16string ProductName() override {
    DIDEVICEINSTANCEW info{};
    info.dwSize = sizeof info;
    if (FAILED(device_->GetDeviceInfo(&info))) return {};
    // Forces a terminator into the fixed MAX_PATH product-name buffer so that U16 cannot read past
    // it.
    info.tszProductName[MAX_PATH - 1] = 0;
    return U16(info.tszProductName);
  }

  std::optional<bool> IsAttached() override {
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    if (FAILED(device_->GetCapabilities(&caps))) return std::nullopt;
    return (caps.dwFlags & DIDC_ATTACHED) != 0;
  }

  // The results of these calls are ignored, so a device that rejects a setting stays in the list
  // with whatever configuration took effect.
  void SetUp(uintptr_t ownerWindow) override {
    device_->SetDataFormat(&c_dfDIJoystick);
    device_->SetCooperativeLevel(reinterpret_cast<HWND>(ownerWindow), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    device_->EnumObjects(&Device::SetAxisRange, device_.get(), DIDFT_AXIS);
    SetDword(DIPROP_BUFFERSIZE, 32);
    SetDword(DIPROP_AXISMODE, DIPROPAXISMODE_ABS);
    SetDword(DIPROP_DEADZONE, 4096);  // in the scale of 10000
  }

 private:
  // Called once per axis; stopping at the first failed SetProperty leaves any later axes at their
  // default range.
  static BOOL CALLBACK SetAxisRange(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID context) {
    auto* device = static_cast<IDirectInputDevice8W*>(context);
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwHow = DIPH_BYID;
    range.diph.dwObj = object->dwType;
    range.lMin = -32767;
    range.lMax = 32767;
    return FAILED(device->SetProperty(DIPROP_RANGE, &range.diph)) ? DIENUM_STOP : DIENUM_CONTINUE;
  }

  void SetDword(REFGUID property, DWORD value) {
    DIPROPDWORD p{};
    p.diph.dwSize = sizeof p;
    p.diph.dwHeaderSize = sizeof p.diph;
    p.diph.dwHow = DIPH_DEVICE;
    p.diph.dwObj = 0;
    p.dwData = value;
    device_->SetProperty(property, &p.diph);
  }

  ComRef<IDirectInputDevice8W> device_;
};

class Backend final : public GamepadBackend {
 public:
  explicit Backend(ComRef<IDirectInput8W> directInput) : di_(std::move(directInput)) {}

  bool HasJoyConfig() override {
    ComRef<IUnknown> joyConfig;
    // The joystick configuration interface is only probed: the ComRef releases it at scope end,
    // and success also needs a non-null pointer.
    return SUCCEEDED(di_->QueryInterface(IID_IDirectInputJoyConfig8, joyConfig.OutVoid())) && joyConfig;
  }

  std::optional<std::vector<GamepadGuid>> AttachedControllers() override {
    std::vector<GamepadGuid> found;
    // Only attached game controllers are listed; Found collects their instance GUIDs, in
    // enumeration order, into the local vector.
    if (FAILED(di_->EnumDevices(DI8DEVCLASS_GAMECTRL, &Backend::Found, &found, DIEDFL_ATTACHEDONLY))) {
      return std::nullopt;
    }
    return found;
  }

  std::unique_ptr<GamepadDevice> CreateDevice(const GamepadGuid& instance) override {
    ComRef<IDirectInputDevice8W> device;
    if (FAILED(di_->CreateDevice(FromGuid(instance), device.Out(), nullptr)) || !device) return nullptr;
    return std::make_unique<Device>(std::move(device));
  }

 private:
  // Catches an allocation failure from push_back so that no C++ exception crosses the DirectInput
  // callback; DIENUM_STOP then ends the enumeration with the GUIDs gathered so far.
  static BOOL CALLBACK Found(LPCDIDEVICEINSTANCEW instance, LPVOID context) {
    try {
      static_cast<std::vector<GamepadGuid>*>(context)->push_back(ToGuid(instance->guidInstance));
    } catch (...) {
      return DIENUM_STOP;
    }
    return DIENUM_CONTINUE;
  }

  ComRef<IDirectInput8W> di_;
};

class WinGamepads final : public GamepadPort {
 public:
  void EnableXInput(bool enable) override { EnableXInputReports(enable ? TRUE : FALSE); }
  std::unique_ptr<GamepadBackend> CreateDirectInput() override {
    ComRef<IDirectInput8W> di;
    // Uses the executable's module handle as the instance and asks for the wide IDirectInput8W
    // interface; a failed HRESULT or a null object yields no backend, which GamepadMonitor::Create
    // treats as a monitor without devices.
    if (FAILED(CreateDirectInput8(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, di.OutVoid(),
                                  nullptr)) ||
        !di) {
      return nullptr;
    }
    return std::make_unique<Backend>(std::move(di));
  }
};

}  // namespace

GamepadPort& Gamepads() {
  static WinGamepads gamepads;
  return gamepads;
}

}  // namespace vlm::win
