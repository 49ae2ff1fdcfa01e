/*
 * Fans each encoded event out to every connected page through one deque per subscriber, with all
 * state held under a single mutex and a condition variable. emit and emitSticky encode the event
 * once, then copy the text into every queue and wake the waiters. emitSticky also keeps the text
 * under a key, and subscribe replays those kept texts to each new page. Each page's stream calls
 * next in a loop until close makes next return nothing. unsubscribe and subscribe maintain the
 * time the last page left, which a watcher can poll to decide when to quit.
 */
#include "shell/event_hub.h"

#include <algorithm>

#include "shell/json_text.h"

namespace kelmiro::shell {

// nlohmann::json stores object keys in sorted order, so encode("x", 1) gives `data:
// {"data":1,"name":"x"}` followed by a blank line. A compact dump escapes newlines inside strings,
// so the whole event always fits on the single data line that SSE requires.
std::string EventHub::encode(const std::string& name, const nlohmann::json& data) {
  return "data: " + jsonText({{"name", name}, {"data", data}}) + "\n\n";
}

void EventHub::emit(const std::string& name, const nlohmann::json& data) {
  // The message is encoded before the lock is taken, so JSON work never blocks the other streams.
  const std::string message = encode(name, data);
  std::lock_guard lock(mutex_);
  for (const auto& subscriber : subscribers_) subscriber->queue.push_back(message);
  // Every stream waits on the same condition variable with its own predicate, so all waiters must
  // be woken and each one checks its own queue.
  changed_.notify_all();
}

void EventHub::emitSticky(const std::string& key, const std::string& name,
                          const nlohmann::json& data) {
  std::string message = encode(name, data);
  std::lock_guard lock(mutex_);
  for (const auto& subscriber : subscribers_) subscriber->queue.push_back(message);
  // A linear search by key: replacing the message in place keeps the position where that key was
  // first stored, so replay order follows first emission.
  auto found = std::find_if(sticky_.begin(), sticky_.end(),
                            [&](const auto& entry) { return entry.first == key; });
  if (found != sticky_.end()) {
    found->second = std::move(message);
  } else {
    sticky_.emplace_back(key, std::move(message));
  }
  changed_.notify_all();
}

void EventHub::dropSticky(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Only later subscribers are affected: a page that already has the message in its queue still
  // receives it.
  std::erase_if(sticky_, [&](const auto& entry) { return entry.first == key; });
}

std::shared_ptr<EventHub::Subscription> EventHub::subscribe() {
  auto subscription = std::make_shared<Subscription>();
  // A first line at once, so that a client knows the stream is open.
  subscription->queue.push_back(": connected\n\n");
  std::lock_guard lock(mutex_);
  // The replay and the registration happen under the same lock as emit, so no event can fall
  // between them and be missed or queued twice for a new page.
  for (const auto& [key, message] : sticky_) subscription->queue.push_back(message);
  subscribers_.push_back(subscription);
  // A page arriving clears the timestamp, which stops any countdown to quitting.
  lastPageLeft_.reset();
  return subscription;
}

void EventHub::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
  std::lock_guard lock(mutex_);
  std::erase(subscribers_, subscription);
  // The timestamp is set only when the list becomes empty, so with two pages it starts when the
  // second one leaves.
  if (subscribers_.empty()) lastPageLeft_ = Clock::now();
}

std::optional<std::string> EventHub::next(Subscription& subscription,
                                          std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Spurious wakeups are absorbed by the predicate. closed_ is tested before the queue, so after
  // close the messages still queued are never delivered.
  changed_.wait_for(lock, timeout, [&] { return closed_ || !subscription.queue.empty(); });
  if (closed_) return std::nullopt;
  // An empty text can only mean the timeout, because every queued message (the connect comment,
  // encoded events) is non-empty.
  if (subscription.queue.empty()) return std::string();
  std::string message = std::move(subscription.queue.front());
  subscription.queue.pop_front();
  return message;
}

// Subscribers are not removed here; their streams see nullopt from next and unsubscribe
// themselves.
void EventHub::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

size_t EventHub::pageCount() const {
  std::lock_guard lock(mutex_);
  return subscribers_.size();
}

std::optional<EventHub::Clock::time_point> EventHub::lastPageLeft() const {
  std::lock_guard lock(mutex_);
  return lastPageLeft_;
}

}  // namespace kelmiro::shell
