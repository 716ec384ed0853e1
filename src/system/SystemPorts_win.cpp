// IP Helper adapters, the Tool Help process snapshot, full paths and the display adapters'
// memory size from the registry.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <tlhelp32.h>

#include <cstring>
#include <vector>

#include "platform/Handles_win.h"
#include "platform/Platform.h"
#include "system/WinPorts_win.h"

namespace vlm {
namespace {

// Fixed-size text fields of the IP Helper records are not always terminated.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N when there is no terminator, so a completely filled field is taken whole
  // without reading past it.
  return std::string(field, strnlen(field, N));
}

class WinAdapters final : public NetworkAdapterPort {
 public:
  std::optional<std::vector<NetworkAdapter>> Adapters() override {
    // First with room for about one record, then with the size the system asks for (a PC with
    // several adapters, or one whose list grew in between, needs the second call).
    ULONG size = 648;
    std::vector<uint8_t> buffer;
    DWORD result = ERROR_BUFFER_OVERFLOW;
    // At most three tries: each ERROR_BUFFER_OVERFLOW writes the needed size into size, and the
    // next try reallocates to it.
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
      // The buffer is never smaller than one IP_ADAPTER_INFO, whatever size the system reported.
      buffer.assign(size < sizeof(IP_ADAPTER_INFO) ? sizeof(IP_ADAPTER_INFO) : size, 0);
      size = ULONG(buffer.size());
      result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    // ERROR_NO_DATA from a machine without adapters also ends here, as does a third overflow.
    if (result != ERROR_SUCCESS) return std::nullopt;
    std::vector<NetworkAdapter> list;
    // The records are linked through Next inside buffer, so buffer must stay alive for this walk.
    for (auto* a = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()); a; a = a->Next) {
      NetworkAdapter n;
      // Only the first six bytes of Address are copied, whatever the adapter's AddressLength says.
      std::memcpy(n.address.data(), a->Address, n.address.size());
      n.type = a->Type;
      n.description = FieldText(a->Description);
      // Only the first entry of the adapter's IP address list is read.
      n.firstIpAddress = FieldText(a->IpAddressList.IpAddress.String);
      list.push_back(std::move(n));
    }
    return list;
  }
};

class WinProcesses final : public ProcessListPort {
 public:
  std::optional<std::vector<std::string>> ExecutableNames() override {
    // The handle wrapper closes the snapshot on every return.
    win::UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return std::nullopt;
    std::vector<std::string> names;
    PROCESSENTRY32W entry{};
    // Process32FirstW requires dwSize to be set before the first call.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      // Forces a terminator into the last slot of the fixed name field before the name is
      // converted.
      entry.szExeFile[MAX_PATH - 1] = 0;
      // The wide name is converted to ANSI through Sys().codePage, like the other ANSI strings of
      // these ports.
      names.push_back(Sys().codePage->ToAnsi(win::U16(entry.szExeFile)));
    }
    return names;
  }
};

class WinPaths final : public PathPort {
 public:
  std::optional<std::string> FullPath(const std::string& path) override {
    if (path.empty()) return std::nullopt;
    std::vector<char> buffer(256);
    // A path whose needed size keeps growing between calls gives up after three tries.
    for (int attempt = 0; attempt < 3; ++attempt) {
      DWORD n = GetFullPathNameA(path.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
      if (n == 0) return std::nullopt;
      // On success n is the length without the terminator, so it is always below the buffer size.
      if (n < buffer.size()) return std::string(buffer.data(), n);
      buffer.resize(n + 1);  // too small: n is the size needed, terminator included
    }
    return std::nullopt;
  }
  std::string ModuleFileName() override {
    std::vector<char> buffer(MAX_PATH);
    // Tries 260, 520, and so on up to 16640 characters; doubling to 33280 ends the loop without
    // another call.
    while (buffer.size() <= 32768) {
      DWORD n = GetModuleFileNameA(nullptr, buffer.data(), DWORD(buffer.size()));
      if (n == 0) return {};
      // A truncated name returns n equal to the buffer size, so only n below the size is a
      // complete name.
      if (n < buffer.size()) return std::string(buffer.data(), n);
      buffer.resize(buffer.size() * 2);
    }
    return {};
  }
};

class WinVideoMemory final : public VideoMemoryPort {
 public:
  uint64_t AdapterMemorySize() override {
    static const wchar_t kClassKey[] =
        L"SYSTEM\\ControlSet001\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
    HKEY raw = nullptr;
    // Reads under ControlSet001, not CurrentControlSet; an unopenable class key gives 0.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kClassKey, 0, KEY_READ, &raw) != ERROR_SUCCESS) return 0;
    win::UniqueRegKey classKey(raw);
    // Subkeys are visited by index until ERROR_NO_MORE_ITEMS; the first qualifying value wins.
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      // nameLength is reset each pass because RegEnumKeyExW overwrites it with the length of the
      // name it returned.
      DWORD nameLength = 256;
      LONG r = RegEnumKeyExW(classKey.get(), index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
      if (r == ERROR_NO_MORE_ITEMS) break;
      if (r != ERROR_SUCCESS) continue;  // a name longer than the buffer: not an adapter key
      HKEY rawSub = nullptr;
      // A subkey that cannot be opened for querying is skipped.
      if (RegOpenKeyExW(classKey.get(), name, 0, KEY_QUERY_VALUE, &rawSub) != ERROR_SUCCESS) continue;
      win::UniqueRegKey sub(rawSub);
      uint64_t size = 0;
      DWORD type = 0, bytes = sizeof size;
      // Accepted only as a non-zero 8-byte REG_QWORD; a larger value fails the query, and a zero
      // or other type moves on to the next subkey.
      if (RegQueryValueExW(sub.get(), L"HardwareInformation.qwMemorySize", nullptr, &type,
                           reinterpret_cast<BYTE*>(&size), &bytes) == ERROR_SUCCESS &&
          type == REG_QWORD && bytes == sizeof size && size != 0) {
        return size;
      }
    }
    return 0;
  }
};

}  // namespace

// Four ports are local statics here; WMI and the gamepads come from win::WmiCollector and
// win::Gamepads.
void InstallDefaultSystemPorts(SystemPorts& p) {
  static WinAdapters adapters;
  static WinProcesses processes;
  static WinPaths paths;
  static WinVideoMemory videoMemory;
  p.adapters = &adapters;
  p.processes = &processes;
  p.paths = &paths;
  p.wmi = &win::WmiCollector();
  p.videoMemory = &videoMemory;
  p.gamepads = &win::Gamepads();
}

}  // namespace vlm
