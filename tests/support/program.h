#pragma once

// The real program as a child process, for the server tests (which define KELMIRO_BINARY).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelmiro::testing {

// build/src/kelmiro, started with its own environment (its configuration and home folder
// `configHome`, the token, and PATH as given); killed if still running at the end.
class Program {
 public:
  Program(const std::vector<std::string>& arguments, const std::string& configHome,
          const std::string& token, const std::string& path = "/usr/bin:/bin") {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configHome, "KELMIRO_TOKEN=" + token,
                                    "HOME=" + configHome, "PATH=" + path};
    std::vector<std::string> argv = {KELMIRO_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    EXPECT_EQ(posix_spawn(&pid_, KELMIRO_BINARY, &actions, nullptr, argp.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Program() {
    if (pid_ > 0 && !exitCode_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The next line of standard output; nothing when the program closed it or 10 s passed.
  std::optional<std::string> line() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (const size_t newline = buffer_.find('\n'); newline != std::string::npos) {
        std::string text = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return text;
      }
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    return std::nullopt;
  }

  // Waits for the program to end; its exit code (-1 for a signal), or nothing after the timeout.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!exitCode_ && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return exitCode_;
  }

  // Kills the program with SIGKILL and waits until it is gone.
  void kill() {
    if (exitCode_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exitCode_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::optional<int> exitCode_;
};

// The port of the program's first line, "listening on http://127.0.0.1:PORT".
inline int portOf(const std::string& listening) {
  const std::string prefix = "listening on http://127.0.0.1:";
  EXPECT_TRUE(listening.starts_with(prefix)) << listening;
  return std::atoi(listening.c_str() + prefix.size());
}

// A bound operation called as a script calls it, with the bearer token; null when no answer came.
inline nlohmann::json callProgram(int port, const std::string& token, const std::string& op,
                                  const nlohmann::json& args) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(120);
  const auto reply = client.Post("/call/" + op, {{"Authorization", "Bearer " + token}}, args.dump(),
                                 "application/json");
  if (!reply) return nlohmann::json();
  return nlohmann::json::parse(reply->body, nullptr, false);
}

}  // namespace kelmiro::testing
