// Host implementations of the ports: enough for the tools and the unit tests on Linux. Windows
// behaviour that the host cannot have (registry, other windows) reads as absent.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// CP932 through iconv, one character at a time as the Windows conversion sees them: a lead byte
// (0x81-0x9F, 0xE0-0xFC) and the byte after it form one character, anything else stands alone; a
// character iconv refuses becomes U+30FB (two bytes) or "?" (one byte, also a lead byte at the
// end), and a UTF-16 character without a CP932 form becomes "?".
//
// Every character converts on its own, so the result of each possible character is computed
// once, through iconv, and kept in tables: single bytes, each lead byte's 256 pairs, each block
// of 256 UTF-16 units, filled the first time one of them is needed. Surrogate pairs (which CP932
// never holds) still go through iconv, with one descriptor per thread.
class IconvCodePage final : public CodePagePort {
  // What iconv gave for one character: at most 8 bytes of output, as the one-call buffer held.
  struct Wide {
    uint8_t count = 0;
    char16_t units[4] = {};
  };
  struct Narrow {
    uint8_t count = 0;
    char bytes[8] = {};
  };
  using WideRow = std::array<Wide, 256>;
  using NarrowRow = std::array<Narrow, 256>;

  // One descriptor per direction, kept by each thread that converts surrogate pairs or fills a row.
  struct Descriptors {
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t toAnsi = reinterpret_cast<iconv_t>(-1);
    ~Descriptors() {
      if (toWide != reinterpret_cast<iconv_t>(-1)) iconv_close(toWide);
      if (toAnsi != reinterpret_cast<iconv_t>(-1)) iconv_close(toAnsi);
    }
  };
  static Descriptors& ThreadDescriptors() {
    thread_local Descriptors d;
    return d;
  }
  static iconv_t ToWideDescriptor() {
    Descriptors& d = ThreadDescriptors();
    if (d.toWide == reinterpret_cast<iconv_t>(-1)) d.toWide = iconv_open("UTF-16LE", "CP932");
    return d.toWide;
  }
  static iconv_t ToAnsiDescriptor() {
    Descriptors& d = ThreadDescriptors();
    if (d.toAnsi == reinterpret_cast<iconv_t>(-1)) d.toAnsi = iconv_open("CP932", "UTF-16LE");
    return d.toAnsi;
  }
  static bool Valid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

  static bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

  // One character of len (1 or 2) bytes, converted on its own.
  static Wide ConvertToWide(iconv_t cd, const char* in, size_t len) {
    char inBuf[2] = {in[0], len == 2 ? in[1] : '\0'};
    char outBuf[8];
    char* inPtr = inBuf;
    size_t inLeft = len;
    char* outPtr = outBuf;
    size_t outLeft = sizeof outBuf;
    Wide w;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      w.count = 1;
      w.units[0] = len == 2 ? u'\u30FB' : u'?';
    } else {
      for (char* p = outBuf; p + 1 < outPtr; p += 2)
        w.units[w.count++] = static_cast<char16_t>(static_cast<unsigned char>(p[0]) |
                                                   (static_cast<unsigned char>(p[1]) << 8));
    }
    return w;
  }

  // One character of units (1 or 2) UTF-16 units, converted on its own.
  static Narrow ConvertToAnsi(iconv_t cd, const char16_t* in, size_t units) {
    char inBuf[4];
    for (size_t k = 0; k < units; ++k) {
      inBuf[2 * k] = static_cast<char>(in[k] & 0xFF);
      inBuf[2 * k + 1] = static_cast<char>(in[k] >> 8);
    }
    char outBuf[8];
    char* inPtr = inBuf;
    size_t inLeft = 2 * units;
    char* outPtr = outBuf;
    size_t outLeft = sizeof outBuf;
    Narrow n;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
      n.count = 1;
      n.bytes[0] = '?';
    } else {
      n.count = static_cast<uint8_t>(outPtr - outBuf);
      std::memcpy(n.bytes, outBuf, n.count);
    }
    return n;
  }

  // Null when iconv has no CP932 here.
  const WideRow* SingleBytes() {
    std::call_once(singleOnce_, [this] {
      iconv_t cd = ToWideDescriptor();
      if (!Valid(cd)) return;
      auto row = std::make_unique<WideRow>();
      for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        (*row)[b] = ConvertToWide(cd, &c, 1);
      }
      single_ = std::move(row);
    });
    return single_.get();
  }
  // Null when iconv has no CP932 here.
  const WideRow* Pairs(unsigned char lead) {
    std::call_once(pairOnce_[lead], [this, lead] {
      iconv_t cd = ToWideDescriptor();
      if (!Valid(cd)) return;
      auto row = std::make_unique<WideRow>();
      for (int t = 0; t < 256; ++t) {
        const char c[2] = {static_cast<char>(lead), static_cast<char>(t)};
        (*row)[t] = ConvertToWide(cd, c, 2);
      }
      pairs_[lead] = std::move(row);
    });
    return pairs_[lead].get();
  }
  // Null when iconv has no CP932 here.
  const NarrowRow* Units(unsigned high) {
    std::call_once(unitOnce_[high], [this, high] {
      iconv_t cd = ToAnsiDescriptor();
      if (!Valid(cd)) return;
      auto row = std::make_unique<NarrowRow>();
      for (unsigned low = 0; low < 256; ++low) {
        const char16_t u = static_cast<char16_t>(high << 8 | low);
        (*row)[low] = ConvertToAnsi(cd, &u, 1);
      }
      units_[high] = std::move(row);
    });
    return units_[high].get();
  }

 public:
  std::u16string ToWide(std::string_view ansi) override {
    // Most of what passes through here is ASCII: keys, numbers, paths; no converter needed.
    size_t ascii = 0;
    while (ascii < ansi.size() && static_cast<unsigned char>(ansi[ascii]) < 0x80) ++ascii;
    if (ascii == ansi.size()) return std::u16string(ansi.begin(), ansi.end());
    const WideRow* single = SingleBytes();
    if (!single) return Utf8ToUtf16(ansi);
    std::u16string out;
    out.resize(ansi.size());  // one unit per byte at most, unless iconv gave more for one
    size_t o = 0;
    auto put = [&](const Wide& w) {
      if (o + w.count > out.size()) out.resize(std::max(out.size() * 2, o + w.count));
      for (uint8_t k = 0; k < w.count; ++k) out[o++] = w.units[k];
    };
    for (size_t i = 0; i < ansi.size();) {
      const auto b = static_cast<unsigned char>(ansi[i]);
      if (IsLead(b) && i + 1 < ansi.size()) {
        const WideRow* pairs = Pairs(b);
        if (!pairs) return Utf8ToUtf16(ansi);
        put((*pairs)[static_cast<unsigned char>(ansi[i + 1])]);
        i += 2;
      } else {
        put((*single)[b]);
        i += 1;
      }
    }
    out.resize(o);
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
    out.reserve(wide.size() * 2);
    for (size_t i = 0; i < wide.size(); ++i) {
      const char16_t u = wide[i];
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size()) {
        iconv_t cd = ToAnsiDescriptor();
        if (!Valid(cd)) return Utf16ToUtf8(wide);
        const Narrow n = ConvertToAnsi(cd, &wide[i], 2);
        out.append(n.bytes, n.count);
        ++i;
        continue;
      }
      const NarrowRow* row = Units(u >> 8);
      if (!row) return Utf16ToUtf8(wide);
      const Narrow& n = (*row)[u & 0xFF];
      out.append(n.bytes, n.count);
    }
    return out;
  }

 private:
  std::once_flag singleOnce_;
  std::unique_ptr<WideRow> single_;
  std::array<std::once_flag, 256> pairOnce_;
  std::array<std::unique_ptr<WideRow>, 256> pairs_;
  std::array<std::once_flag, 256> unitOnce_;
  std::array<std::unique_ptr<NarrowRow>, 256> units_;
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
  // One open, one fstat and reads of the whole size: configuration files are read at every start.
  std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) override {
    const int fd = ::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    // One byte more than the size, so the read that finds the end needs no larger buffer.
    std::vector<uint8_t> bytes(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : 4096);
    size_t have = 0;
    for (;;) {
      if (have == bytes.size()) bytes.resize(bytes.size() * 2);  // the file grew, or is no plain file
      const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // the end, or a read error: what was read so far, as the stream gave it
      have += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(have);
    return bytes;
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
