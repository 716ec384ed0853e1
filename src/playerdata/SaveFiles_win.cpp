/*
 * Implements the save file port with Win32 calls on wide paths, converted through the system code
 * page port. A read opens an existing file for read and write access and reads until it has
 * maxBytes, reaches end of file or hits an error, keeping what it got. A failed delete counts as
 * Missing on file-not-found or path-not-found, and as Failed on any other error.
 */
#include <windows.h>

#include "platform/Platform.h"
#include "playerdata/SaveFiles.h"

namespace vlm {
namespace {

std::wstring WidePath(const std::string& path) {
  const std::u16string w = Sys().codePage->ToWide(path);
  return std::wstring(w.begin(), w.end());
}

class WindowsSaveFiles final : public SaveFilePort {
 public:
  std::optional<std::vector<uint8_t>> ReadHeadForUpdate(const std::string& path, size_t maxBytes) override {
    std::vector<uint8_t> bytes(maxBytes);  // before the handle exists, so nothing can leak it
    // The sharing of the C library's fopen: others may read and write while it is open.
    HANDLE h = ::CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    size_t total = 0;
    while (total < maxBytes) {
      DWORD got = 0;
      // Each ReadFile asks for at most 0x10000000 bytes so the count fits a DWORD; 32768 wanted
      // gives one request of 32768.
      const DWORD want = static_cast<DWORD>(maxBytes - total > 0x10000000 ? 0x10000000 : maxBytes - total);
      if (!::ReadFile(h, bytes.data() + total, want, &got, nullptr) || got == 0) break;
      total += got;
    }
    ::CloseHandle(h);
    bytes.resize(total);
    return bytes;
  }
  Removal Remove(const std::string& path) override {
    if (::DeleteFileW(WidePath(path).c_str())) return Removal::Removed;
    const DWORD error = ::GetLastError();
    return (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? Removal::Missing : Removal::Failed;
  }
};

}  // namespace

SaveFilePort& DefaultSaveFilePort() {
  static WindowsSaveFiles port;
  return port;
}

}  // namespace vlm
