#pragma once
// "The main window" of the calling thread, the one rule for every owner lookup: the thread's
// top-level window of class kMainWindowClass (the main dialog). Null until that dialog exists, so
// the boxes of the start-up have no owner, not even the splash.
#include <windows.h>

namespace vlm {
HWND MainWindowOfThread();
}
