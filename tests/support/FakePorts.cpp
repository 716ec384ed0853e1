/*
 * Implements the fake platform ports declared in FakePorts.h. Each fake keeps its state in public
 * fields that a test sets beforehand and inspects afterwards, such as waits per mutex name, shown
 * boxes or raised windows. FakePlatform copies the whole Platform, points the listed ports of
 * Sys() at its own fakes, and puts the copy back on destruction. It must therefore outlive any
 * code that uses those ports. TempDir gives a test a fresh folder under /tmp and removes it
 * recursively when destroyed.
 */
#include "FakePorts.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace vlm::test {

namespace {
// One handle for one name. Ownership counts live in the owning FakeMutexes, so several handles to
// the same name see each other, and a handle must not outlive its FakeMutexes.
class FakeMutexHandle final : public NamedMutex {
 public:
  FakeMutexHandle(FakeMutexes& owner, std::u16string name) : owner_(owner), name_(std::move(name)) {}
  // The timeout is ignored and every wait is counted. An abandoned name succeeds once as Abandoned
  // and leaves the set. Otherwise a busy name, or one already owned by any handle (including this
  // one), times out, so waits are not recursive.
  Wait WaitFor(uint32_t) override {
    ++owner_.waits[name_];
    if (owner_.abandoned.erase(name_)) {
      ++owner_.owners[name_];
      mine_ = true;
      return Wait::Abandoned;
    }
    if (owner_.busy.count(name_) || owner_.owners[name_] > 0) return Wait::Timeout;
    ++owner_.owners[name_];
    mine_ = true;
    return Wait::Signalled;
  }
  // Only a handle that won a wait lowers the count, and only once.
  void Release() override {
    if (mine_) --owner_.owners[name_];
    mine_ = false;
  }
  ~FakeMutexHandle() override {
    // Closing without release leaves it abandoned; for the fake it just stays owned.
  }

 private:
  FakeMutexes& owner_;
  std::u16string name_;
  bool mine_ = false;
};
}  // namespace

// A name listed in cannotOpen gives null, as a failed open would.
std::unique_ptr<NamedMutex> FakeMutexes::Open(std::u16string_view name) {
  if (cannotOpen.count(std::u16string(name))) return nullptr;
  return std::make_unique<FakeMutexHandle>(*this, std::u16string(name));
}

// For example, LocalMachine with "Software\\X" gives "HKLM\\Software\\X"; every other hive maps to
// HKCU.
std::string FakeRegistry::Path(RegistryHive hive, std::string_view subKey) {
  return (hive == RegistryHive::LocalMachine ? "HKLM\\" : "HKCU\\") + std::string(subKey);
}

bool FakeRegistry::CanOpenKey(RegistryHive hive, std::string_view subKey) {
  return keys.count(Path(hive, subKey)) > 0;
}

RegistryPort::Read FakeRegistry::ReadString(RegistryHive hive, std::string_view subKey,
                                            std::string_view valueName, size_t maxBytes, std::string& out) {
  if (!CanOpenKey(hive, subKey)) return Read::NoKey;
  auto it = values.find(Path(hive, subKey) + "|" + std::string(valueName));
  // maxBytes counts a terminating null, so a 4-character value needs a maxBytes of at least 5. A
  // value that does not fit reports NoValue, just like a missing one, and leaves out untouched.
  if (it == values.end() || it->second.size() + 1 > maxBytes) return Read::NoValue;
  out = it->second;
  return Read::Ok;
}

std::optional<std::u16string> FakeEnvironment::Get(std::u16string_view name) {
  // Every lookup is counted, whether or not the variable exists.
  ++reads[std::u16string(name)];
  auto it = vars.find(std::u16string(name));
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

void FakeMessageBox::Show(std::u16string_view text, std::u16string_view caption, BoxIcon icon, bool owned) {
  shown.push_back({std::u16string(text), std::u16string(caption), icon, owned});
  if (whileOpen) {
    // The callback is moved out and cleared before it runs. It therefore runs once, and a box
    // shown from inside it does not start it again.
    auto f = std::move(whileOpen);
    whileOpen = nullptr;
    f();
  }
}

std::optional<std::vector<uint8_t>> FakeResources::Load(std::string_view type, int id) {
  auto it = data.find({std::string(type), id});
  if (it == data.end()) return std::nullopt;
  return it->second;
}

bool FakeWindows::RaiseWindowOfClass(std::u16string_view className) {
  if (!classes.count(std::u16string(className))) return false;
  raised.emplace_back(className);
  return true;
}

TempDir::TempDir() {
  char tmpl[] = "/tmp/vlmtest.XXXXXX";
  const char* made = ::mkdtemp(tmpl);
  path_ = std::string(made ? made : "/tmp") + "/";
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Missing parent folders are created first, so a name with sub-folders can be written directly.
void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
  std::ofstream(path_ + name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

FakePlatform::FakePlatform() : saved_(Sys()) {
  auto& p = Sys();
  p.mutexes = &mutexes;
  p.registry = &registry;
  p.environment = &environment;
  p.clock = &clock;
  p.messageBox = &boxes;
  p.resources = &resources;
  p.windows = &windows;
  p.shellFolders = &shellFolders;
  p.errors = &errors;
}

FakePlatform::~FakePlatform() { Sys() = saved_; }

std::string SourceDir() {
  // The environment variable, when set, overrides the build-time default.
  const char* v = std::getenv("VLM_SOURCE_DIR");
  return v ? v : VLM_TEST_SOURCE_DIR;
}
std::string BinaryDir() {
  const char* v = std::getenv("VLM_BINARY_DIR");
  return v ? v : VLM_TEST_BINARY_DIR;
}

}  // namespace vlm::test
