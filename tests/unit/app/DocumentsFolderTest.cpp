/*
 * Tests how the user's documents folder and a relocated work folder become narrow code page 932
 * paths, and what start-up does when that cannot be done exactly. ShortNameFolders provides a
 * settable documents folder and a table of short paths. OkShell lets RunStartup reach its main
 * phase with every other step succeeding. A path that does not convert exactly is tried through
 * its short path. If the short path fails too, start-up shows two boxes and ends without running
 * the main phase.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/InstanceControl.h"
#include "app/Startup.h"
#include "app/StartupToken.h"
#include "base/Utf.h"
#include "core/Etp.h"
#include "core/MessageBoxes.h"
#include "core/Paths.h"
#include "FakePorts.h"

namespace vlm {
namespace {

// The user's documents folder, and the short (8.3) paths the file system gives for some paths.
class ShortNameFolders final : public ShellFolderPort {
 public:
  std::u16string personal;
  std::map<std::u16string, std::u16string> shortPaths;
  std::optional<std::u16string> Folder(ShellFolder which) override {
    if (which == ShellFolder::Personal) return personal;
    return u"C:\\Users\\tester\\AppData\\Roaming";
  }
  // A path missing from the table has no short path, so the lossy cases without an entry must give
  // up.
  std::optional<std::u16string> ShortPath(const std::u16string& path) override {
    const auto it = shortPaths.find(path);
    if (it == shortPaths.end()) return std::nullopt;
    return it->second;
  }
};

// Every step succeeds and the main phase ends at once, so RunStartup's result depends only on the
// folder checks. mainPhaseRuns shows whether that phase was reached.
class OkShell final : public StartupShell {
 public:
  int mainPhaseRuns = 0;
  void InitCommonControls() override {}
  bool StartSockets() override { return true; }
  bool InitOle() override { return true; }
  void EnableControlContainmentAndLocale() override {}
  bool RegisterMainWindowClass() override { return true; }
  void ShowStringTableMessage(int) override {}
  StartupEnd RunMainPhase(StartupState&) override {
    ++mainPhaseRuns;
    return StartupEnd::DialogEnded;
  }
};

class DocumentsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The silent-mode answer is cached, so it is reset before and after each test; otherwise one
    // test's environment would leak into the next.
    ResetSilentModeCache();
    // Messages 300673 and 302686 supply box texts; the other two packs are empty.
    fake.resources.data[{"ETP", 266}] = BuildEtpPack({{300673, "caption"}, {302686, "already running"}});
    fake.resources.data[{"ETP", 270}] = BuildEtpPack({});
    fake.resources.data[{"ETP", 271}] = BuildEtpPack({});
    fake.registry.keys.insert(test::FakeRegistry::Path(
        RegistryHive::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe"));
  }
  void TearDown() override { ResetSilentModeCache(); }

  test::FakePlatform fake;
  ShortNameFolders folders;
  // Declared after fake, so it is built after FakePlatform has installed its ports and destroyed
  // before FakePlatform restores them.
  ScopedPort<ShellFolderPort> folderPort{&Platform::shellFolders, &folders};
};

// "é" and "ü" are not in code page 932; kanji, kana and the full-width forms are.
TEST_F(DocumentsFolderTest, TheDocumentsFolderIsUsedOnlyThroughAPathThatConvertsExactly) {
  // An exact path is used as it is, even when a short path also exists. A lossy path is usable
  // only through a short path that itself converts exactly, and even then start-up shows one box.
  // Otherwise the kind is Unusable, the narrow path is empty, and start-up shows two boxes.
  const std::u16string lossy = u"C:\\Users\\Zoé\\Documents";
  struct Case {
    const char* name;
    std::u16string personal;
    std::map<std::u16string, std::u16string> shortPaths;
    NarrowFolderKind kind;
    std::string narrow;  // the documents part of GameDocumentsFolder, in code page 932
    size_t boxes;        // the conversion box, then the box that ends start-up
    StartupEnd end;
  } cases[] = {
      {"plain", u"C:\\Users\\tester\\Documents", {}, NarrowFolderKind::Exact, "C:\\Users\\tester\\Documents", 0,
       StartupEnd::DialogEnded},
      {"Japanese name", u"C:\\Users\\山田\\ドキュメント", {}, NarrowFolderKind::Exact,
       "C:\\Users\\\x8e\x52\x93\x63\\\x83\x68\x83\x4c\x83\x85\x83\x81\x83\x93\x83\x67", 0, StartupEnd::DialogEnded},
      {"plain, a short path exists too", u"C:\\Users\\tester\\Documents",
       {{u"C:\\Users\\tester\\Documents", u"C:\\Users\\tester\\DOCUME~1"}}, NarrowFolderKind::Exact,
       "C:\\Users\\tester\\Documents", 0, StartupEnd::DialogEnded},
      {"lossy, exact short path", lossy, {{lossy, u"C:\\Users\\ZO~1\\DOCUME~1"}}, NarrowFolderKind::ShortPath,
       "C:\\Users\\ZO~1\\DOCUME~1", 1, StartupEnd::DialogEnded},
      {"lossy, no short path", lossy, {}, NarrowFolderKind::Unusable, "", 2, StartupEnd::DocumentsFolderUnusable},
      {"lossy, short path lossy too", lossy, {{lossy, u"C:\\Users\\ZOÉ~1\\DOCUME~1"}}, NarrowFolderKind::Unusable,
       "", 2, StartupEnd::DocumentsFolderUnusable},
      {"lossy in the last character", u"C:\\Users\\tester\\Müé", {}, NarrowFolderKind::Unusable, "", 2,
       StartupEnd::DocumentsFolderUnusable},
      {"lossy in the last character, short path ends lossy", u"D:\\é",
       {{u"D:\\é", u"D:\\É"}}, NarrowFolderKind::Unusable, "", 2, StartupEnd::DocumentsFolderUnusable},
      {"a character outside the basic plane", u"C:\\Users\\\U0001F600", {}, NarrowFolderKind::Unusable, "", 2,
       StartupEnd::DocumentsFolderUnusable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folders.personal = c.personal;
    folders.shortPaths = c.shortPaths;
    fake.boxes.shown.clear();

    // These two calls must not show any box themselves; only RunStartup may.
    const NarrowFolder narrow = ToNarrowFolder(c.personal);
    EXPECT_EQ(narrow.kind, c.kind);
    EXPECT_EQ(narrow.path, c.narrow);
    // A usable folder gets a fixed game sub-folder appended; an unusable one gives an empty
    // string.
    EXPECT_EQ(GameDocumentsFolder(), c.kind == NarrowFolderKind::Unusable ? "" : c.narrow + "/My Games/VALMORA/");
    EXPECT_TRUE(fake.boxes.shown.empty()) << "only start-up tells the user";

    OkShell shell;
    StartupState state;
    // The token is made at the fake clock's current time, so the command line is accepted and only
    // the folder decides the outcome.
    const std::vector<std::u16string> args = {
        u"VLMLauncher.exe", u"-StartupToken=" + AsciiToU16(MakeStartupToken(fake.clock.now, 9))};
    EXPECT_EQ(RunStartup(shell, args, state), c.end);
    EXPECT_EQ(shell.mainPhaseRuns, c.end == StartupEnd::DialogEnded ? 1 : 0);
    ASSERT_EQ(fake.boxes.shown.size(), c.boxes);
    // The first box reports the failed conversion, with no icon and no owner window.
    if (c.boxes >= 1) {
      EXPECT_EQ(fake.boxes.shown[0].text, u"wcstombs_s: error_no = 42");
      EXPECT_EQ(fake.boxes.shown[0].caption, u"wcstombs_s Failed");
      EXPECT_EQ(fake.boxes.shown[0].icon, BoxIcon::None);
      EXPECT_FALSE(fake.boxes.shown[0].owned);
    }
    if (c.boxes == 2) {
      // The second box carries the error icon and names the original wide folder.
      EXPECT_NE(fake.boxes.shown[1].text.find(c.personal), std::u16string::npos) << "names the folder";
      EXPECT_EQ(fake.boxes.shown[1].icon, BoxIcon::Error);
      EXPECT_FALSE(fake.boxes.shown[1].owned);
    }
    // Even when start-up ends early, the launcher mutex is not left held.
    EXPECT_FALSE(ProcessInstance().launcherMutex) << "nothing held after start-up";
  }
}

// work.ini's WorkPath (GetPrivateProfileStringW reads a Unicode file too, so any character can
// come back) goes through the same conversion as the documents folder.
class OneValueIni final : public IniPort {
 public:
  // Answers only WorkPath in section Default of a file whose name ends with work.ini. Every other
  // read returns the default, and every write fails.
  std::u16string workPath;
  int GetInt(const std::u16string&, std::u16string_view, std::u16string_view, int d) override { return d; }
  bool PutInt(const std::u16string&, std::u16string_view, std::u16string_view, int) override { return false; }
  std::u16string GetString(const std::u16string& file, std::u16string_view section, std::u16string_view key,
                           std::u16string_view d, size_t) override {
    // The size check comes first, so compare is never asked for a range past the end of a short
    // name.
    const bool workIni = file.size() >= 8 && file.compare(file.size() - 8, 8, u"work.ini") == 0;
    return workIni && section == u"Default" && key == u"WorkPath" ? workPath : std::u16string(d);
  }
  bool PutString(const std::u16string&, std::u16string_view, std::u16string_view, std::u16string_view) override {
    return false;
  }
};

// With no work path, the result falls back to the documents work folder. A lossy work path is used
// only through an exact short path and otherwise falls back too. No result ever contains a
// question mark.
TEST_F(DocumentsFolderTest, ARelocatedWorkFolderIsUsedOnlyThroughAPathThatConvertsExactly) {
  OneValueIni ini;
  ScopedPort<IniPort> iniPort{&Platform::ini, &ini};
  folders.personal = u"C:\\Users\\tester\\Documents";
  // Computed once from the plain documents folder, which stays set for every case.
  const std::string documentsWork = GameDocumentsFolder() + "work/";
  const std::u16string lossy = u"D:\\Zoé\\VLM work";
  struct Case {
    const char* name;
    std::u16string workPath;
    std::map<std::u16string, std::u16string> shortPaths;
    std::string folder;
  };
  const Case cases[] = {
      {"none", u"", {}, documentsWork},
      {"exact, Japanese", u"D:\\ゲーム\\作業", {}, "D:\\\x83\x51\x81\x5b\x83\x80\\\x8d\xec\x8b\xc6"},
      {"lossy, exact short path", lossy, {{lossy, u"D:\\ZO~1\\VLMWOR~1"}}, "D:\\ZO~1\\VLMWOR~1"},
      {"lossy, no short path", lossy, {}, documentsWork},
      {"lossy, short path lossy too", lossy, {{lossy, u"D:\\Zoé\\VLMWOR~1"}}, documentsWork},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ini.workPath = c.workPath;
    folders.shortPaths = c.shortPaths;
    EXPECT_EQ(WorkFolder(), c.folder);
    EXPECT_EQ(WorkFolder().find('?'), std::string::npos);
  }
}

TEST_F(DocumentsFolderTest, SilentModeDoesNotHideTheConversionBoxes) {
  fake.environment.vars[u"QWMPB7XNLHVS"] = u"1";
  folders.personal = u"C:\\Users\\Zoé\\Documents";
  // The environment variable is set before the cache is reset, so IsSilentMode reads it fresh.
  ResetSilentModeCache();
  ASSERT_TRUE(IsSilentMode());
  OkShell shell;
  StartupState state;
  const std::vector<std::u16string> args = {u"VLMLauncher.exe"};
  // Even in silent mode and without any startup token, the unusable folder decides the result and
  // both boxes still appear.
  EXPECT_EQ(RunStartup(shell, args, state), StartupEnd::DocumentsFolderUnusable);
  EXPECT_EQ(fake.boxes.shown.size(), 2u);
}

}  // namespace
}  // namespace vlm
