#pragma once
// Runs the main window modally with what start-up hands it; returns when it ends.
#include "app/MainPhase.h"
#include "config/GameConfig.h"

namespace vlm {
StartupEnd RunLauncherMainWindow(const MainWindowStart& start, GameConfig& config);
}
