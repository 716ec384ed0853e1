// Writers of the files the game and the launcher read, when the write fails part-way: run in a
// child process whose file-size limit is far below what the writer writes (as on a full disk or a
// file system with a size limit). The old file must stay whole, no temporary file may be left
// beside it, and the failure must be reported to the caller (and, where the writer does that, to
// the player).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "config/Xml.h"

namespace vlm {
namespace {

using test::ConfigFixture;

constexpr rlim_t kLimit = 100;  // bytes a file may grow to in the child

enum ChildResult { kFailedAndReported = 10, kReportedSuccess = 11, kNoMessage = 12 };

// Runs write() in a child process with the file-size limit; its exit status is what it returns.
int RunLimited(const std::function<int()>& write) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of ending us
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    int code = 99;
    try {
      code = write();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

XmlDocument LargeDocument() {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Valmora><Config>";
  for (int i = 0; i < 2000; ++i) text += "<param name=\"p" + std::to_string(i) + "\" value=\"12345678\"/>";
  text += "</Config></Valmora>\n";
  return XmlParseBuffer(text.data(), text.size());
}

TEST_F(ConfigFixture, WriteFailingPartWayKeepsTheOldFileWholeAndReportsIt) {
  const std::string folder = dir.path() + "files/";
  ASSERT_TRUE(EnsureFolder(folder));
  struct Case {
    const char* what;
    std::string path;                 // the file the writer replaces
    bool showsMessage;                // the writer itself tells the player
    std::function<bool()> write;      // true when the writer says it wrote
  };
  const std::string graphicsIni = WorkFolder() + "config.ini";
  ASSERT_TRUE(EnsureFolder(WorkFolder()));
  const std::vector<Case> cases = {
      {"configuration file", folder + "EnvironmentOption.xml", true,
       [&] { return XmlSaveFile(folder + "EnvironmentOption.xml", LargeDocument().get()); }},
      {"player list (scrambled with the user's key)", folder + "vlmPlayerList.xml", true,
       [&] {
         return XmlSaveFile(folder + "vlmPlayerList.xml", LargeDocument().get(), u"UTF-8", XmlScramble::Keyed, 0x1234);
       }},
      {"graphics ini", graphicsIni, false, [&] { return config.WriteGraphicsIni(); }},
      {"launcher settings", folder + "launcher.ini", false,
       [&] {
         return Sys().ini->PutString(Sys().codePage->ToWide(folder + "launcher.ini"), u"General",
                                     u"Key", std::u16string(500, u'v'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old = "[General]\r\nOld=whole file\r\n";
    ASSERT_TRUE(Sys().files->WriteFileAtomic(c.path, std::vector<uint8_t>(old.begin(), old.end())));
    const std::string where = c.path.substr(0, c.path.rfind('/') + 1);
    const std::vector<std::string> before = Listing(where);

    const int result = RunLimited([&] {
      fake.boxes.shown.clear();
      if (c.write()) return int(kReportedSuccess);
      if (c.showsMessage && (fake.boxes.shown.size() != 1 ||
                             fake.boxes.shown[0].text.find(u"ファイルを書き込めませんでした。") != 0))
        return int(kNoMessage);
      return int(kFailedAndReported);
    });
    EXPECT_EQ(result, kFailedAndReported);
    const auto bytes = Sys().files->ReadFile(c.path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), old);
    EXPECT_EQ(Listing(where), before) << "a temporary file was left";

    // Without the limit the same writer succeeds: the failure above came from the limit.
    EXPECT_TRUE(c.write());
  }
}

}  // namespace
}  // namespace vlm
