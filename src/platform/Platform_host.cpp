// Host implementations of the ports: enough for the tools and the unit tests on Linux. Windows
// behaviour that the host cannot have (registry, other windows) reads as absent.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "base/IniFile.h"
#include "base/Utf.h"
#include "platform/Platform.h"

#ifndef VLM_BUILD_RESOURCE_DIR
#define VLM_BUILD_RESOURCE_DIR ""
#endif

namespace vlm {
namespace {

std::string HostPath(std::string path) {
  for (auto& c : path)
    if (c == '\\') c = '/';
  return path;
}

class IconvCodePage final : public CodePagePort {
 public:
  std::u16string ToWide(std::string_view ansi) override {
    std::u16string out;
    // Most of what passes through here is ASCII: keys, numbers, paths; no converter needed.
    bool ascii = true;
    for (char c : ansi) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::u16string(ansi.begin(), ansi.end());
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return Utf8ToUtf16(ansi);
    size_t i = 0;
    while (i < ansi.size()) {
      // One character at a time: a lead byte and, where it is one, its trail byte.
      const auto b = static_cast<unsigned char>(ansi[i]);
      const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      size_t len = (lead && i + 1 < ansi.size()) ? 2 : 1;
      char inBuf[2] = {ansi[i], len == 2 ? ansi[i + 1] : '\0'};
      char outBuf[8];
      char* inPtr = inBuf;
      size_t inLeft = len;
      char* outPtr = outBuf;
      size_t outLeft = sizeof outBuf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
        out.push_back(len == 2 ? u'\u30FB' : u'?');
      } else {
        for (char* p = outBuf; p + 1 < outPtr; p += 2)
          out.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                              (static_cast<unsigned char>(p[1]) << 8)));
      }
      i += len;
    }
    iconv_close(cd);
    return out;
  }

  std::string ToAnsi(std::u16string_view wide) override {
    std::string out;
    bool ascii = true;
    for (char16_t c : wide) ascii = ascii && c < 0x80;
    if (ascii) {
      out.reserve(wide.size());
      for (char16_t c : wide) out.push_back(static_cast<char>(c));
      return out;
    }
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return Utf16ToUtf8(wide);
    for (size_t i = 0; i < wide.size(); ++i) {
      char inBuf[4];
      size_t units = 1;
      if (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) units = 2;
      for (size_t k = 0; k < units; ++k) {
        inBuf[2 * k] = static_cast<char>(wide[i + k] & 0xFF);
        inBuf[2 * k + 1] = static_cast<char>(wide[i + k] >> 8);
      }
      char outBuf[8];
      char* inPtr = inBuf;
      size_t inLeft = 2 * units;
      char* outPtr = outBuf;
      size_t outLeft = sizeof outBuf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        out.push_back('?');
      else
        out.append(outBuf, outPtr);
      i += units - 1;
    }
    iconv_close(cd);
    return out;
  }
};

// Named mutexes shared by the threads of this process only: the host runs no second launcher.
class HostMutexes final : public MutexPort {
  struct State {
    std::mutex m;
    std::map<std::u16string, bool> owned;
  };
  class Handle final : public NamedMutex {
   public:
    Handle(State& s, std::u16string name) : s_(s), name_(std::move(name)) {}
    Wait WaitFor(uint32_t) override {
      std::lock_guard<std::mutex> lock(s_.m);
      if (s_.owned[name_]) return Wait::Timeout;
      s_.owned[name_] = true;
      mine_ = true;
      return Wait::Signalled;
    }
    void Release() override {
      std::lock_guard<std::mutex> lock(s_.m);
      if (mine_) s_.owned[name_] = false;
      mine_ = false;
    }
    ~Handle() override = default;

   private:
    State& s_;
    std::u16string name_;
    bool mine_ = false;
  };

 public:
  std::unique_ptr<NamedMutex> Open(std::u16string_view name) override {
    return std::make_unique<Handle>(state_, std::u16string(name));
  }

 private:
  State state_;
};

class NoRegistry final : public RegistryPort {
 public:
  bool CanOpenKey(RegistryHive, std::string_view) override { return false; }
  Read ReadString(RegistryHive, std::string_view, std::string_view, size_t, std::string&) override {
    return Read::NoKey;
  }
};

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

class HostShellFolders final : public ShellFolderPort {
 public:
  std::optional<std::u16string> Folder(ShellFolder which) override {
    auto home = GetEnv("VLM_HOST_HOME");
    if (!home) home = GetEnv("HOME");
    if (!home) return std::nullopt;
    return Utf8ToUtf16(*home + (which == ShellFolder::Personal ? "/Documents" : "/AppData/Roaming"));
  }
};

class HostEnvironment final : public EnvironmentPort {
 public:
  std::optional<std::u16string> Get(std::u16string_view name) override {
    auto v = GetEnv(Utf16ToUtf8(name).c_str());
    if (!v) return std::nullopt;
    return Utf8ToUtf16(*v);
  }
};

class HostClock final : public ClockPort {
 public:
  uint32_t Milliseconds() override {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  uint32_t RandomSeed() override { return std::random_device{}(); }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class StderrMessageBox final : public MessageBoxPort {
 public:
  void Show(std::u16string_view text, std::u16string_view caption, BoxIcon, bool) override {
    std::cerr << "[" << Utf16ToUtf8(caption) << "] " << Utf16ToUtf8(text) << "\n";
  }
};

class HostResources final : public ResourcePort {
 public:
  std::optional<std::vector<uint8_t>> Load(std::string_view type, int id) override {
    auto dir = GetEnv("VLM_RESOURCE_DIR");
    std::string base = dir ? *dir : std::string(VLM_BUILD_RESOURCE_DIR);
    if (base.empty()) return std::nullopt;
    std::ifstream in(base + "/" + std::string(type) + "_" + std::to_string(id) + ".bin", std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
};

class NoWindows final : public WindowPort {
 public:
  bool RaiseWindowOfClass(std::u16string_view) override { return false; }
};

class PosixFiles final : public FileSystemPort {
 public:
  std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) override {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in || IsDirectory(path)) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) override {
    const std::string target = HostPath(path);
    const std::string temp = target + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fflush(f) == 0) && ok;
    ok = (::fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
      std::remove(temp.c_str());
      return false;
    }
    return true;
  }
  bool Exists(const std::string& path) override {
    struct stat st;
    return ::stat(HostPath(path).c_str(), &st) == 0;
  }
  bool IsDirectory(const std::string& path) override {
    struct stat st;
    return ::stat(HostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  std::optional<uint64_t> FileSize(const std::string& path) override {
    struct stat st;
    if (::stat(HostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
  }
  bool CreateDirectories(const std::string& path) override {
    std::string p = HostPath(path);
    for (size_t i = 1; i <= p.size(); ++i) {
      if (i == p.size() || p[i] == '/') {
        std::string part = p.substr(0, i);
        if (!part.empty() && !IsDirectory(part)) ::mkdir(part.c_str(), 0777);
      }
    }
    return IsDirectory(p);
  }
  bool Remove(const std::string& path) override { return std::remove(HostPath(path).c_str()) == 0; }
  std::vector<std::string> ListFiles(const std::string& folder) override {
    std::vector<std::string> names;
    DIR* d = ::opendir(HostPath(folder).c_str());
    if (!d) return names;
    while (auto* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      std::string full = HostPath(folder);
      if (!full.empty() && full.back() != '/') full += '/';
      if (!IsDirectory(full + n)) names.push_back(n);
    }
    ::closedir(d);
    return names;
  }
  bool CopyFile(const std::string& from, const std::string& to) override {
    auto bytes = ReadFile(from);
    return bytes && WriteFileAtomic(to, *bytes);
  }
  std::string CurrentDirectory() override {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
  }
  bool SetCurrentDirectory(const std::string& path) override { return ::chdir(HostPath(path).c_str()) == 0; }
};

// Profile files hold ANSI text, as the Windows profile functions keep them.
class HostIni final : public IniPort {
 public:
  explicit HostIni(Platform& p) : p_(p) {}
  int GetInt(const std::u16string& file, std::u16string_view section, std::u16string_view key,
             int defaultValue) override {
    auto v = Load(file).Get(section, key);
    return v ? ProfileIntFromText(*v) : defaultValue;
  }
  bool PutInt(const std::u16string& file, std::u16string_view section, std::u16string_view key,
              int value) override {
    return PutString(file, section, key, AsciiToU16(std::to_string(value)));
  }
  std::u16string GetString(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                           std::u16string_view defaultValue, size_t bufferChars) override {
    auto v = Load(file).Get(section, key);
    std::u16string r = v ? *v : std::u16string(defaultValue);
    if (bufferChars > 0 && r.size() > bufferChars - 1) r.resize(bufferChars - 1);
    return r;
  }
  bool PutString(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                 std::u16string_view value) override {
    auto doc = Load(file);
    doc.Set(section, key, value);
    auto ansi = p_.codePage->ToAnsi(doc.Text());
    return p_.files->WriteFileAtomic(p_.codePage->ToAnsi(file), std::vector<uint8_t>(ansi.begin(), ansi.end()));
  }

 private:
  IniDocument Load(const std::u16string& file) {
    auto bytes = p_.files->ReadFile(p_.codePage->ToAnsi(file));
    if (!bytes) return IniDocument();
    return IniDocument(p_.codePage->ToWide(std::string(bytes->begin(), bytes->end())));
  }
  Platform& p_;
};

class StderrErrors final : public ErrorStreamPort {
 public:
  void Write(std::string_view text) override { std::cerr << text; }
};

}  // namespace

void InstallDefaultPlatform(Platform& p) {
  static IconvCodePage codePage;
  static HostMutexes mutexes;
  static NoRegistry registry;
  static HostShellFolders shellFolders;
  static HostEnvironment environment;
  static HostClock clock;
  static StderrMessageBox messageBox;
  static HostResources resources;
  static NoWindows windows;
  static PosixFiles files;
  static HostIni ini(p);
  static StderrErrors errors;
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
