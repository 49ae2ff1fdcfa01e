/*
 * Plays a page connected to the server's /events stream, holding a bearer token. A reader thread
 * runs the streamed GET and hands each chunk to onBytes. onBytes splits messages, records parsed
 * events under mutex_ and wakes changed_, which waitFor and the constructor wait on. A dialog
 * event may be answered by a script through /shell/answer.
 */
#include "support/page_client.h"

namespace kelmiro::testing {

PageClient::PageClient(int port, std::string token, DialogScript answerDialog)
    : port_(port),
      token_(std::move(token)),
      answerDialog_(std::move(answerDialog)),
      stream_("127.0.0.1", port) {
  stream_.set_read_timeout(60);
  reader_ = std::thread([this] {
    stream_.Get("/events", {{"Authorization", "Bearer " + token_}},
                [this](const char* data, size_t length) {
                  onBytes(data, length);
                  return true;
                });
    // Reached once the stream ends, is stopped or fails; clearing connected_ and waking waiters
    // ends the constructor's wait early.
    std::lock_guard lock(mutex_);
    connected_ = false;
    changed_.notify_all();
  });
  // The server has registered this page once its first line arrives.
  std::unique_lock lock(mutex_);
  // After 10 s with no message this returns anyway; the constructor never fails.
  changed_.wait_for(lock, std::chrono::seconds(10), [&] { return connected_; });
}

PageClient::~PageClient() {
  leave();
}

void PageClient::leave() {
  // Stopping ends the streamed GET, so the reader thread returns and can be joined.
  stream_.stop();
  if (reader_.joinable()) reader_.join();
}

void PageClient::onBytes(const char* data, size_t length) {
  pending_.append(data, length);
  size_t end;
  // A message is complete only at a blank line; an unfinished tail stays in pending_ for the next
  // chunk.
  while ((end = pending_.find("\n\n")) != std::string::npos) {
    const std::string message = pending_.substr(0, end);
    pending_.erase(0, end + 2);
    {
      std::lock_guard lock(mutex_);
      connected_ = true;
      changed_.notify_all();
    }
    if (!message.starts_with("data: ")) continue;  // a comment line
    const auto event = nlohmann::json::parse(message.substr(6));
    Event received{event.at("name"), event.at("data")};
    {
      std::lock_guard lock(mutex_);
      events_.push_back(received);
      changed_.notify_all();
    }
    // Answered on a fresh connection, since stream_ is busy streaming.
    if (received.name == "shell:dialog" && answerDialog_) {
      if (const auto answer = answerDialog_(received.data)) {
        httplib::Client client("127.0.0.1", port_);
        client.Post("/shell/answer", {{"Authorization", "Bearer " + token_}},
                    nlohmann::json{{"id", received.data.at("id")}, {"answer", *answer}}.dump(),
                    "application/json");
      }
    }
  }
}

std::optional<PageClient::Event> PageClient::waitFor(const std::string& name,
                                                     std::chrono::milliseconds timeout,
                                                     size_t skip) {
  std::unique_lock lock(mutex_);
  std::optional<Event> found;
  changed_.wait_for(lock, timeout, [&] {
    size_t seen = 0;
    for (const auto& event : events_) {
      // With skip 1 the second event of that name is returned; events are never removed.
      if (event.name == name && seen++ == skip) {
        found = event;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<PageClient::Event> PageClient::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

}  // namespace kelmiro::testing
