// The OneDrive status of the system information and its path test.
#include <gtest/gtest.h>

#include "SystemFakes.h"
#include "support/FakePorts.h"
#include "system/OneDrive.h"

namespace vlm {
namespace {

constexpr char kWork[] = "C:\\Users\\tester\\Documents\\My Games\\VALMORA\\work/";

struct OneDriveFixture : ::testing::Test {
  test::FakePlatform platform;
  test::FakeSystemPorts ports;
  void SetOneDrive(const std::u16string& folder) { platform.environment.vars[u"ONEDRIVE"] = folder; }
};

TEST_F(OneDriveFixture, StatusCodes) {
  // Not running, no variable.
  EXPECT_EQ(OneDriveUsageStatus(kWork), u"100");

  // Running, the variable naming the folder that holds the launcher, the work folder elsewhere.
  ports.processes.names = std::vector<std::string>{"explorer.exe", "OneDrive.exe"};
  SetOneDrive(u"C:\\Games");
  EXPECT_EQ(OneDriveUsageStatus(kWork), u"221");

  // Set but not running, neither path inside.
  ports.processes.names = std::vector<std::string>{"explorer.exe"};
  SetOneDrive(u"D:\\OneDrive");
  EXPECT_EQ(OneDriveUsageStatus(kWork), u"111");

  // Both inside; the process name is matched without regard to case.
  ports.processes.names = std::vector<std::string>{"onedrive.EXE"};
  SetOneDrive(u"C:\\");
  EXPECT_EQ(OneDriveUsageStatus(kWork), u"222");

  // An empty variable counts as missing; a snapshot that cannot be taken as not running.
  ports.processes.names = std::nullopt;
  SetOneDrive(u"");
  EXPECT_EQ(OneDriveUsageStatus(kWork), u"100");
}

TEST_F(OneDriveFixture, ThePathsAreExpandedFirst) {
  SetOneDrive(u"%OD%");
  ports.paths.expansions["%OD%"] = "C:\\Users\\tester\\OneDrive";
  ports.paths.expansions["..\\work\\"] = "C:\\Users\\tester\\OneDrive\\work\\";
  EXPECT_EQ(OneDriveUsageStatus("..\\work\\"), u"112");
  ports.paths.fails.insert("%OD%");
  EXPECT_EQ(OneDriveUsageStatus("..\\work\\"), u"111");
}

TEST_F(OneDriveFixture, PathStartsWith) {
  struct Case {
    const char* folder;
    const char* path;
    bool inside;
  } cases[] = {
      {"C:\\Users\\a\\OneDrive", "C:\\Users\\a\\OneDrive\\Games\\x.exe", true},
      {"C:\\Users\\a\\OneDrive", "C:\\Users\\a\\OneDrive", true},
      {"C:\\Users\\a\\OneDrive\\", "C:\\Users\\a\\OneDrive\\work/", true},
      {"C:\\Users\\a\\OneDrive", "C:\\Users\\a\\OneDrive/work/", true},
      // Case matters: a work folder differing only in letter case is outside.
      {"C:\\Users\\a\\OneDrive", "C:\\Users\\a\\onedrive\\work\\", false},
      // A sibling whose name merely begins with the folder's name is not inside it.
      {"C:\\Users\\a\\OneDrive", "C:\\Users\\a\\OneDriveBackup\\work\\", false},
      {"C:\\Users\\a\\OneDrive", "C:\\Users\\a", false},
      // Code page 932: "ソ" is 0x83 0x5C, its second byte looks like a backslash.
      {"C:\\\x83\x5C", "C:\\\x83\x5CX\\work\\", false},
      {"C:\\\x83\x5C", "C:\\\x83\x5C\\work\\", true},
  };
  for (const Case& c : cases) EXPECT_EQ(PathStartsWith(c.folder, c.path), c.inside) << c.folder << " | " << c.path;

  ports.paths.fails.insert("C:\\broken");
  EXPECT_FALSE(PathStartsWith("C:\\", "C:\\broken"));
  EXPECT_FALSE(PathStartsWith("C:\\broken", "C:\\broken\\x"));
}

}  // namespace
}  // namespace vlm
