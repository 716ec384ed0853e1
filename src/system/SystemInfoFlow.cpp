#include "system/SystemInfoFlow.h"

namespace vlm {

void SystemInfoFlow::OnButton() {
  if (collecting_) {
    if (!view_.WorkerRunning()) OnWorkerDone();
    return;
  }
  if (!NeedsCollection(holder_)) {
    ShowResult();
    return;
  }
  collecting_ = true;
  if (!view_.StartWorker(holder_)) {
    // No worker, no report: say so now instead of waiting for a message that never comes.
    collecting_ = false;
    holder_.failed = true;
    view_.ShowFailure();
    return;
  }
  view_.ShowWaitDialog();
}

void SystemInfoFlow::OnWorkerDone() {
  if (!collecting_) return;
  collecting_ = false;
  ShowResult();
}

void SystemInfoFlow::ShowResult() {
  view_.CloseWaitDialog();
  if (holder_.failed) {
    view_.ShowFailure();
  } else if (view_.IsInfoWindowOpen()) {
    view_.ActivateInfoWindow();
  } else {
    view_.OpenInfoWindow(holder_);
  }
}

}  // namespace vlm
