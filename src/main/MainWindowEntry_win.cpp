#include "MainWindowEntry.h"

namespace vlm {

// Until the main window is part of the program the launcher ends here, as it does when the
// window is closed.
StartupEnd RunLauncherMainWindow(const MainWindowStart&, GameConfig&) { return StartupEnd::DialogEnded; }

}  // namespace vlm
