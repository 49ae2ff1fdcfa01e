#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelmiro::testing {

// A scripted page: it holds the event stream open, records every event, and answers each
// "shell:dialog" with what `answerDialog` returns (no answer when it returns nothing).
class PageClient {
 public:
  struct Event {
    std::string name;
    nlohmann::json data;
  };
  using DialogScript = std::function<std::optional<std::string>(const nlohmann::json& dialog)>;

  PageClient(int port, std::string token, DialogScript answerDialog = {});
  ~PageClient();
  PageClient(const PageClient&) = delete;
  PageClient& operator=(const PageClient&) = delete;

  // Waits for the first event named `name` after the `skip` earlier ones of that name.
  std::optional<Event> waitFor(const std::string& name, std::chrono::milliseconds timeout,
                               size_t skip = 0);
  std::vector<Event> events() const;
  // Leaves: closes the event stream.
  void leave();

 private:
  void onBytes(const char* data, size_t length);

  int port_;
  std::string token_;
  DialogScript answerDialog_;
  httplib::Client stream_;
  std::thread reader_;
  std::string pending_;  // bytes of an unfinished message (reader thread only)

  mutable std::mutex mutex_;  // guards events_ and connected_
  std::condition_variable changed_;
  std::vector<Event> events_;
  bool connected_ = false;
};

}  // namespace kelmiro::testing
