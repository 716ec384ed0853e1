#pragma once
// The launcher's main window, run modally with what start-up hands it.
#include <functional>

#include "app/MainPhase.h"
#include "ui/main_window/MainWindowController.h"

namespace vlm {

// Runs the window until it ends; returns the dialog's result (-1 when it could not open or ended
// through WM_QUIT, which is how the window normally ends). GDI+ must be running. `hooks` connects
// the parts of the window built elsewhere (player list, game start, side buttons); `bgmLevel`
// gives the BGMLevel window setting of the current profile (0..9; none: 9).
int RunMainWindow(const MainWindowStart& start, MainWindowHooks hooks = {}, std::function<int()> bgmLevel = {});

}  // namespace vlm
