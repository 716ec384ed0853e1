// Host stand-ins: a Linux machine has no WMI, IP Helper or DirectInput; the system information
// built here lists what the portable code can tell without them.
#include <filesystem>
#include <system_error>

#include "system/SystemPorts.h"

namespace vlm {
namespace {

class HostAdapters final : public NetworkAdapterPort {
 public:
  // Always nullopt, so callers take their path for an unreadable adapter list.
  std::optional<std::vector<NetworkAdapter>> Adapters() override { return std::nullopt; }
};

class HostProcesses final : public ProcessListPort {
 public:
  // Always nullopt, the answer for a process snapshot that cannot be taken.
  std::optional<std::vector<std::string>> ExecutableNames() override { return std::nullopt; }
};

class HostPaths final : public PathPort {
 public:
  std::optional<std::string> FullPath(const std::string& path) override {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    // The path is made absolute against the current directory, and lexically_normal folds the dot
    // parts without touching the disk, so the path need not exist: 'a/../b' from /home/u gives
    // /home/u/b.
    auto full = std::filesystem::absolute(path, ec);
    if (ec) return std::nullopt;
    return full.lexically_normal().string();
  }
  std::string ModuleFileName() override {
    std::error_code ec;
    // The /proc/self/exe link names the running executable; any error leaves the name empty.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
  }
};

class HostWmi final : public WmiPort {
 public:
  // Null makes every connect fail, so no WMI query is ever run here.
  std::unique_ptr<WmiSession> Connect() override { return nullptr; }
};

class HostVideoMemory final : public VideoMemoryPort {
 public:
  uint64_t AdapterMemorySize() override { return 0; }
};

class HostGamepads final : public GamepadPort {
 public:
  void EnableXInput(bool) override {}
  std::unique_ptr<GamepadBackend> CreateDirectInput() override { return nullptr; }
};

}  // namespace

// Function-local statics, not owned by the table; they last until program exit.
void InstallDefaultSystemPorts(SystemPorts& p) {
  static HostAdapters adapters;
  static HostProcesses processes;
  static HostPaths paths;
  static HostWmi wmi;
  static HostVideoMemory videoMemory;
  static HostGamepads gamepads;
  p.adapters = &adapters;
  p.processes = &processes;
  p.paths = &paths;
  p.wmi = &wmi;
  p.videoMemory = &videoMemory;
  p.gamepads = &gamepads;
}

}  // namespace vlm
