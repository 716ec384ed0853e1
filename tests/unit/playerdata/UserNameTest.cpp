/*
 * Checks Crc32Msb against fixed results, and UserNameKey, whose value follows the current user
 * name as looked up on each call.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/FakePorts.h"
#include "base/Crc32.h"
#include "playerdata/UserName.h"

namespace vlm {
namespace {

TEST(Crc32Msb, KnownAnswers) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32Msb(check.data(), check.size()), 0x89A1897Fu);               // initial 0, no final XOR
  EXPECT_EQ(Crc32Msb(check.data(), check.size(), 0xFFFFFFFFu), 0x0376E6E7u);  // CRC-32/MPEG-2
  // With no bytes, the initial value comes back unchanged.
  EXPECT_EQ(Crc32Msb(nullptr, 0, 0x12345678u), 0x12345678u);
}

TEST(UserNameKey, CoversTheNameAndItsTerminator) {
  EXPECT_EQ(UserNameKey("tester"), 0x3BBE00AFu);
  EXPECT_NE(UserNameKey("tester"), 0xEAD19DF0u);  // the CRC of the six letters alone
  EXPECT_EQ(UserNameKey("\x8E\x52\x93\x63"), 0x8435A3CCu);  // 山田 in code page 932
  EXPECT_EQ(UserNameKey(""), 0u);
}

// VLM_USER_NAME supplies the name first; once it is removed, USER does. ScopedUserName overrides
// the name while it is in scope.
TEST(UserNameKey, FollowsTheCurrentUserOnEveryCall) {
  test::FakePlatform fake;
  fake.environment.vars[u"VLM_USER_NAME"] = u"tester";
  EXPECT_EQ(CurrentUserName(), "tester");
  EXPECT_EQ(UserNameKey(), 0x3BBE00AFu);
  {
    ScopedUserName other("someone");
    EXPECT_EQ(UserNameKey(), UserNameKey("someone"));
  }
  fake.environment.vars.erase(u"VLM_USER_NAME");
  fake.environment.vars[u"USER"] = u"alice";
  EXPECT_EQ(CurrentUserName(), "alice");
}

}  // namespace
}  // namespace vlm
