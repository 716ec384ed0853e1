#pragma once
// The system-information button and the worker's report, over the windows that show them.
#include "system/SystemInfo.h"

namespace vlm {

// What the flow asks of the main window.
class SystemInfoView {
 public:
  virtual ~SystemInfoView() = default;
  // Starts the collecting worker on the holder; it reports with the thread message 0x1603.
  virtual bool StartWorker(SystemInfo& holder) = 0;
  // Whether the worker started last is still collecting. A thread message is dropped by a modal
  // loop that does not know it (a message box's), so a press asks before it waits any longer.
  virtual bool WorkerRunning() = 0;
  virtual void ShowWaitDialog() = 0;  // modeless dialog 253, centred over the main window
  virtual void CloseWaitDialog() = 0;  // also called when none is open
  virtual bool IsInfoWindowOpen() = 0;
  virtual void ActivateInfoWindow() = 0;
  virtual void OpenInfoWindow(const SystemInfo& holder) = 0;  // modeless dialog 209, filled
  virtual void ShowFailure() = 0;  // the warning 302698
};

class SystemInfoFlow {
 public:
  SystemInfoFlow(SystemInfo& holder, SystemInfoView& view) : holder_(holder), view_(view) {}

  // The button: shows what was collected, or starts collecting. A press while the worker runs
  // is ignored (the holder belongs to the worker until it reports); a press after a worker that
  // has ended without its report arriving takes that report now.
  void OnButton();
  // The worker's report (0x1603).
  void OnWorkerDone();
  bool Collecting() const { return collecting_; }

 private:
  void ShowResult();

  SystemInfo& holder_;
  SystemInfoView& view_;
  bool collecting_ = false;
};

}  // namespace vlm
