/*
 * Runs CollectSystemInfo on a separate thread and signals completion twice: g_running drops to
 * zero, then kWmSysInfoReady is posted to the user-interface thread. Also places ANSI text on the
 * clipboard.
 */
#include <windows.h>

#include <atomic>
#include <cstring>
#include <new>

#include "platform/Handles_win.h"
#include "system/SystemInfoWorker.h"

namespace vlm {
namespace {

// Count of workers that have been started and have not yet finished collecting.
std::atomic<int> g_running{0};

struct WorkerJob {
  SystemInfo* holder;
  DWORD uiThread;
};

DWORD WINAPI WorkerMain(void* parameter) {
  // The worker owns the heap job once it runs: it copies the job and frees it straight away.
  WorkerJob job = *static_cast<WorkerJob*>(parameter);
  delete static_cast<WorkerJob*>(parameter);
  try {
    CollectSystemInfo(*job.holder);
  } catch (...) {
    // An exception is reported as a failed collection, so the user-interface thread still gets a
    // report.
    job.holder->failed = true;
  }
  // Dropped before posting, so a button press that sees no worker running can take the result even
  // if the message never arrives.
  g_running.fetch_sub(1);  // the holder is the user-interface thread's again
  PostThreadMessageW(job.uiThread, kWmSysInfoReady, 0, 0);
  return 0;
}

}  // namespace

bool StartSystemInfoWorker(SystemInfo& holder, uint32_t uiThreadId) {
  auto* job = new (std::nothrow) WorkerJob{&holder, uiThreadId};
  if (!job) return false;
  DWORD id = 0;
  // Incremented before the thread exists, so a check made right after a successful start already
  // sees a worker running.
  g_running.fetch_add(1);
  win::UniqueKernelHandle thread(CreateThread(nullptr, 0, &WorkerMain, job, CREATE_SUSPENDED, &id));
  if (!thread) {
    g_running.fetch_sub(1);
    delete job;
    return false;
  }
  SetThreadPriority(thread.get(), THREAD_PRIORITY_NORMAL);
  // When the suspended thread cannot be resumed, it never touched the job, so the job is freed
  // here.
  if (ResumeThread(thread.get()) == DWORD(-1)) {
    // A thread that cannot run would never report: end it and keep the job for nobody.
    TerminateThread(thread.get(), 1);
    g_running.fetch_sub(1);
    delete job;
    return false;
  }
  return true;
}

bool SystemInfoWorkerRunning() { return g_running.load() > 0; }

bool PutTextOnClipboard(uintptr_t ownerWindow, const std::string& ansiText) {
  if (ansiText.empty()) return false;
  // One extra byte keeps the terminating null that CF_TEXT requires.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, ansiText.size() + 1);
  if (!memory) return false;
  void* p = GlobalLock(memory);
  if (!p) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(p, ansiText.c_str(), ansiText.size() + 1);
  GlobalUnlock(memory);
  if (!OpenClipboard(reinterpret_cast<HWND>(ownerWindow))) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  bool placed = SetClipboardData(CF_TEXT, memory) != nullptr;
  CloseClipboard();
  // After a successful SetClipboardData the clipboard owns the memory and it must not be freed
  // here.
  if (!placed) GlobalFree(memory);  // the clipboard owns it only once it was placed
  return placed;
}

}  // namespace vlm
