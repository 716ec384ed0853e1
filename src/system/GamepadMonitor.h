#pragma once
// The game controllers attached to the PC, for the system information. One monitor per process,
// created when the system information is first built and kept until the end of the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/SystemPorts.h"

namespace vlm {

class GamepadMonitor {
 public:
  // Enables XInput and creates the DirectInput object; when that succeeds, enumerates. The
  // monitor exists even when DirectInput fails; it then lists no devices.
  static std::unique_ptr<GamepadMonitor> Create(GamepadPort& port, uintptr_t ownerWindow);
  ~GamepadMonitor();  // releases every device and the DirectInput object, disables XInput
  GamepadMonitor(const GamepadMonitor&) = delete;
  GamepadMonitor& operator=(const GamepadMonitor&) = delete;

  // Adds newly attached controllers. False when the joystick configuration interface is missing
  // or the enumeration fails.
  bool Enumerate();
  // Drops controllers that are gone, then enumerates.
  void Refresh();

  int Count() const { return int(devices_.size()); }
  std::u16string ProductName(int index) const;
  std::vector<std::u16string> ProductNames() const;

 private:
  struct Entry {
    std::unique_ptr<GamepadDevice> device;
    bool setUp = false;
  };
  GamepadMonitor(GamepadPort& port, uintptr_t owner) : port_(port), owner_(owner) {}

  GamepadPort& port_;
  uintptr_t owner_;
  std::unique_ptr<GamepadBackend> directInput_;
  std::vector<Entry> devices_;  // in the order first found
};

// The product names of the connected controllers for a list that is being filled: refreshes the
// process's monitor, or creates it with the owner window (SysPorts().gamepads).
std::vector<std::u16string> ConnectedPadNames(uintptr_t ownerWindow);
// The controllers already known, without asking DirectInput; none before the monitor exists.
std::vector<std::u16string> KnownPadNames();
// Ends the process's monitor (at exit, with the configuration).
void DestroyGamepadMonitor();

}  // namespace vlm
