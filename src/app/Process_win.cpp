/*
 * Starts programs on Windows for the ProcessPort interface. Each call copies the command line into
 * a buffer it owns and calls CreateProcess with no application name, so the program is the first
 * token of that line. A started process goes to Finish, which takes the two returned handles and
 * may wait for the process to end. A failed creation reports GetLastError; a started one reports
 * success with code 0.
 */
#include <windows.h>

#include <cstdio>
#include <vector>

#include "app/ChildProcess.h"
#include "platform/Handles_win.h"

namespace vlm {
namespace {
using win::UniqueKernelHandle;

class WinProcesses final : public ProcessPort {
 public:
  Result Create(const std::string& commandLine, const std::optional<std::string>& workingFolder, bool wait) override {
    // CreateProcess gets a writable, NUL-terminated copy of the command line, never the caller's
    // string.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                          workingFolder ? workingFolder->c_str() : nullptr, &si, &pi))
      return {false, ::GetLastError()};
    return Finish(pi, wait);
  }
  Result CreateWide(const std::u16string& commandLine, const std::optional<std::u16string>& workingFolder,
                    bool wait) override {
    std::u16string line = commandLine;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(line.data()), nullptr, nullptr, FALSE,
                          NORMAL_PRIORITY_CLASS, nullptr, workingFolder ? win::W(*workingFolder) : nullptr, &si, &pi))
      return {false, ::GetLastError()};
    return Finish(pi, wait);
  }
  void FlushStandardStreams() override {
    std::fflush(stdout);
    std::fflush(stderr);
  }

 private:
  static Result Finish(const PROCESS_INFORMATION& pi, bool wait) {
    // Both handles are taken into owners here; the wait uses only the process handle, and the
    // thread handle is never used.
    UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    if (wait) ::WaitForSingleObject(process.get(), INFINITE);
    return {true, 0};
  }
};
}  // namespace

ProcessPort* DefaultProcessPort() {
  static WinProcesses port;
  return &port;
}
}  // namespace vlm
