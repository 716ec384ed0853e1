/*
 * Stands in for each port of the system code with fakes whose public fields a test scripts before
 * a call and inspects after it. FakeSystemPorts points SysPorts() at its own members and restores
 * the saved set on destruction, so it must exist before the code under test runs and must outlive
 * every call that reaches the ports. The gamepad fakes share one FakePadWorld: FakeGamepads
 * creates FakeDirectInput, which creates FakePadDevice, and all of them read their script from it
 * and record calls, set-ups and live devices into it. FakeWmi counts its open sessions in the same
 * way through its Session.
 */
#pragma once
// Fakes of the system room's ports.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "system/SystemPorts.h"

namespace vlm::test {

class FakeAdapters final : public NetworkAdapterPort {
 public:
  std::optional<std::vector<NetworkAdapter>> list;  // nullopt: the list cannot be read
  std::optional<std::vector<NetworkAdapter>> Adapters() override { return list; }
};

class FakeProcesses final : public ProcessListPort {
 public:
  // Starts as an empty list rather than nullopt, so by default the snapshot succeeds and names no
  // process.
  std::optional<std::vector<std::string>> names = std::vector<std::string>{};
  std::optional<std::vector<std::string>> ExecutableNames() override { return names; }
};

// Paths expand to themselves unless mapped; a path in `fails` cannot be expanded.
class FakePaths final : public PathPort {
 public:
  std::map<std::string, std::string> expansions;
  std::set<std::string> fails;
  std::string module = "C:\\Games\\Valmora\\launcher\\VLMLauncher.exe";
  // A path in fails is refused before the map is looked up, so it fails even when it also has an
  // expansion.
  std::optional<std::string> FullPath(const std::string& path) override {
    if (fails.count(path)) return std::nullopt;
    auto it = expansions.find(path);
    return it != expansions.end() ? it->second : path;
  }
  std::string ModuleFileName() override { return module; }
};

// WMI answers by query text; a query without answer fails.
class FakeWmi final : public WmiPort {
 public:
  bool connects = true;
  std::map<std::u16string, std::vector<WmiObject>> answers;
  // Kept in the order asked, failed queries included, so a test can see where collection stopped.
  std::vector<std::u16string> asked;
  int sessionsOpen = 0;

  // Returns null while connects is false; otherwise each session counts itself in sessionsOpen
  // from construction to destruction and holds a reference to this FakeWmi, which must therefore
  // outlive it.
  std::unique_ptr<WmiSession> Connect() override {
    if (!connects) return nullptr;
    return std::make_unique<Session>(*this);
  }

 private:
  class Session final : public WmiSession {
   public:
    explicit Session(FakeWmi& owner) : owner_(owner) { ++owner_.sessionsOpen; }
    ~Session() override { --owner_.sessionsOpen; }
    // Only the exact query text is matched and the property list is ignored; a text without an
    // answer yields nullopt, which is how a test makes a query fail.
    std::optional<std::vector<WmiObject>> Query(std::u16string_view wql,
                                                const std::vector<std::u16string>&) override {
      owner_.asked.emplace_back(wql);
      auto it = owner_.answers.find(std::u16string(wql));
      if (it == owner_.answers.end()) return std::nullopt;
      return it->second;
    }

   private:
    FakeWmi& owner_;
  };
};

class FakeVideoMemory final : public VideoMemoryPort {
 public:
  uint64_t size = 0;
  uint64_t AdapterMemorySize() override { return size; }
};

// A scripted DirectInput: `attached` is what the enumeration reports (possibly the same GUID
// twice); `unplugged` devices report themselves as not attached.
struct FakePadWorld {
  struct Pad {
    std::u16string name;
    bool createFails = false;
    bool capsFail = false;
  };
  std::map<uint8_t, Pad> pads;  // by the first byte of the instance GUID
  // Order and repeats are reported as given, so a GUID listed twice reaches the monitor twice.
  std::vector<uint8_t> enumerated;
  std::set<uint8_t> unplugged;
  bool directInputFails = false;
  bool joyConfig = true;
  bool enumerationFails = false;
  std::vector<bool> xinputCalls;
  int liveDevices = 0;
  std::map<uint8_t, int> setUps;
};

class FakePadDevice final : public GamepadDevice {
 public:
  FakePadDevice(FakePadWorld& w, uint8_t id) : w_(w), id_(id) { ++w_.liveDevices; }
  ~FakePadDevice() override { --w_.liveDevices; }
  std::optional<GamepadGuid> InstanceGuid() override {
    GamepadGuid g{};
    g[0] = id_;
    return g;
  }
  // pads[id_] inserts a default Pad for an id without an entry, so such a device has an empty name
  // and neither failure flag.
  std::u16string ProductName() override { return w_.pads[id_].name; }
  std::optional<bool> IsAttached() override {
    if (w_.pads[id_].capsFail) return std::nullopt;
    return !w_.unplugged.count(id_);
  }
  void SetUp(uintptr_t) override { ++w_.setUps[id_]; }

 private:
  FakePadWorld& w_;
  uint8_t id_;
};

class FakeDirectInput final : public GamepadBackend {
 public:
  explicit FakeDirectInput(FakePadWorld& w) : w_(w) {}
  bool HasJoyConfig() override { return w_.joyConfig; }
  std::optional<std::vector<GamepadGuid>> AttachedControllers() override {
    if (w_.enumerationFails) return std::nullopt;
    std::vector<GamepadGuid> out;
    for (uint8_t id : w_.enumerated) {
      GamepadGuid g{};
      g[0] = id;
      out.push_back(g);
    }
    return out;
  }
  std::unique_ptr<GamepadDevice> CreateDevice(const GamepadGuid& g) override {
    // Only createFails refuses; an id missing from pads gets a default entry here and is created.
    if (w_.pads[g[0]].createFails) return nullptr;
    return std::make_unique<FakePadDevice>(w_, g[0]);
  }

 private:
  FakePadWorld& w_;
};

class FakeGamepads final : public GamepadPort {
 public:
  FakePadWorld world;
  // Records each call's argument, so tests can check how often XInput was switched and to what.
  void EnableXInput(bool enable) override { world.xinputCalls.push_back(enable); }
  std::unique_ptr<GamepadBackend> CreateDirectInput() override {
    if (world.directInputFails) return nullptr;
    return std::make_unique<FakeDirectInput>(world);
  }
};

// Installs fakes for every port of the system room for the life of the object.
struct FakeSystemPorts {
  FakeAdapters adapters;
  FakeProcesses processes;
  FakePaths paths;
  FakeWmi wmi;
  FakeVideoMemory videoMemory;
  FakeGamepads gamepads;
  // saved_ is read before the body overwrites SysPorts() and the destructor writes it back, so
  // nested instances restore in reverse order.
  FakeSystemPorts() : saved_(SysPorts()) {
    SysPorts() = SystemPorts{&adapters, &processes, &paths, &wmi, &videoMemory, &gamepads};
  }
  ~FakeSystemPorts() { SysPorts() = saved_; }

 private:
  SystemPorts saved_;
};

inline NetworkAdapter Adapter(std::array<uint8_t, 6> mac, uint32_t type, std::string description,
                              std::string ip = "192.168.1.10") {
  NetworkAdapter a;
  a.address = mac;
  a.type = type;
  a.description = std::move(description);
  a.firstIpAddress = std::move(ip);
  return a;
}

}  // namespace vlm::test
