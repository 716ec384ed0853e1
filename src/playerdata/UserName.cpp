#include "playerdata/UserName.h"

#include "base/Crc32.h"

namespace vlm {
namespace {
UserNamePort* current = nullptr;
}  // namespace

UserNamePort& CurrentUserNamePort() { return current ? *current : DefaultUserNamePort(); }

UserNamePort* SetUserNamePort(UserNamePort* port) {
  UserNamePort* old = current;
  current = port;
  return old;
}

std::string CurrentUserName() { return CurrentUserNamePort().Name(); }

uint32_t UserNameKey(std::string_view ansiName) {
  // The system reads the name into a buffer of 260 characters; a longer one cannot come back.
  if (ansiName.size() > 259) ansiName = ansiName.substr(0, 259);
  const uint32_t crc = Crc32Msb(ansiName.data(), ansiName.size(), 0);
  const uint8_t terminator = 0;
  return Crc32Msb(&terminator, 1, crc);
}

uint32_t UserNameKey() { return UserNameKey(CurrentUserName()); }

ScopedUserName::ScopedUserName(std::string name) : name_(std::move(name)), previous_(SetUserNamePort(this)) {}

ScopedUserName::~ScopedUserName() { SetUserNamePort(previous_); }

}  // namespace vlm
