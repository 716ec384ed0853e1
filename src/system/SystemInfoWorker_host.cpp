/*
 * Collects synchronously on the calling thread, never reports a running worker, and never places
 * anything on the clipboard.
 */
#include "system/SystemInfoWorker.h"

namespace vlm {

bool StartSystemInfoWorker(SystemInfo& holder, uint32_t) {
  CollectSystemInfo(holder);
  return true;
}

bool SystemInfoWorkerRunning() { return false; }

bool PutTextOnClipboard(uintptr_t, const std::string&) { return false; }

}  // namespace vlm
