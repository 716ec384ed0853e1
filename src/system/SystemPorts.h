#pragma once
// The operating-system facilities behind the system information, the device id, the gamepads and
// the OneDrive check. The Windows build fills them from IP Helper, the Tool Help snapshot, WMI,
// the registry and DirectInput (*_win.cpp); the host build has plain stand-ins (*_host.cpp), and
// the unit tests replace single ports with fakes through ScopedSystemPort.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

// One network adapter as GetAdaptersInfo reports it.
struct NetworkAdapter {
  std::array<uint8_t, 6> address{};  // the first six bytes of the hardware address
  uint32_t type = 0;                  // interface type: 6 Ethernet, 71 wireless
  std::string description;            // ANSI
  std::string firstIpAddress;         // dotted text of the adapter's first IP address
};

class NetworkAdapterPort {
 public:
  virtual ~NetworkAdapterPort() = default;
  // The adapters in the system's order; nullopt when the list cannot be read (including the
  // "no data" answer of a PC without adapters).
  virtual std::optional<std::vector<NetworkAdapter>> Adapters() = 0;
};

class ProcessListPort {
 public:
  virtual ~ProcessListPort() = default;
  // The executable file names of the running processes; nullopt when no snapshot can be taken.
  virtual std::optional<std::vector<std::string>> ExecutableNames() = 0;
};

class PathPort {
 public:
  virtual ~PathPort() = default;
  // The system's full-path expansion of an ANSI path; nullopt when it fails.
  virtual std::optional<std::string> FullPath(const std::string& path) = 0;
  // The full file name of the launcher's own executable (ANSI); empty when unknown.
  virtual std::string ModuleFileName() = 0;
};

// One WMI object: the properties that could be read, converted to text. A property whose value
// is missing, null or not convertible is absent.
using WmiObject = std::map<std::u16string, std::u16string>;

class WmiSession {
 public:
  virtual ~WmiSession() = default;  // releases the WMI objects and ends the thread's COM use
  // Runs a WQL query and reads the named properties of every object of the result, in result
  // order. nullopt when the query fails.
  virtual std::optional<std::vector<WmiObject>> Query(std::u16string_view wql,
                                                      const std::vector<std::u16string>& properties) = 0;
};

class WmiPort {
 public:
  virtual ~WmiPort() = default;
  // Starts the calling thread's COM use, creates the locator and connects to "root\cimv2";
  // null when any of that fails. Called on the collecting thread.
  virtual std::unique_ptr<WmiSession> Connect() = 0;
};

class VideoMemoryPort {
 public:
  virtual ~VideoMemoryPort() = default;
  // The first non-zero "HardwareInformation.qwMemorySize" of the display adapter class keys, in
  // subkey index order; 0 when there is none.
  virtual uint64_t AdapterMemorySize() = 0;
};

// Gamepads, as the DirectInput 8 object sees them.
using GamepadGuid = std::array<uint8_t, 16>;

class GamepadDevice {
 public:
  virtual ~GamepadDevice() = default;  // unacquires and releases the device
  virtual std::optional<GamepadGuid> InstanceGuid() = 0;  // GetDeviceInfo; nullopt on failure
  virtual std::u16string ProductName() = 0;               // empty on failure
  virtual std::optional<bool> IsAttached() = 0;           // GetCapabilities; nullopt on failure
  // Data format, cooperation level with the owner window, axis ranges, buffer size, axis mode and
  // dead zone; the results of these calls are ignored.
  virtual void SetUp(uintptr_t ownerWindow) = 0;
};

class GamepadBackend {  // one DirectInput 8 object
 public:
  virtual ~GamepadBackend() = default;
  virtual bool HasJoyConfig() = 0;  // offers the joystick configuration interface
  // The instance GUIDs of the attached game controllers in enumeration order; nullopt when the
  // enumeration fails.
  virtual std::optional<std::vector<GamepadGuid>> AttachedControllers() = 0;
  virtual std::unique_ptr<GamepadDevice> CreateDevice(const GamepadGuid& instance) = 0;  // null on failure
};

class GamepadPort {
 public:
  virtual ~GamepadPort() = default;
  virtual void EnableXInput(bool enable) = 0;
  virtual std::unique_ptr<GamepadBackend> CreateDirectInput() = 0;  // null on failure
};

struct SystemPorts {
  NetworkAdapterPort* adapters = nullptr;
  ProcessListPort* processes = nullptr;
  PathPort* paths = nullptr;
  WmiPort* wmi = nullptr;
  VideoMemoryPort* videoMemory = nullptr;
  GamepadPort* gamepads = nullptr;
};

// The process-wide ports of this room, filled with the platform's own implementations on first
// use.
SystemPorts& SysPorts();
void InstallDefaultSystemPorts(SystemPorts& p);  // SystemPorts_win.cpp / SystemPorts_host.cpp

template <typename Port>
class ScopedSystemPort {
 public:
  ScopedSystemPort(Port* SystemPorts::*member, Port* replacement) : member_(member), old_(SysPorts().*member) {
    SysPorts().*member_ = replacement;
  }
  ~ScopedSystemPort() { SysPorts().*member_ = old_; }
  ScopedSystemPort(const ScopedSystemPort&) = delete;
  ScopedSystemPort& operator=(const ScopedSystemPort&) = delete;

 private:
  Port* SystemPorts::*member_;
  Port* old_;
};

}  // namespace vlm
