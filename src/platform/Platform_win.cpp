// The ports implemented with the Windows APIs.
#include <windows.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <cstdio>
#include <random>

#include "base/IniFile.h"
#include "platform/Handles_win.h"
#include "platform/MainWindow_win.h"
#include "platform/Platform.h"

namespace vlm {
namespace {
using namespace vlm::win;

// Each conversion makes two passes: the first call, with no buffer, returns the needed length, and
// the second fills a string of exactly that size.
class AcpCodePage final : public CodePagePort {
 public:
  std::u16string ToWide(std::string_view ansi) override {
    // A zero-length input would make the size query fail, so the empty case returns before the
    // call.
    if (ansi.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    // A failed size query (n of zero) yields an empty result rather than a negative size.
    std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0)
      ::MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                            reinterpret_cast<wchar_t*>(out.data()), n);
    return out;
  }
  std::string ToAnsi(std::u16string_view wide) override {
    if (wide.empty()) return {};
    auto src = reinterpret_cast<const wchar_t*>(wide.data());
    const int n = ::WideCharToMultiByte(CP_ACP, 0, src, static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, src, static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
  }
};

// owned_ records whether this handle won a wait, so Release calls ReleaseMutex only after
// Signalled or Abandoned and never twice.
class WinMutex final : public NamedMutex {
 public:
  explicit WinMutex(HANDLE h) : h_(h) {}
  Wait WaitFor(uint32_t ms) override {
    switch (::WaitForSingleObject(h_.get(), ms)) {
      case WAIT_OBJECT_0: owned_ = true; return Wait::Signalled;
      // An abandoned mutex still passes ownership to the waiter, so it counts as owned and must be
      // released like a normal wait.
      case WAIT_ABANDONED: owned_ = true; return Wait::Abandoned;
      case WAIT_TIMEOUT: return Wait::Timeout;
      default: return Wait::Failed;
    }
  }
  void Release() override {
    if (owned_) ::ReleaseMutex(h_.get());
    owned_ = false;
  }

 private:
  UniqueKernelHandle h_;
  bool owned_ = false;
};

class WinMutexes final : public MutexPort {
 public:
  std::unique_ptr<NamedMutex> Open(std::u16string_view name) override {
    std::u16string n(name);
    // With FALSE for initial ownership, a mutex that already exists under the name is opened as it
    // stands, and ownership comes only from WaitFor.
    HANDLE h = ::CreateMutexW(nullptr, FALSE, W(n));
    if (!h) return nullptr;
    return std::make_unique<WinMutex>(h);
  }
};

// Any value other than LocalMachine maps to the current user's hive.
HKEY HiveKey(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

class WinRegistry final : public RegistryPort {
 public:
  bool CanOpenKey(RegistryHive hive, std::string_view subKey) override {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HiveKey(hive), std::string(subKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
  }
  Read ReadString(RegistryHive hive, std::string_view subKey, std::string_view valueName, size_t maxBytes,
                  std::string& out) override {
    HKEY raw = nullptr;
    if (::RegOpenKeyExA(HiveKey(hive), std::string(subKey).c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
      return Read::NoKey;
    UniqueRegKey key(raw);
    // The buffer has one byte more than the size passed to the API, so a terminator always follows
    // the data even when the stored string lacks one. A value longer than maxBytes makes the query
    // fail, and ReadString then reports NoValue.
    std::string buf(maxBytes + 1, '\0');
    DWORD size = static_cast<DWORD>(maxBytes);
    DWORD type = 0;
    if (::RegQueryValueExA(key.get(), std::string(valueName).c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buf.data()), &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return Read::NoValue;
    // size is the number of bytes written. For example, with maxBytes 10 and a stored "abc" plus
    // its terminator, size is 4, buf keeps 4 bytes and c_str below stops at the NUL, giving "abc".
    buf.resize(size < buf.size() ? size : buf.size() - 1);
    out = std::string(buf.c_str());  // up to the terminator, never past the bytes read
    return Read::Ok;
  }
};

class WinShellFolders final : public ShellFolderPort {
 public:
  std::optional<std::u16string> Folder(ShellFolder which) override {
    wchar_t path[MAX_PATH] = {};
    const int csidl = which == ShellFolder::Personal ? CSIDL_PERSONAL : CSIDL_APPDATA;
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::nullopt;
    return U16(path);
  }
  std::optional<std::u16string> ShortPath(const std::u16string& path) override {
    std::u16string in(path);
    // The first call returns the length including the terminator. The second returns the length
    // without it, so n at or above needed means the answer no longer fits.
    const DWORD needed = ::GetShortPathNameW(W(in), nullptr, 0);
    if (needed == 0) return std::nullopt;
    std::wstring out(needed, L'\0');
    const DWORD n = ::GetShortPathNameW(W(in), out.data(), needed);
    if (n == 0 || n >= needed) return std::nullopt;
    out.resize(n);
    return U16(out.c_str());
  }
};

class WinEnvironment final : public EnvironmentPort {
 public:
  std::optional<std::u16string> Get(std::u16string_view name) override {
    std::u16string n(name);
    const DWORD needed = ::GetEnvironmentVariableW(W(n), nullptr, 0);
    // A zero without ERROR_ENVVAR_NOT_FOUND is taken as an existing, empty variable.
    if (needed == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::u16string();
    }
    std::u16string value(needed, u'\0');
    const DWORD got = ::GetEnvironmentVariableW(W(n), reinterpret_cast<wchar_t*>(value.data()), needed);
    // On success got is the length without the terminator, below needed. A larger got means the
    // value grew between the calls, and the result is then empty.
    value.resize(got < needed ? got : 0);
    return value;
  }
};

class WinClock final : public ClockPort {
 public:
  uint32_t Milliseconds() override { return ::timeGetTime(); }
  // Three sources are combined with XOR, so two processes started in the same tick still differ by
  // their process id.
  uint32_t RandomSeed() override { return std::random_device{}() ^ ::GetTickCount() ^ ::GetCurrentProcessId(); }
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
};

class WinMessageBox final : public MessageBoxPort {
 public:
  void Show(std::u16string_view text, std::u16string_view caption, BoxIcon icon, bool ownerIsMainWindow) override {
    // Only one icon flag is ever added, since icon holds a single value, and None leaves a plain
    // MB_OK box.
    UINT flags = MB_OK;
    if (icon == BoxIcon::Warning) flags |= MB_ICONWARNING;
    if (icon == BoxIcon::Information) flags |= MB_ICONINFORMATION;
    if (icon == BoxIcon::Error) flags |= MB_ICONERROR;
    HWND owner = ownerIsMainWindow ? MainWindowOfThread() : nullptr;
    std::u16string t(text), c(caption);
    ::MessageBoxW(owner, W(t), W(c), flags);
  }
};

class WinResources final : public ResourcePort {
 public:
  std::optional<std::vector<uint8_t>> Load(std::string_view type, int id) override {
    std::string t(type);
    // The null module means the program's own executable, and the id is passed as an integer
    // resource name.
    HRSRC res = ::FindResourceA(nullptr, MAKEINTRESOURCEA(id), t.c_str());
    if (!res) return std::nullopt;
    const DWORD size = ::SizeofResource(nullptr, res);
    HGLOBAL loaded = ::LoadResource(nullptr, res);
    if (!loaded) return std::nullopt;
    const void* data = ::LockResource(loaded);
    if (!data) return std::nullopt;
    auto bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied out because the locked pointer refers to memory that belongs to the
    // module.
    return std::vector<uint8_t>(bytes, bytes + size);
  }
};

class WinWindows final : public WindowPort {
 public:
  bool RaiseWindowOfClass(std::u16string_view className) override {
    std::u16string c(className);
    HWND hwnd = ::FindWindowW(W(c), nullptr);
    if (!hwnd) return false;
    // Making the window topmost and then not topmost lifts it above other windows without leaving
    // it pinned on top. SWP_SHOWWINDOW shows it if it was hidden.
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
    ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, flags);
    ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    return true;
  }
};

class WinFiles final : public FileSystemPort {
 public:
  std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) override {
    // FILE_SHARE_WRITE lets the read succeed while another process holds the file open for
    // writing.
    UniqueFileHandle f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f) return std::nullopt;
    LARGE_INTEGER size{};
    // Files above 0x7FFFFFFF bytes are refused, because the single ReadFile below takes the length
    // as a DWORD.
    if (!::GetFileSizeEx(f.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file skips the read and returns an empty vector. A short read is trimmed to got.
    if (!bytes.empty() && !::ReadFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
      return std::nullopt;
    bytes.resize(got);
    return bytes;
  }
  bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override {
    // The process id in the temporary name keeps two processes that write the same target from
    // sharing one temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::GetCurrentProcessId());
    {
      UniqueFileHandle f(::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!f) return false;
      DWORD written = 0;
      const bool ok = bytes.empty() ||
                      (::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size());
      if (!ok || !::FlushFileBuffers(f.get())) {
        // The handle must be closed before DeleteFileA, because the file was opened with no
        // sharing and cannot be deleted while it is open.
        f.reset();
        ::DeleteFileA(temp.c_str());
        return false;
      }
    }
    // MOVEFILE_WRITE_THROUGH makes the call return only after the rename is on disk, so the target
    // holds either the old bytes or the new ones.
    if (!::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ::DeleteFileA(temp.c_str());
      return false;
    }
    return true;
  }
  bool Exists(const std::string& path) override { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
  bool IsDirectory(const std::string& path) override {
    const DWORD a = ::GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::optional<uint64_t> FileSize(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA d{};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d) || (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    // The two 32-bit halves are combined into the 64-bit size.
    return (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  }
  bool CreateDirectories(const std::string& path) override {
    for (size_t i = 1; i <= path.size(); ++i) {
      if (i == path.size() || path[i] == '/' || path[i] == '\\') {
        std::string part = path.substr(0, i);
        // A bare drive such as "C:" is skipped. For "C:\a\b" the folders "C:\a" and then "C:\a\b"
        // are created in turn.
        if (part.size() == 2 && part[1] == ':') continue;
        if (!IsDirectory(part)) ::CreateDirectoryA(part.c_str(), nullptr);
      }
    }
    // Failures of single CreateDirectoryA calls are ignored, and only the final check decides the
    // result, so an existing folder gives true.
    return IsDirectory(path);
  }
  bool Remove(const std::string& path) override { return ::DeleteFileA(path.c_str()) != 0; }
  std::vector<std::string> ListFiles(const std::string& folder) override {
    std::vector<std::string> names;
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
    pattern += "*";
    WIN32_FIND_DATAA d{};
    UniqueFindHandle h(::FindFirstFileA(pattern.c_str(), &d));
    if (!h) return names;
    // FindFirstFileA has already filled d with the first entry, hence the do-while. "." and ".."
    // are directories, so the attribute test drops them.
    do {
      if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(d.cFileName);
    } while (::FindNextFileA(h.get(), &d));
    return names;
  }
  bool CopyFile(const std::string& from, const std::string& to) override {
    auto bytes = ReadFile(from);
    return bytes && WriteFileAtomic(to, *bytes);
  }
  std::string CurrentDirectory() override {
    char buf[MAX_PATH * 2] = {};
    // When the buffer is too small the API returns the size it needs, which is at least sizeof
    // buf, and the result is then empty.
    const DWORD n = ::GetCurrentDirectoryA(sizeof buf, buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
  }
  bool SetCurrentDirectory(const std::string& path) override { return ::SetCurrentDirectoryA(path.c_str()) != 0; }
};

class WinIni final : public IniPort {
 public:
  int GetInt(const std::u16string& file, std::u16string_view section, std::u16string_view key, int defaultValue) override {
    std::u16string s(section), k(key);
    // The API returns a UINT, which is cast back so that negative numbers in the file come out as
    // negative ints.
    return static_cast<int>(::GetPrivateProfileIntW(W(s), W(k), defaultValue, W(file)));
  }
  bool PutInt(const std::u16string& file, std::u16string_view section, std::u16string_view key, int value) override {
    std::u16string v;
    // The digits and the minus sign are ASCII, so each byte widens directly to one UTF-16 unit.
    for (char c : std::to_string(value)) v.push_back(static_cast<char16_t>(c));
    return PutString(file, section, key, v);
  }
  std::u16string GetString(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue, size_t bufferChars) override {
    std::u16string s(section), k(key), d(defaultValue);
    // A bufferChars of 0 still gets a one-character buffer, which holds only the terminator, so
    // the result is empty.
    std::u16string buf(bufferChars ? bufferChars : 1, u'\0');
    const DWORD n = ::GetPrivateProfileStringW(W(s), W(k), W(d), reinterpret_cast<wchar_t*>(buf.data()),
                                               static_cast<DWORD>(buf.size()), W(file));
    // n counts the characters copied, without the terminator, so a value longer than the buffer
    // comes back cut to bufferChars-1 characters.
    buf.resize(n);
    return buf;
  }
  bool PutString(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value) override {
    std::u16string s(section), k(key), v(value);
    return ::WritePrivateProfileStringW(W(s), W(k), W(v), W(file)) != 0;
  }
};

class WinErrors final : public ErrorStreamPort {
 public:
  void Write(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    // The flush makes the text appear at once, even when stderr is buffered.
    std::fflush(stderr);
  }
};

BOOL CALLBACK FindMainWindowOfThread(HWND hwnd, LPARAM lp) {
  wchar_t cls[64] = {};
  // A class name longer than 63 characters is cut off by the 64-character buffer, so it cannot
  // match kMainWindowClass.
  if (::GetClassNameW(hwnd, cls, 64) > 0 && std::u16string_view(reinterpret_cast<const char16_t*>(cls)) == kMainWindowClass) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    // Returning FALSE stops the enumeration at the first match. lp carries the address of the
    // caller's HWND.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND MainWindowOfThread() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindMainWindowOfThread, reinterpret_cast<LPARAM>(&found));
  // found stays null when the thread has no window of that class.
  return found;
}

void InstallDefaultPlatform(Platform& p) {
  // The ports are function-local statics that live until exit, so the pointers stored in p stay
  // valid, and every call points p at the same objects.
  static AcpCodePage codePage;
  static WinMutexes mutexes;
  static WinRegistry registry;
  static WinShellFolders shellFolders;
  static WinEnvironment environment;
  static WinClock clock;
  static WinMessageBox messageBox;
  static WinResources resources;
  static WinWindows windows;
  static WinFiles files;
  static WinIni ini;
  static WinErrors errors;
  p.codePage = &codePage;
  p.mutexes = &mutexes;
  p.registry = &registry;
  p.shellFolders = &shellFolders;
  p.environment = &environment;
  p.clock = &clock;
  p.messageBox = &messageBox;
  p.resources = &resources;
  p.windows = &windows;
  p.files = &files;
  p.ini = &ini;
  p.errors = &errors;
}

}  // namespace vlm
