// The system-information button and the worker's report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/SystemInfoFlow.h"

namespace vlm {
namespace {

// Records each view call in order; startSucceeds, windowOpen and workerRunning script the answers,
// and worked keeps the holder handed to the worker so a test can fill it as the worker would.
class RecordingView final : public SystemInfoView {
 public:
  std::vector<std::string> calls;
  bool startSucceeds = true;
  bool windowOpen = false;
  bool workerRunning = true;
  SystemInfo* worked = nullptr;
  bool StartWorker(SystemInfo& holder) override {
    calls.push_back("start");
    worked = &holder;
    return startSucceeds;
  }
  bool WorkerRunning() override { return workerRunning; }
  void ShowWaitDialog() override { calls.push_back("wait"); }
  void CloseWaitDialog() override { calls.push_back("close-wait"); }
  bool IsInfoWindowOpen() override { return windowOpen; }
  void ActivateInfoWindow() override { calls.push_back("activate"); }
  void OpenInfoWindow(const SystemInfo&) override {
    calls.push_back("open");
    windowOpen = true;
  }
  void ShowFailure() override { calls.push_back("failure"); }
};

using Calls = std::vector<std::string>;

TEST(SystemInfoFlow, CollectsOnceThenShowsAndActivates) {
  SystemInfo holder;
  RecordingView view;
  SystemInfoFlow flow(holder, view);
  flow.OnButton();
  EXPECT_EQ(view.calls, (Calls{"start", "wait"}));
  flow.OnButton();  // while collecting
  EXPECT_EQ(view.calls.size(), 2u);
  view.worked->entries = {{u"SYSID", u"Unknown"}};
  flow.OnWorkerDone();
  EXPECT_EQ(view.calls, (Calls{"start", "wait", "close-wait", "open"}));
  flow.OnWorkerDone();  // a stray report changes nothing
  view.calls.clear();
  // The result is kept, so a further press starts no worker: it closes the wait dialog and brings
  // the open window forward, or opens it again once closed.
  flow.OnButton();
  EXPECT_EQ(view.calls, (Calls{"close-wait", "activate"}));
  view.windowOpen = false;
  view.calls.clear();
  flow.OnButton();
  EXPECT_EQ(view.calls, (Calls{"close-wait", "open"}));
}

TEST(SystemInfoFlow, APressAfterALostReportShowsTheResult) {
  // A message box's loop drops the worker's thread message: the next press must not stay dead.
  SystemInfo holder;
  RecordingView view;
  SystemInfoFlow flow(holder, view);
  flow.OnButton();
  view.worked->entries = {{u"SYSID", u"Unknown"}};
  // With the worker no longer running and its report lost, the press itself finishes the
  // collection.
  view.workerRunning = false;
  view.calls.clear();
  flow.OnButton();
  EXPECT_EQ(view.calls, (Calls{"close-wait", "open"}));
  EXPECT_FALSE(flow.Collecting());
  flow.OnWorkerDone();  // the report, should it still come, changes nothing
  EXPECT_EQ(view.calls.size(), 2u);
}

TEST(SystemInfoFlow, AFailedCollectionWarnsAndIsTriedAgain) {
  SystemInfo holder;
  RecordingView view;
  SystemInfoFlow flow(holder, view);
  flow.OnButton();
  // holder is the object that worked points to, so setting it here stands for the worker's result.
  holder.entries = {{u"SYSID", u"Unknown"}};
  holder.failed = true;
  flow.OnWorkerDone();
  EXPECT_EQ(view.calls, (Calls{"start", "wait", "close-wait", "failure"}));
  view.calls.clear();
  // A failed holder still needs collecting, so the press starts a new worker.
  flow.OnButton();
  EXPECT_EQ(view.calls, (Calls{"start", "wait"}));

  // A worker that cannot be started reports the failure at once.
  SystemInfo other;
  RecordingView broken;
  broken.startSucceeds = false;
  SystemInfoFlow flow2(other, broken);
  flow2.OnButton();
  // No wait dialog is shown when the worker cannot start, and the flow is not left collecting.
  EXPECT_EQ(broken.calls, (Calls{"start", "failure"}));
  EXPECT_FALSE(flow2.Collecting());
}

}  // namespace
}  // namespace vlm
