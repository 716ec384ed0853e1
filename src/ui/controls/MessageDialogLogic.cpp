/*
 * Window-free parts of the message dialogs: a five-step countdown, shaping of catalogue texts and
 * of the edit box text, and the opening-movie table with the checks that decide which rows a list
 * shows.
 */
#include "ui/controls/MessageDialogLogic.h"

#include <string>

#include "base/Utf.h"
#include "platform/Platform.h"

namespace vlm::ui {

Countdown::Tick Countdown::OnTimer() {
  // From the starting 5 the ticks give 4, 3, 2, 1 and then Finished, so the fifth tick ends the
  // count.
  if (secondsLeft_ < 2) return Tick::Finished;
  --secondsLeft_;
  return Tick::Counting;
}

std::u16string FormatNumber(const std::u16string& pattern, int number) {
  // Only the first %d is replaced: "(%d)" with 3 gives "(3)"; a pattern without one comes back
  // unchanged.
  const auto at = pattern.find(u"%d");
  if (at == std::u16string::npos) return pattern;
  return pattern.substr(0, at) + AsciiToU16(std::to_string(number)) + pattern.substr(at + 2);
}

std::u16string CountdownEditText(const std::u16string& message) {
  std::u16string out = u"\r\n";
  out.reserve(message.size() + 16);
  for (size_t i = 0; i < message.size(); ++i) {
    // A lone LF gets a CR before it, so "a\nb" becomes "\r\na\r\nb", while "a\r\nb" keeps its
    // single CR.
    if (message[i] == u'\n' && (i == 0 || message[i - 1] != u'\r')) out += u'\r';
    out += message[i];
  }
  return out;
}

const std::array<MovieEntry, kMovieCount>& MovieTable() {
  static const std::array<MovieEntry, kMovieCount> table = {{
      {u"琥珀の渡り鳥 タイトルムービー", "Bin/cpw01.win32.bin"},
      {u"月影の回廊と灯守り オープニングムービー", "Ex2000/Bin/ex2_y22s03x0.win32.bin"},
      {u"霧の谷の古歌 オープニングムービー", "Ex3000/Bin/ex3_cpw03.win32.bin"},
      {u"星砂の航路　遠き岬へ　オープニングムービー", "Ex4000/Bin/ex4_cpw04.win32.bin"},
      {u"銀鈴の司祭と眠る獣　オープニングムービー", "Ex5000/Bin/ex5_cpw05.win32.bin"},
      {u"翠嵐の旅人たち　オープニングムービー", "Ex6000/Bin/ex6_cpw06.win32.bin"},
      {u"時の鍵と微睡む画家　オープニングムービー", "Ex7000/Bin/ex7_cpw07.win32.bin"},
  }};
  return table;
}

bool IsMovieInstalled(int row) {
  if (row < 0 || row >= kMovieCount) return false;
  return Sys().files->Exists(std::string("../") + "game/" + "Content/" + MovieTable()[row].file);
}

int InstalledMovieRows(const std::function<bool(int)>& installed) {
  int rows = 0;
  while (rows < kMovieCount && installed(rows)) ++rows;
  return rows;
}

int OpeningMovieSelection(int stored, int listedRows) {
  // A negative stored value would leave the list without a selection and hand -1 back as the
  // movie to play; it opens with the first movie like any other value outside the list.
  if (stored < 0 || stored >= listedRows) return 0;
  return stored;
}

}  // namespace vlm::ui
