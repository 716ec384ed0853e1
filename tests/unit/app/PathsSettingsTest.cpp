/*
 * Checks how folder paths and profile settings are derived: the title name from the registry, the
 * documents, player, local and work folders from fake shell folders, folder creation, profile
 * integers and the id hash file. The fixture points the fake shell folders into a temporary
 * directory so every derived path can be compared against it.
 */
#include <gtest/gtest.h>

#include "core/Paths.h"
#include "core/Settings.h"
#include "FakePorts.h"

namespace vlm {
namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.shellFolders.personal = AsciiOrPath(dir.path() + "Documents");
    fake.shellFolders.appData = AsciiOrPath(dir.path() + "AppData/Roaming");
  }
  // Widens each byte to one char16_t, which only gives the right text for ASCII paths.
  static std::u16string AsciiOrPath(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  test::FakePlatform fake;
  test::TempDir dir;
};

TEST_F(PathsTest, TitleFolderFromTheRegistry) {
  // With no key the default name is used and no error is logged. With the key but no value, the
  // default is still used and the query error is logged. Once the value exists, it replaces the
  // title in the documents path.
  EXPECT_EQ(ReadTitleName(), "VALMORA");
  EXPECT_TRUE(fake.errors.text.empty());
  const std::string key = test::FakeRegistry::Path(RegistryHive::LocalMachine, kTitleKey);
  fake.registry.keys.insert(key);
  EXPECT_EQ(ReadTitleName(), "VALMORA");
  EXPECT_EQ(fake.errors.text, "RegQueryValueEx error\n");
  fake.registry.values[key + "|TitleName"] = "VALMORA_TEST";
  EXPECT_EQ(GameDocumentsFolder(), dir.path() + "Documents/My Games/VALMORA_TEST/");
}

TEST_F(PathsTest, PlayerFolders) {
  const std::string docs = GameDocumentsFolder();
  EXPECT_EQ(docs, dir.path() + "Documents/My Games/VALMORA/");
  // -1 gives the documents folder itself, 10 and 11 both map to Guest, and 12 and 123 use the
  // number as written.
  struct Case {
    int index;
    const char* sub;
  } cases[] = {{-1, ""}, {0, "Players/00/"}, {3, "Players/03/"}, {9, "Players/99/"},
               {10, "Players/Guest/"}, {11, "Players/Guest/"}, {12, "Players/12/"}, {123, "Players/123/"}};
  for (const auto& c : cases) EXPECT_EQ(PlayerFolder(c.index), docs + c.sub) << c.index;
}

TEST_F(PathsTest, LocalFolderReplacesTheFirstRoaming) {
  // Only the first "Roaming" becomes "Local", as the path containing it twice shows; a path
  // without it is used unchanged.
  fake.shellFolders.appData = u"C:\\Users\\Roaming\\AppData\\Roaming";
  EXPECT_EQ(GameLocalFolder(), u"C:\\Users\\Local\\AppData\\Roaming/My Games/VALMORA/");
  fake.shellFolders.appData = u"D:\\Data";
  EXPECT_EQ(GameLocalFolder(), u"D:\\Data/My Games/VALMORA/");
}

TEST_F(PathsTest, WorkFolderFromWorkIni) {
  // With no work.ini the work folder is documents plus work/. A given WorkPath is used as written
  // and cut to 255 characters, and an empty one falls back to the default.
  EXPECT_EQ(WorkFolder(), GameDocumentsFolder() + "work/");
  const std::string local = dir.path() + "AppData/Local/My Games/VALMORA/";
  dir.Write("AppData/Local/My Games/VALMORA/work.ini", "[Default]\r\nWorkPath=D:/Work\r\n");
  EXPECT_EQ(WorkFolder(), "D:/Work") << "no separator is added";
  dir.Write("AppData/Local/My Games/VALMORA/work.ini", "[Default]\r\nWorkPath=" + std::string(300, 'a') + "\r\n");
  EXPECT_EQ(WorkFolder().size(), 255u);
  dir.Write("AppData/Local/My Games/VALMORA/work.ini", "[Default]\r\nWorkPath=\r\n");
  EXPECT_EQ(WorkFolder(), GameDocumentsFolder() + "work/");
}

TEST_F(PathsTest, EnsureFolderMakesParentsWithMixedSeparators) {
  // Both backslash and slash count as separators, and any missing parents are created.
  const std::string path = dir.path() + "a\\b/c/";
  EXPECT_TRUE(EnsureFolder(path));
  EXPECT_TRUE(Sys().files->IsDirectory(dir.path() + "a/b/c"));
}

TEST_F(PathsTest, ProfileIntegersWithDefaults) {
  const std::string file = dir.path() + "launcher.ini";
  SetProfileFile(std::u16string(file.begin(), file.end()));
  EXPECT_EQ(GetProfileInt(u"General", u"PlayBGM", 1), 1);
  EXPECT_TRUE(WriteProfileInt(u"General", u"PlayBGM", 0));
  EXPECT_TRUE(WriteProfileInt(u"WindowPosition", u"CenterX", -640));
  EXPECT_TRUE(WriteProfileInt(u"General", u"BrowserType", 1));
  EXPECT_EQ(GetProfileInt(u"General", u"PlayBGM", 1), 0);
  EXPECT_EQ(GetProfileInt(u"general", u"playbgm", 1), 0) << "names match without case";
  EXPECT_EQ(GetProfileInt(u"WindowPosition", u"CenterX", -1), -640);
  // Sections keep the order of their first write, new keys are added inside their own section, and
  // lines end with CRLF.
  EXPECT_EQ(dir.Read("launcher.ini"), "[General]\r\nPlayBGM=0\r\nBrowserType=1\r\n[WindowPosition]\r\nCenterX=-640\r\n");
  SetProfileFile(u"");
}

TEST_F(PathsTest, IdHashNeedsExactlyFortyCharactersInTextMode) {
  // In text mode "\r\n" reads as one character and a 0x1a byte ends the read, so those files come
  // up short of forty. A trailing "\n" as the fortieth byte is still accepted.
  struct Case {
    std::string bytes;
    bool accepted;
  } cases[] = {
      {std::string(40, 'a'), true},
      {std::string(39, 'a'), false},
      {std::string(41, 'a'), false},
      {std::string(39, 'a') + "\n", true},
      {std::string(38, 'a') + "\r\n", false},
      {std::string(20, 'a') + "\x1a" + std::string(19, 'a'), false},
  };
  for (const auto& c : cases) {
    dir.Write("player.ini", c.bytes);
    EXPECT_EQ(ReadIdHash(dir.File("player.ini")), c.accepted ? c.bytes : "") << c.bytes.size();
  }
  // A missing file yields an empty hash rather than failing.
  EXPECT_EQ(ReadIdHash(dir.File("missing.ini")), "");
}

}  // namespace
}  // namespace vlm
