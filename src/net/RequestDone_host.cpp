/*
 * Host RequestDone: a flag guarded by a mutex and a condition variable. Set raises it and wakes
 * all waiters, and Wait tells whether it was raised within the time-out.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "net/RequestRunner.h"

namespace vlm {

struct RequestDone::Impl {
  std::mutex mutex;
  std::condition_variable changed;
  bool set = false;
};

RequestDone::RequestDone() : impl_(std::make_unique<Impl>()) {}
RequestDone::~RequestDone() = default;

void RequestDone::Set() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->set = true;
  }
  impl_->changed.notify_all();
}

bool RequestDone::Wait(uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  // The predicate makes a Set that came before Wait return at once, and it ignores spurious
  // wake-ups.
  return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return impl_->set; });
}

}  // namespace vlm
