/*
 * Implements the save file port with POSIX stat and C stdio, after turning backslashes into
 * slashes. A read opens the file "r+b", so a file that cannot be opened for writing fails. A
 * removal that fails with ENOENT counts as Missing.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "playerdata/SaveFiles.h"

namespace vlm {
namespace {

std::string HostPath(std::string path) {
  for (auto& c : path)
    if (c == '\\') c = '/';
  return path;
}

class PosixSaveFiles final : public SaveFilePort {
 public:
  std::optional<std::vector<uint8_t>> ReadHeadForUpdate(const std::string& path, size_t maxBytes) override {
    const std::string p = HostPath(path);
    struct stat st;
    // Only an existing regular file passes; anything else counts as unopenable.
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FILE* f = std::fopen(p.c_str(), "r+b");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes(maxBytes);
    const size_t got = maxBytes ? std::fread(bytes.data(), 1, maxBytes, f) : 0;
    std::fclose(f);
    // fread stops early at end of file, so the vector shrinks to the bytes actually read.
    bytes.resize(got);
    return bytes;
  }
  Removal Remove(const std::string& path) override {
    if (std::remove(HostPath(path).c_str()) == 0) return Removal::Removed;
    return errno == ENOENT ? Removal::Missing : Removal::Failed;
  }
};

}  // namespace

SaveFilePort& DefaultSaveFilePort() {
  static PosixSaveFiles port;
  return port;
}

}  // namespace vlm
