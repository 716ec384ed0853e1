#pragma once
// The behaviour of the small message dialogs that does not need a window: the countdown of the
// message box, its edit text, and the opening-movie table.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vlm::ui {

inline constexpr uint32_t kMsgCountdownCaption = 302638;  // "しばらくお待ちください(%d)"
inline constexpr uint32_t kMsgGamepadNotice = 302696;
inline constexpr unsigned kCountdownTimerId = 104;
inline constexpr unsigned kCountdownTimerMs = 1000;

// The OK button of the countdown box: disabled with a counting caption until the count runs out.
class Countdown {
 public:
  enum class Tick { Counting, Finished };
  int SecondsLeft() const { return secondsLeft_; }
  // Timer 104: below 2 seconds left the count is over; otherwise one second less.
  Tick OnTimer();
  // OK (button or Enter) is refused while 2 or more seconds are left.
  bool CanClose() const { return secondsLeft_ < 2; }

 private:
  int secondsLeft_ = 5;
};

// The first "%d" of a catalogue text replaced by the number (no printf on catalogue texts).
std::u16string FormatNumber(const std::u16string& pattern, int number);

// The text of the countdown box's edit control: an empty first line, then the message with
// every line feed as CR LF (line feeds that already follow a CR are left as they are).
std::u16string CountdownEditText(const std::u16string& message);

struct MovieEntry {
  const char16_t* displayName;
  const char* file;  // relative to the game's content folder
};

inline constexpr int kMovieCount = 7;
const std::array<MovieEntry, kMovieCount>& MovieTable();

// True when "../game/Content/" + the row's file exists (relative to the current directory).
bool IsMovieInstalled(int row);

// Rows 0, 1, ... while installed: the number of rows the selection list shows.
int InstalledMovieRows(const std::function<bool(int)>& installed);

// The selection the dialog opens with: a stored selection outside the listed rows becomes 0.
int OpeningMovieSelection(int stored, int listedRows);

}  // namespace vlm::ui
