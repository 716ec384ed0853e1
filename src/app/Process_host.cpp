// The host has no programs of the installation to start: every creation fails with
// ERROR_FILE_NOT_FOUND (2), as a missing program does on Windows.
#include "app/ChildProcess.h"

namespace vlm {
namespace {
class NoProcesses final : public ProcessPort {
 public:
  Result Create(const std::string&, const std::optional<std::string>&, bool) override { return {false, 2}; }
  Result CreateWide(const std::u16string&, const std::optional<std::u16string>&, bool) override { return {false, 2}; }
  void FlushStandardStreams() override {}
};
}  // namespace

ProcessPort* DefaultProcessPort() {
  static NoProcesses port;
  return &port;
}
}  // namespace vlm
