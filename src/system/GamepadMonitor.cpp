#include "system/GamepadMonitor.h"

namespace vlm {

std::unique_ptr<GamepadMonitor> GamepadMonitor::Create(GamepadPort& port, uintptr_t ownerWindow) {
  std::unique_ptr<GamepadMonitor> monitor(new GamepadMonitor(port, ownerWindow));
  port.EnableXInput(true);
  monitor->directInput_ = port.CreateDirectInput();
  if (monitor->directInput_) monitor->Enumerate();
  return monitor;
}

GamepadMonitor::~GamepadMonitor() {
  devices_.clear();  // each device unacquires and releases itself
  directInput_.reset();
  port_.EnableXInput(false);
}

bool GamepadMonitor::Enumerate() {
  if (!directInput_ || !directInput_->HasJoyConfig()) return false;
  auto instances = directInput_->AttachedControllers();
  if (!instances) return false;
  for (const GamepadGuid& instance : *instances) {
    std::unique_ptr<GamepadDevice> device = directInput_->CreateDevice(instance);
    if (!device) continue;
    // The enumeration reports a controller again at every call, and some drivers report one
    // twice in the same call: keep the device already in the list.
    auto guid = device->InstanceGuid();
    bool known = false;
    for (const Entry& e : devices_) {
      auto other = e.device->InstanceGuid();
      if (guid && other && *guid == *other) {
        known = true;
        break;
      }
    }
    if (known) continue;
    auto attached = device->IsAttached();
    if (!attached || !*attached) continue;
    devices_.push_back({std::move(device), false});
  }
  for (Entry& e : devices_) {
    if (e.setUp) continue;
    e.device->SetUp(owner_);
    e.setUp = true;
  }
  return true;
}

void GamepadMonitor::Refresh() {
  for (auto it = devices_.begin(); it != devices_.end();) {
    auto attached = it->device->IsAttached();
    if (!attached || !*attached) {
      it = devices_.erase(it);
    } else {
      ++it;
    }
  }
  Enumerate();
}

std::u16string GamepadMonitor::ProductName(int index) const {
  if (index < 0 || index >= Count()) return {};
  return devices_[size_t(index)].device->ProductName();
}

std::vector<std::u16string> GamepadMonitor::ProductNames() const {
  std::vector<std::u16string> names;
  for (int i = 0; i < Count(); ++i) names.push_back(ProductName(i));
  return names;
}

namespace {
// Never destroyed by the runtime: it must go before the ports it uses, so the program ends it
// itself (DestroyGamepadMonitor).
std::unique_ptr<GamepadMonitor>& ProcessMonitor() {
  static auto* monitor = new std::unique_ptr<GamepadMonitor>;
  return *monitor;
}
}  // namespace

std::vector<std::u16string> ConnectedPadNames(uintptr_t ownerWindow) {
  auto& monitor = ProcessMonitor();
  if (monitor) {
    monitor->Refresh();
  } else {
    monitor = GamepadMonitor::Create(*SysPorts().gamepads, ownerWindow);
  }
  return monitor->ProductNames();
}

std::vector<std::u16string> KnownPadNames() {
  auto& monitor = ProcessMonitor();
  return monitor ? monitor->ProductNames() : std::vector<std::u16string>{};
}

void DestroyGamepadMonitor() { ProcessMonitor().reset(); }

}  // namespace vlm
