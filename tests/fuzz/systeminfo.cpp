// The system information on arbitrary system answers: the ONEDRIVE variable, paths, adapter
// descriptions and WMI texts are whatever the PC reports. Nothing may read outside its input, and
// the composed text must keep its shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "system/DeviceId.h"
#include "system/OneDrive.h"
#include "system/SystemInfo.h"
#include "system/SystemPorts.h"

namespace {

// Fields separated by 0xff bytes.
std::vector<std::string> Fields(const uint8_t* data, size_t size) {
  // Starts with one empty field, so empty input gives one empty field and n separators give n+1
  // fields. The 0xff byte itself never appears inside a field.
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xff) {
      out.emplace_back();
    } else {
      out.back() += char(data[i]);
    }
  }
  return out;
}

// Missing fields read as empty, so short inputs still fill every source.
std::string Field(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : std::string(); }

// Returns the same value whatever name is asked for.
class Env final : public vlm::EnvironmentPort {
 public:
  std::optional<std::u16string> value;
  std::optional<std::u16string> Get(std::u16string_view) override { return value; }
};

class Processes final : public vlm::ProcessListPort {
 public:
  std::vector<std::string> names;
  std::optional<std::vector<std::string>> ExecutableNames() override { return names; }
};

class Paths final : public vlm::PathPort {
 public:
  std::string module;
  // Only the empty path is refused; any other path comes back unchanged as its own full path.
  std::optional<std::string> FullPath(const std::string& path) override {
    if (path.empty()) return std::nullopt;
    return path;
  }
  std::string ModuleFileName() override { return module; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto f = Fields(data, size);
  Env env;
  Processes processes;
  Paths paths;
  vlm::ScopedPort<vlm::EnvironmentPort> envGuard(&vlm::Platform::environment, &env);
  vlm::ScopedSystemPort<vlm::ProcessListPort> processGuard(&vlm::SystemPorts::processes, &processes);
  vlm::ScopedSystemPort<vlm::PathPort> pathGuard(&vlm::SystemPorts::paths, &paths);

  // Field 0 becomes the environment value, field 1 the module path, field 2 the single process
  // name, and field 3 the path whose OneDrive status is asked.
  env.value = vlm::Sys().codePage->ToWide(Field(f, 0));
  paths.module = Field(f, 1);
  processes.names = {Field(f, 2)};
  std::u16string status = vlm::OneDriveUsageStatus(Field(f, 3));
  // The status must be exactly three UTF-16 units for any input.
  if (status.size() != 3) std::abort();
  (void)vlm::PathStartsWith(Field(f, 3), Field(f, 1));

  std::vector<vlm::NetworkAdapter> adapters;
  // Fields from index 4 on are taken in pairs, giving at most 8 adapters, and an odd trailing
  // field is dropped. For example, 9 fields give two adapters, built from fields 4/5 and 6/7.
  for (size_t i = 4; i + 1 < f.size() && adapters.size() < 8; i += 2) {
    vlm::NetworkAdapter a;
    // Copies as many bytes as both the field and the address array allow; the remaining address
    // bytes keep their defaults.
    for (size_t k = 0; k < a.address.size() && k < f[i].size(); ++k) a.address[k] = uint8_t(f[i][k]);
    a.type = f[i].empty() ? 0 : uint8_t(f[i][0]);
    a.description = f[i + 1];
    adapters.push_back(a);
  }
  std::string id = vlm::DeviceIdOf(adapters, "abc");
  // Whenever there is at least one adapter, the id must be 40 characters long and must be
  // recognised as the id of those same adapters.
  if (!adapters.empty() && (id.size() != 40 || !vlm::IsKnownDeviceIdOf(adapters, "abc", id))) std::abort();

  vlm::SystemInfoSources s;
  // Pairs from the start are reused as hardware key/value texts; i < 16 caps them at 8.
  for (size_t i = 0; i + 1 < f.size() && i < 16; i += 2) {
    s.hardware.push_back({vlm::Sys().codePage->ToWide(f[i]), vlm::Sys().codePage->ToWide(f[i + 1])});
  }
  s.padNames = {vlm::Sys().codePage->ToWide(Field(f, 5))};
  s.oneDriveStatus = status;
  vlm::PlayerSection p;
  p.playerName = vlm::Sys().codePage->ToWide(Field(f, 6));
  for (size_t i = 0; i < p.window.size(); ++i) {
    // Repeats one sign-extended input byte across the word. Byte 0x05 gives 0x05050505, byte 0xff
    // gives -0x01010101, and positions past the input get 0.
    p.window[i] = i < size ? int32_t(int8_t(data[i])) * 0x01010101 : 0;
  }
  s.players.push_back(p);
  auto lines = vlm::ComposeSystemInfo(s);
  std::u16string text = vlm::SystemInfoText(lines);
  size_t feeds = 0;
  for (char16_t c : text) feeds += c == u'\n';
  size_t embedded = 0;
  for (const auto& l : lines) {
    if (l.IsBlank()) continue;  // a blank line is a line feed alone
    for (char16_t c : l.key + l.value) embedded += c == u'\n';
  }
  // Each line ends with one line feed, plus any line feeds embedded in its key or value. Blank
  // lines add one feed each.
  if (feeds != lines.size() + embedded) std::abort();
  (void)vlm::SystemInfoClipboardBytes(text);
  return 0;
}
