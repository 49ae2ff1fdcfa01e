#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "shell/embedded_page.h"
#include "shell/server.h"
#include "support/test_support.h"

namespace kelmiro::testing {

// The real server in-process on 127.0.0.1 (a free port), with the application object bound as
// the program binds it, a fixed token, and XDG_CONFIG_HOME in a temporary folder holding the
// log file. The server runs until the fixture ends or the window closes.
class ServerFixture {
 public:
  struct Options {
    // The page's files (none by default).
    const std::vector<shell::EmbeddedFile>* page = nullptr;
    // Registers routes of a test's own before serving begins.
    std::function<void(shell::Router&)> routes;
    std::chrono::milliseconds launchCodeLifetime{60000};
  };

  ServerFixture() : ServerFixture(Options{}) {}
  explicit ServerFixture(Options options);
  ~ServerFixture();
  ServerFixture(const ServerFixture&) = delete;
  ServerFixture& operator=(const ServerFixture&) = delete;

  struct Reply {
    int status = 0;  // 0 when the request failed
    std::string body;
    nlohmann::json json;  // the body as JSON; discarded when it is not JSON
    httplib::Headers headers;
    // A header's value; empty when absent.
    std::string header(const std::string& name) const {
      const auto found = headers.find(name);
      return found == headers.end() ? std::string() : found->second;
    }
  };

  // POST /call/<op> with the arguments as a JSON array.
  Reply call(const std::string& op, const nlohmann::json& args = nlohmann::json::array());
  Reply get(const std::string& path);
  // Opens the WAV file at path (AddAnalysis), expecting it to open; returns the path, the file's
  // key.
  std::string open(const std::string& path);
  Reply post(const std::string& path, const std::string& body,
             const std::string& contentType = "application/json");
  // A client with the token and keep-alive, for many requests.
  std::unique_ptr<httplib::Client> client() const;

  app::App& app() { return *app_; }
  shell::Server& server() { return *server_; }
  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const TempDir& dir() const { return dir_; }
  // The log file's text so far.
  std::string logText() const;
  // Waits until the server has stopped serving (the window closed); false on the timeout.
  bool waitUntilClosed(std::chrono::milliseconds timeout);

 private:
  TempDir dir_;
  std::string token_;
  std::unique_ptr<shell::Server> server_;
  std::unique_ptr<app::App> app_;
  int port_ = 0;
  std::thread runner_;
  std::atomic<bool> closed_ = false;
};

struct RawReply {
  int status = 0;  // 0 when no answer came
  std::string head;
  std::string body;
};

// Sends the request text as it is (no encoding, any Host header) and reads the answer.
RawReply rawHttp(int port, const std::string& request);

}  // namespace kelmiro::testing
