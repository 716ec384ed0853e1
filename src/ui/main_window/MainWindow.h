#pragma once
// The launcher's main window, run modally with what start-up hands it.
#include "app/MainPhase.h"
#include "ui/main_window/MainWindowController.h"

namespace vlm {

// Runs the window until it ends; returns the dialog's result (-1 when it could not open or ended
// through WM_QUIT, which is how the window normally ends). GDI+ must be running. `services` is
// the rest of the launcher as the window uses it.
int RunMainWindow(const MainWindowStart& start, MainWindowServices& services);

}  // namespace vlm
