#pragma once
// Fakes of the platform ports for the unit tests, and a guard that installs a whole set.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace vlm::test {

// Named mutexes whose busy state the test sets: a busy name times out on every wait.
class FakeMutexes final : public MutexPort {
 public:
  std::set<std::u16string> busy;      // held by "another process"
  std::set<std::u16string> abandoned;  // the first wait reports WAIT_ABANDONED
  std::set<std::u16string> cannotOpen;
  std::map<std::u16string, int> waits;    // number of waits per name
  std::map<std::u16string, int> owners;   // current owner count (this process)
  std::unique_ptr<NamedMutex> Open(std::u16string_view name) override;
};

class FakeRegistry final : public RegistryPort {
 public:
  std::set<std::string> keys;                      // "HKLM\\sub\\key"
  std::map<std::string, std::string> values;       // "HKLM\\sub\\key|value" -> data
  bool CanOpenKey(RegistryHive hive, std::string_view subKey) override;
  Read ReadString(RegistryHive hive, std::string_view subKey, std::string_view valueName, size_t maxBytes,
                  std::string& out) override;
  static std::string Path(RegistryHive hive, std::string_view subKey);
};

class FakeEnvironment final : public EnvironmentPort {
 public:
  std::map<std::u16string, std::u16string> vars;
  std::map<std::u16string, int> reads;
  std::optional<std::u16string> Get(std::u16string_view name) override;
};

class FakeClock final : public ClockPort {
 public:
  uint32_t now = 100000;
  uint32_t seed = 12345;
  uint32_t slept = 0;
  uint32_t Milliseconds() override { return now; }
  uint32_t RandomSeed() override { return seed; }
  void Sleep(uint32_t ms) override {
    slept += ms;
    now += ms;
  }
};

class FakeMessageBox final : public MessageBoxPort {
 public:
  struct Box {
    std::u16string text, caption;
    BoxIcon icon;
    bool owned;
  };
  std::vector<Box> shown;
  std::function<void()> whileOpen;  // runs "inside the modal loop" of the box
  void Show(std::u16string_view text, std::u16string_view caption, BoxIcon icon, bool owned) override;
};

class FakeResources final : public ResourcePort {
 public:
  std::map<std::pair<std::string, int>, std::vector<uint8_t>> data;
  std::optional<std::vector<uint8_t>> Load(std::string_view type, int id) override;
};

class FakeWindows final : public WindowPort {
 public:
  std::set<std::u16string> classes;
  std::vector<std::u16string> raised;
  bool RaiseWindowOfClass(std::u16string_view className) override;
};

class FakeShellFolders final : public ShellFolderPort {
 public:
  std::optional<std::u16string> personal = u"C:\\Users\\tester\\Documents";
  std::optional<std::u16string> appData = u"C:\\Users\\tester\\AppData\\Roaming";
  std::optional<std::u16string> Folder(ShellFolder which) override {
    return which == ShellFolder::Personal ? personal : appData;
  }
};

class CapturedErrors final : public ErrorStreamPort {
 public:
  std::string text;
  void Write(std::string_view t) override { text += t; }
};

// A temporary folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }  // ends with "/"
  std::string File(const std::string& name) const { return path_ + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// Installs fakes for the ports that decide behaviour; the file system, ini and code page stay real.
struct FakePlatform {
  FakeMutexes mutexes;
  FakeRegistry registry;
  FakeEnvironment environment;
  FakeClock clock;
  FakeMessageBox boxes;
  FakeResources resources;
  FakeWindows windows;
  FakeShellFolders shellFolders;
  CapturedErrors errors;
  FakePlatform();
  ~FakePlatform();

 private:
  Platform saved_;
};

std::string SourceDir();  // the project's source folder (VLM_SOURCE_DIR)
std::string BinaryDir();  // the host build folder (VLM_BINARY_DIR)

}  // namespace vlm::test
