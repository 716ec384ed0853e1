#pragma once
// Service requests run on a worker thread of their own. The thread that asked waits for them in a
// loop that keeps its windows painted and their timers running (the Windows build dispatches every
// message except the user's input to its windows), and gives up when the request in flight has
// passed its time limit, whatever the server does. A request that is given up keeps running on
// its worker, which owns everything it touches, until the transport's own limits end it.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace vlm {

// Every request ends within this time of its start; connect, send and receive each get the step
// time-out.
inline constexpr uint32_t kRequestTimeLimitMs = 10000;
inline constexpr uint32_t kRequestStepTimeoutMs = 5000;
// Largest replies taken: a service reply, the special information's banner.
inline constexpr size_t kServiceReplyCap = 64 * 1024;
inline constexpr size_t kBannerReplyCap = 1024 * 1024;

// Milliseconds of a monotonic clock, the same in every thread.
uint32_t RequestClockMs();

// What a request in flight tells whoever waits for it. The transport marks the start of each
// request and the arrival of its reply headers.
class RequestProgress {
 public:
  void Begin() {
    headers_.store(false);
    startedAt_.store(RequestClockMs());
    running_.store(true);
  }
  void HeadersIn() { headers_.store(true); }
  void End() { running_.store(false); }

  bool Running() const { return running_.load(); }
  bool HeadersReceived() const { return headers_.load(); }
  uint32_t StartedAt() const { return startedAt_.load(); }

 private:
  std::atomic<bool> running_{false};
  std::atomic<bool> headers_{false};
  std::atomic<uint32_t> startedAt_{0};
};

// A signal the worker raises when it is done; waiting on it keeps the waiting thread's windows
// answering (Windows) or simply blocks (host).
class RequestDone {
 public:
  RequestDone();
  ~RequestDone();
  RequestDone(const RequestDone&) = delete;
  RequestDone& operator=(const RequestDone&) = delete;
  void Set();
  // Returns when the signal is set or timeoutMs have passed; true when it is set.
  bool Wait(uint32_t timeoutMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace detail {
// Waits for `done` while `progress` shows a request within `limitMs` of its start; false when the
// request in flight passed the limit first.
bool WaitForRequest(RequestDone& done, const std::atomic<bool>& finished, const RequestProgress& progress,
                    uint32_t limitMs);
}  // namespace detail

// Work that makes service requests, started on its own thread at construction. The work gets the
// progress object to hand to its requests (HttpExchange::progress).
template <class T>
class BackgroundRequest {
 public:
  explicit BackgroundRequest(std::function<T(RequestProgress&)> work, uint32_t limitMs = kRequestTimeLimitMs)
      : state_(std::make_shared<State>()), limitMs_(limitMs) {
    std::shared_ptr<State> s = state_;
    thread_ = std::thread([s, work = std::move(work)]() mutable {
      try {
        s->value.emplace(work(s->progress));
      } catch (...) {
        // No result: the waiter sees the work as finished without one.
      }
      s->progress.End();
      s->finished.store(true);
      s->done.Set();
    });
  }
  ~BackgroundRequest() {
    if (!thread_.joinable()) return;
    // A worker given up on finishes on its own; it holds its own share of the state.
    if (state_->finished.load())
      thread_.join();
    else
      thread_.detach();
  }
  BackgroundRequest(const BackgroundRequest&) = delete;
  BackgroundRequest& operator=(const BackgroundRequest&) = delete;

  // The work's result once it finished; nullopt when the request in flight passed its time limit
  // (then `Progress()` tells whether its reply headers had arrived) or the work threw.
  std::optional<T>& Wait() {
    if (!waited_) {
      waited_ = true;
      if (detail::WaitForRequest(state_->done, state_->finished, state_->progress, limitMs_)) {
        thread_.join();
        result_ = std::move(state_->value);
      }
    }
    return result_;
  }
  // True once the work finished (without waiting).
  bool Finished() const { return state_->finished.load(); }
  const RequestProgress& Progress() const { return state_->progress; }

 private:
  struct State {
    RequestProgress progress;
    RequestDone done;
    std::atomic<bool> finished{false};
    std::optional<T> value;
  };
  std::shared_ptr<State> state_;
  uint32_t limitMs_;
  std::thread thread_;
  bool waited_ = false;
  std::optional<T> result_;
};

}  // namespace vlm
