#pragma once
// The system-information worker thread and the clipboard copy of the information window.
#include <cstdint>
#include <string>

#include "system/SystemInfo.h"

namespace vlm {

// Posted to the user-interface thread when the worker has finished collecting.
inline constexpr uint32_t kWmSysInfoReady = 0x1603;

// Starts the worker (created suspended, normal priority, then resumed) that collects into the
// holder and then posts kWmSysInfoReady to the thread uiThreadId. The holder belongs to the worker
// until that message arrives. False when no thread could be started (nothing is posted then).
// The host build collects at once and posts nothing.
bool StartSystemInfoWorker(SystemInfo& holder, uint32_t uiThreadId);

// Whether a worker started here has not yet finished collecting (it has let go of its holder
// once this is false).
bool SystemInfoWorkerRunning();

// Places ANSI text on the clipboard as CF_TEXT, owned by the window. Nothing for empty text.
bool PutTextOnClipboard(uintptr_t ownerWindow, const std::string& ansiText);

}  // namespace vlm
