#include "net/RequestRunner.h"

#include <chrono>

namespace vlm {

uint32_t RequestClockMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace detail {

bool WaitForRequest(RequestDone& done, const std::atomic<bool>& finished, const RequestProgress& progress,
                    uint32_t limitMs) {
  for (;;) {
    if (finished.load()) return true;
    // Between two requests of one piece of work nothing is in flight and no limit runs; the
    // work then only does local steps and starts its next request at once.
    uint32_t slice = 100;
    if (progress.Running()) {
      const uint32_t spent = RequestClockMs() - progress.StartedAt();
      if (spent >= limitMs) return finished.load();
      slice = limitMs - spent < slice ? limitMs - spent : slice;
    }
    if (done.Wait(slice)) return true;
  }
}

}  // namespace detail
}  // namespace vlm
