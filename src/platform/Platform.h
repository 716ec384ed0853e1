#pragma once
// The ports through which the portable core reaches the operating system. The Windows build
// implements them with the real APIs (*_win.cpp); the host build has plain implementations
// (*_host.cpp) and the unit tests replace single ports with fakes through ScopedPort.
//
// Narrow strings are bytes in the process's ANSI code page (932 for this product); wide strings
// are UTF-16 as on Windows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vlm {

// ANSI code page conversions: MultiByteToWideChar/WideCharToMultiByte with CP_ACP on Windows,
// iconv "CP932" on the host. Characters the code page lacks become its default character.
class CodePagePort {
 public:
  virtual ~CodePagePort() = default;
  virtual std::u16string ToWide(std::string_view ansi) = 0;
  virtual std::string ToAnsi(std::u16string_view wide) = 0;
};

// A named mutex handle; the destructor closes it (without releasing ownership, as CloseHandle).
class NamedMutex {
 public:
  enum class Wait { Signalled, Timeout, Abandoned, Failed };
  virtual ~NamedMutex() = default;
  virtual Wait WaitFor(uint32_t milliseconds) = 0;
  virtual void Release() = 0;
};

class MutexPort {
 public:
  virtual ~MutexPort() = default;
  // Creates or opens the mutex without initial ownership; null when that fails.
  virtual std::unique_ptr<NamedMutex> Open(std::u16string_view name) = 0;
};

enum class RegistryHive { LocalMachine, CurrentUser };

class RegistryPort {
 public:
  enum class Read { Ok, NoKey, NoValue };
  virtual ~RegistryPort() = default;
  virtual bool CanOpenKey(RegistryHive hive, std::string_view subKey) = 0;
  // A string value as ANSI bytes, at most maxBytes including its terminator.
  virtual Read ReadString(RegistryHive hive, std::string_view subKey, std::string_view valueName,
                          size_t maxBytes, std::string& out) = 0;
};

enum class ShellFolder { Personal, AppData };

class ShellFolderPort {
 public:
  virtual ~ShellFolderPort() = default;
  virtual std::optional<std::u16string> Folder(ShellFolder which) = 0;
  // The short (8.3) form of an existing path (GetShortPathNameW); none where the file system
  // gives none or the path does not exist.
  virtual std::optional<std::u16string> ShortPath(const std::u16string& path) {
    (void)path;
    return std::nullopt;
  }
};

class EnvironmentPort {
 public:
  virtual ~EnvironmentPort() = default;
  virtual std::optional<std::u16string> Get(std::u16string_view name) = 0;
};

class ClockPort {
 public:
  virtual ~ClockPort() = default;
  virtual uint32_t Milliseconds() = 0;  // the multimedia timer time (timeGetTime)
  virtual uint32_t RandomSeed() = 0;    // the system's random-number source
  virtual void Sleep(uint32_t milliseconds) = 0;
};

enum class BoxIcon { None, Warning, Information, Error };

class MessageBoxPort {
 public:
  virtual ~MessageBoxPort() = default;
  // ownerIsMainWindow: owned by the main window of the current thread when there is one.
  virtual void Show(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                    bool ownerIsMainWindow) = 0;
};

// The program's own resources: on Windows FindResource in the module; on the host the same data
// from the build tree (VLM_RESOURCE_DIR/<type>/<id>).
class ResourcePort {
 public:
  virtual ~ResourcePort() = default;
  virtual std::optional<std::vector<uint8_t>> Load(std::string_view type, int id) = 0;
};

// The class of the launcher's main dialog: other programs of the installation find the window by
// it, and it tells the main window of a thread (MainWindow_win.h).
inline constexpr char16_t kMainWindowClass[] = u"VLMLauncher.MainWindow";

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  // Finds the top-level window of the class and brings it to the front (topmost then not
  // topmost, shown, size and position unchanged). False when there is none.
  virtual bool RaiseWindowOfClass(std::u16string_view className) = 0;
};

// Files and folders by ANSI path; mixed "/" and "\" separators are accepted.
class FileSystemPort {
 public:
  virtual ~FileSystemPort() = default;
  virtual std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) = 0;
  // Replaces the file atomically: a temporary file beside it, then a rename over it.
  virtual bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual std::optional<uint64_t> FileSize(const std::string& path) = 0;
  virtual bool CreateDirectories(const std::string& path) = 0;
  virtual bool Remove(const std::string& path) = 0;
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;  // plain names
  virtual bool CopyFile(const std::string& from, const std::string& to) = 0;
  virtual std::string CurrentDirectory() = 0;  // without a trailing separator
  virtual bool SetCurrentDirectory(const std::string& path) = 0;
};

// Integer and string values of an ini file by section and key (the Windows profile functions in
// the Windows build, a compatible reader/writer on the host).
class IniPort {
 public:
  virtual ~IniPort() = default;
  virtual int GetInt(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                     int defaultValue) = 0;
  virtual bool PutInt(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                      int value) = 0;
  virtual std::u16string GetString(const std::u16string& file, std::u16string_view section,
                                   std::u16string_view key, std::u16string_view defaultValue,
                                   size_t bufferChars) = 0;
  virtual bool PutString(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                         std::u16string_view value) = 0;
};

class ErrorStreamPort {
 public:
  virtual ~ErrorStreamPort() = default;
  virtual void Write(std::string_view text) = 0;
};

struct Platform {
  CodePagePort* codePage = nullptr;
  MutexPort* mutexes = nullptr;
  RegistryPort* registry = nullptr;
  ShellFolderPort* shellFolders = nullptr;
  EnvironmentPort* environment = nullptr;
  ClockPort* clock = nullptr;
  MessageBoxPort* messageBox = nullptr;
  ResourcePort* resources = nullptr;
  WindowPort* windows = nullptr;
  FileSystemPort* files = nullptr;
  IniPort* ini = nullptr;
  ErrorStreamPort* errors = nullptr;
};

// The process-wide ports. Filled with the platform's own implementations on first use.
Platform& Sys();

// Replaces one port for the life of the guard (tests).
template <typename Port>
class ScopedPort {
 public:
  ScopedPort(Port* Platform::*member, Port* replacement) : member_(member), old_(Sys().*member) {
    Sys().*member_ = replacement;
  }
  ~ScopedPort() { Sys().*member_ = old_; }
  ScopedPort(const ScopedPort&) = delete;
  ScopedPort& operator=(const ScopedPort&) = delete;

 private:
  Port* Platform::*member_;
  Port* old_;
};

// Fills the ports with the platform's own implementations (defined in Platform_win.cpp or
// Platform_host.cpp).
void InstallDefaultPlatform(Platform& p);

}  // namespace vlm
