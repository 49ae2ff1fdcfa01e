#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelmiro::shell {

// Fans events out to every connected page (one Server-Sent Events stream each). Sticky events,
// the menu and the dialogs that wait for an answer, are also replayed to pages that connect
// later. Every member may be called from any thread.
class EventHub {
 public:
  // One connected page's queue of encoded messages.
  struct Subscription {
    std::deque<std::string> queue;
  };
  using Clock = std::chrono::steady_clock;

  // The SSE message of one event: `data: {"name": ..., "data": ...}` and a blank line.
  static std::string encode(const std::string& name, const nlohmann::json& data);

  void emit(const std::string& name, const nlohmann::json& data);
  // Emits the event and keeps it for pages that connect later, under `key` (replacing an
  // earlier one of that key in place).
  void emitSticky(const std::string& key, const std::string& name, const nlohmann::json& data);
  void dropSticky(const std::string& key);

  // A new page: its queue starts with a comment line and the sticky events.
  std::shared_ptr<Subscription> subscribe();
  void unsubscribe(const std::shared_ptr<Subscription>& subscription);
  // The next message for this page, waiting at most `timeout`: an empty text on the timeout,
  // nothing once the hub is closed.
  std::optional<std::string> next(Subscription& subscription, std::chrono::milliseconds timeout);
  // Ends every stream; later subscriptions end at once.
  void close();

  size_t pageCount() const;
  // When the last page left; nothing while a page is connected or before the first one came.
  std::optional<Clock::time_point> lastPageLeft() const;

 private:
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::vector<std::shared_ptr<Subscription>> subscribers_;
  std::vector<std::pair<std::string, std::string>> sticky_;  // key, encoded message
  bool closed_ = false;
  std::optional<Clock::time_point> lastPageLeft_;
};

}  // namespace kelmiro::shell
