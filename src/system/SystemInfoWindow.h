#pragma once
// The system-information button of the main window and the worker's report, for the main window
// and the application's thread-message handler. Windows build only (SystemInfoWindow_win.cpp).
#include <cstdint>

namespace vlm {

class GameConfig;

// Button 1007: shows the system information window (brought to the front when open), or, the
// first time and after a failed collection, starts the collecting worker and shows the wait
// dialog centred over the main window. A press while the worker runs is ignored. mainWindow is
// the main window's HWND; config must outlive the window (until EndSystemInfo).
void OnSystemInfoButton(uintptr_t mainWindow, GameConfig& config);

// The worker's report (thread message kWmSysInfoReady, 0x1603): re-enables button 1007 of the
// main window when it still exists, closes the wait dialog and shows the window or the warning.
void OnSystemInfoReady();

// For a thread-message handler: handles kWmSysInfoReady; false for any other message.
bool HandleSystemInfoThreadMessage(uint32_t message);

// At exit, with the configuration: closes the wait dialog and the information window and ends
// the gamepad monitor. A worker still running keeps its holder (it lives for the whole process).
void EndSystemInfo();

}  // namespace vlm
