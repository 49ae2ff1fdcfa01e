#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace kelmiro::app {

// A queue with room for one bool: the view's acknowledgement of the quit event.
// Every member may be called from any thread.
class QuitChannel {
 public:
  // Puts the value unless the slot holds one already or the channel is closed; never waits.
  void offer(bool value) {
    std::lock_guard lock(mutex_);
    if (closed_ || slot_) return;
    slot_ = value;
    changed_.notify_all();
  }

  // Takes the value, waiting at most `timeout`; nothing on the timeout, when closed or when
  // `stop` is requested.
  std::optional<bool> take(std::chrono::nanoseconds timeout, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, stop, timeout, [&] { return slot_.has_value() || closed_; });
    if (closed_ || !slot_) return std::nullopt;
    const bool value = *slot_;
    slot_.reset();
    changed_.notify_all();
    return value;
  }

  // Wakes every waiter for good: used when the window closes.
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;  // guards slot_ and closed_
  std::condition_variable_any changed_;
  std::optional<bool> slot_;
  bool closed_ = false;
};

}  // namespace kelmiro::app
