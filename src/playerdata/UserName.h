#pragma once
// The Windows user name and the key derived from it. The player list and the save data of a
// player are scrambled with this key, so they read back only under the same user name.
#include <cstdint>
#include <string>
#include <string_view>

namespace vlm {

class UserNamePort {
 public:
  virtual ~UserNamePort() = default;
  // The current user's name as ANSI bytes, without a terminator; empty when it cannot be read.
  virtual std::string Name() = 0;
};

// The platform's own source: GetUserNameA on Windows; on the host the environment variable
// VLM_USER_NAME, else USER, else USERNAME (through the environment port).
UserNamePort& DefaultUserNamePort();

// The source in use; SetUserNamePort(nullptr) goes back to the default. Returns the previous one.
UserNamePort& CurrentUserNamePort();
UserNamePort* SetUserNamePort(UserNamePort* port);

std::string CurrentUserName();

// CRC-32 (0x04C11DB7, MSB first, initial 0, no final XOR) over the name and its terminating zero.
uint32_t UserNameKey(std::string_view ansiName);
// The key of the current user, read anew on every call.
uint32_t UserNameKey();

// A fixed user name for the life of the guard (tests, and vlmtool --user).
class ScopedUserName final : public UserNamePort {
 public:
  explicit ScopedUserName(std::string name);
  ~ScopedUserName() override;
  ScopedUserName(const ScopedUserName&) = delete;
  ScopedUserName& operator=(const ScopedUserName&) = delete;
  std::string Name() override { return name_; }

 private:
  std::string name_;
  UserNamePort* previous_;
};

}  // namespace vlm
