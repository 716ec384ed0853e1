/*
 * Checks the message dialog's plain logic: a five-second countdown that sets the caption and
 * decides when OK may close, a formatter that fills one number into a pattern, the conversion of
 * text for the edit control, and the table of movies with its installed-file check. The movie
 * tests run against the fake ports' file system: IsMovieInstalled resolves paths from the current
 * directory, so the last test changes into a temporary launcher folder and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/FakePorts.h"
#include "ui/controls/MessageDialogLogic.h"

namespace vlm::ui {
namespace {

// The first caption and CanClose value are taken before any tick. After that, one pair is taken
// for each tick that still reports Counting, so five captions mean four Counting ticks before the
// loop's last tick.
TEST(UiCountdown, CaptionsAndWhenOkIsAccepted) {
  Countdown c;
  const std::u16string pattern = u"しばらくお待ちください(%d)";
  std::vector<std::u16string> captions{FormatNumber(pattern, c.SecondsLeft())};
  std::vector<bool> closable{c.CanClose()};
  // The tick that ends the loop is not recorded; it is the first one that reports something other
  // than Counting.
  while (c.OnTimer() == Countdown::Tick::Counting) {
    captions.push_back(FormatNumber(pattern, c.SecondsLeft()));
    closable.push_back(c.CanClose());
  }
  EXPECT_EQ(captions, (std::vector<std::u16string>{u"しばらくお待ちください(5)", u"しばらくお待ちください(4)",
                                                   u"しばらくお待ちください(3)", u"しばらくお待ちください(2)",
                                                   u"しばらくお待ちください(1)"}));
  // Refused at 0, 1, 2 and 3 seconds; from the fourth tick on OK is taken.
  EXPECT_EQ(closable, (std::vector<bool>{false, false, false, false, true}));
  // Once the countdown has stopped, CanClose stays true.
  EXPECT_TRUE(c.CanClose());
  EXPECT_EQ(c.OnTimer(), Countdown::Tick::Finished);  // a late tick changes nothing
}

TEST(UiCountdown, FormatNumberTakesOnlyTheFirstPlaceholder) {
  EXPECT_EQ(FormatNumber(u"(%d)", 12), u"(12)");
  // Only the first %d is replaced; the second is left as literal text.
  EXPECT_EQ(FormatNumber(u"%d-%d", 3), u"3-%d");
  EXPECT_EQ(FormatNumber(u"no number", 3), u"no number");
  // A placeholder other than %d is copied unchanged, and the next %d still gets the number.
  EXPECT_EQ(FormatNumber(u"%s %d", 3), u"%s 3");
}

TEST(UiCountdown, EditTextStartsOnTheSecondLine) {
  // Each line break becomes \r\n, and an existing \r\n is not doubled, as in "a\r\nb\n". One \r\n
  // is put in front, so even empty input yields "\r\n".
  EXPECT_EQ(CountdownEditText(u"一行目\n二行目"), u"\r\n一行目\r\n二行目");
  EXPECT_EQ(CountdownEditText(u"a\r\nb\n"), u"\r\na\r\nb\r\n");
  EXPECT_EQ(CountdownEditText(u"\n"), u"\r\n\r\n");
  EXPECT_EQ(CountdownEditText(u""), u"\r\n");
}

TEST(UiMovies, TableRowsAndSeparators) {
  const auto& t = MovieTable();
  EXPECT_EQ(std::u16string(t[0].displayName), u"琥珀の渡り鳥 タイトルムービー");
  EXPECT_EQ(std::string(t[1].file), "Ex2000/Bin/ex2_y22s03x0.win32.bin");
  for (int row = 0; row < kMovieCount; ++row) {
    const std::u16string name = t[row].displayName;
    // Row 0 is split at one suffix and every other row at another. rfind takes the last
    // occurrence, and sep - 1 assumes the suffix never starts the name.
    const auto sep = name.rfind(row == 0 ? u"タイトルムービー" : u"オープニングムービー");
    ASSERT_NE(sep, std::u16string::npos);
    // Rows 0 to 2 separate the name with an ASCII space, and later rows with the ideographic space
    // U+3000.
    EXPECT_EQ(name[sep - 1], row <= 2 ? u' ' : u'\u3000') << row;
  }
}

TEST(UiMovies, ListedRowsStopAtTheFirstMissingFile) {
  struct Case {
    std::set<int> installed;
    // Counting stops at the first missing row: {0, 1, 3} gives 2 because row 2 is absent, and {1,
    // 2} gives 0 because row 0 is.
    int rows;
  } cases[] = {{{0, 1, 3}, 2}, {{}, 0}, {{1, 2}, 0}, {{0, 1, 2, 3, 4, 5, 6}, 7}, {{0}, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(InstalledMovieRows([&](int r) { return c.installed.count(r) > 0; }), c.rows);
  }
}

TEST(UiMovies, OpeningSelection) {
  // The first argument is kept only when 0 <= value < count; 5, 3, -1 and the empty count of 0 all
  // fall back to 0.
  EXPECT_EQ(OpeningMovieSelection(5, 3), 0);
  EXPECT_EQ(OpeningMovieSelection(3, 3), 0);
  EXPECT_EQ(OpeningMovieSelection(2, 3), 2);
  EXPECT_EQ(OpeningMovieSelection(0, 0), 0);
  EXPECT_EQ(OpeningMovieSelection(-1, 3), 0);
}

TEST(UiMovies, InstalledMeansTheFileBesideTheLauncherFolder) {
  // Files exist for rows 0 and 1 under game/Content next to the launcher folder. Ex4000/Bin is a
  // plain file where a folder would be, so that path must not count as installed.
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.File("launcher"));
  fs::create_directories(dir.File("game/Content/Bin"));
  fs::create_directories(dir.File("game/Content/Ex2000/Bin"));
  std::ofstream(dir.File("game/Content/Bin/cpw01.win32.bin")) << "x";
  std::ofstream(dir.File("game/Content/Ex2000/Bin/ex2_y22s03x0.win32.bin")) << "x";
  std::ofstream(dir.File("game/Content/Ex4000/Bin")) << "not a folder";

  // All results are stored before the directory is restored, so every expectation below runs with
  // the original working directory back in place.
  const std::string saved = Sys().files->CurrentDirectory();
  ASSERT_TRUE(Sys().files->SetCurrentDirectory(dir.File("launcher")));
  const bool r0 = IsMovieInstalled(0), r1 = IsMovieInstalled(1), r2 = IsMovieInstalled(2);
  // Indices outside the table, 7 and -1, report not installed.
  const bool out = IsMovieInstalled(7) || IsMovieInstalled(-1);
  // IsMovieInstalled itself is the predicate here, so the count stops at the missing row 2.
  const int rows = InstalledMovieRows(IsMovieInstalled);
  Sys().files->SetCurrentDirectory(saved);

  EXPECT_TRUE(r0);
  EXPECT_TRUE(r1);
  EXPECT_FALSE(r2);
  EXPECT_FALSE(out);
  EXPECT_EQ(rows, 2);
}

}  // namespace
}  // namespace vlm::ui
