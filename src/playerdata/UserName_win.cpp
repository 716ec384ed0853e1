#include <windows.h>

#include "playerdata/UserName.h"

namespace vlm {
namespace {

class WindowsUserName final : public UserNamePort {
 public:
  std::string Name() override {
    char buffer[260] = {};
    DWORD length = sizeof buffer;
    // On success length counts the terminator; on failure the name counts as empty.
    if (!::GetUserNameA(buffer, &length) || length == 0 || length > sizeof buffer) return "";
    return std::string(buffer, length - 1);
  }
};

}  // namespace

UserNamePort& DefaultUserNamePort() {
  static WindowsUserName port;
  return port;
}

}  // namespace vlm
