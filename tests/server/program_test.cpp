// The real program: start-up line, single instance, start-up files, token kept out of the log.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/test_support.h"

extern char** environ;

namespace kelmiro::testing {
namespace {

using nlohmann::json;

// build/src/kelmiro, started with its own environment; killed if still running at the end.
class Program {
 public:
  Program(const std::vector<std::string>& arguments, const std::string& configHome,
          const std::string& token) {
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + configHome, "KELMIRO_TOKEN=" + token,
                                    "HOME=" + configHome, "PATH=/usr/bin:/bin"};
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
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
  }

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

  // Waits for the program to end; its exit code, or nothing after the timeout.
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

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::optional<int> exitCode_;
};

int portOf(const std::string& listening) {
  const std::string prefix = "listening on http://127.0.0.1:";
  EXPECT_TRUE(listening.starts_with(prefix)) << listening;
  return std::atoi(listening.c_str() + prefix.size());
}

json call(int port, const std::string& token, const std::string& op, const json& args) {
  httplib::Client client("127.0.0.1", port);
  const auto reply = client.Post("/call/" + op, {{"Authorization", "Bearer " + token}}, args.dump(),
                                 "application/json");
  if (!reply) return json();
  return json::parse(reply->body, nullptr, false);
}

TEST(Program, StartsServesItsStartupFilesAndKeepsTheTokenOutOfTheLog) {
  TempDir dir;
  const std::string token = "program-test-secret-5f1e0d";
  Program program({"--no-browser", "--port", "0", "first.wav", "notes.txt", "second.wav"},
                  dir.path().string(), token);
  const auto listening = program.line();
  ASSERT_TRUE(listening);
  const int port = portOf(*listening);

  // Made absolute against the working folder, which the page's paths never refer to.
  const auto here = std::filesystem::current_path();
  EXPECT_EQ(call(port, token, "PopStartupWavs", json::array()),
            json::array({(here / "first.wav").string(), (here / "second.wav").string()}));
  EXPECT_EQ(call(port, token, "PopStartupWavs", json::array()), json::array());
  EXPECT_EQ(call(port, token, "GetAppInfo", json::array())["productVersion"], "9.2.0");

  // What a script does: open a file and read its length, two POSTs.
  const std::string wav = dir.file("tone.wav");
  ASSERT_EQ(runCommand("sox -n -r 16000 -c 1 -b 16 " + wav + " synth 0.5 sine 440").exitCode, 0);
  EXPECT_EQ(call(port, token, "AddAnalysis", json::array({wav}))["SampleRate"], 16000);
  EXPECT_EQ(call(port, token, "GetNumOfFrames", json::array({wav})), 8000);

  // What could carry the token into the log: the page's link, a wrong token, a rejected call.
  httplib::Client client("127.0.0.1", port);
  client.Get("/?token=" + token);
  client.Get("/?token=" + token + "x");
  client.Post("/call/GetAppInfo", {{"Authorization", "Bearer " + token + "x"}}, "[]",
              "application/json");
  EXPECT_EQ(call(port, token, "GetAppInfo", json::array({token}))["error"],
            "error: invalid value: arguments 1; expected 0;");
  // The error formatter prints rejections on standard output.
  EXPECT_EQ(program.line(), "error: invalid value: arguments 1; expected 0;");

  // No page ever answers the quit event: the program ends by itself.
  client.Post("/shell/close", {{"Authorization", "Bearer " + token}}, "", "application/json");
  EXPECT_EQ(program.wait(std::chrono::seconds(10)), 0);

  const std::string log =
      readFileBytes(dir.file("Norvane/kelmiro-9/20231120/logs/norvane.kelmiro-9.log"));
  EXPECT_NE(log.find("\"msg\":\"startup ...\""), std::string::npos);
  EXPECT_NE(log.find("\"msg\":\"forced quit\""), std::string::npos);
  EXPECT_EQ(log.find(token), std::string::npos);
}

TEST(Program, ASecondLaunchOpensNothingAndLeavesTheFirstAlone) {
  TempDir dir;
  const std::string token = "single-instance-token";
  Program first({"--no-browser", "--port", "0"}, dir.path().string(), token);
  const auto listening = first.line();
  ASSERT_TRUE(listening);
  const int port = portOf(*listening);

  Program second({"--no-browser", "--port", "0", "other.wav"}, dir.path().string(), token);
  EXPECT_EQ(second.wait(std::chrono::seconds(10)), 0);
  EXPECT_EQ(second.line(), std::nullopt);
  EXPECT_EQ(call(port, token, "PopStartupWavs", json::array()), json::array());
}

TEST(Program, ABadCommandLineIsRefused) {
  TempDir dir;
  Program program({"--port", "not-a-number"}, dir.path().string(), "t");
  EXPECT_EQ(program.wait(std::chrono::seconds(10)), 2);
}

}  // namespace
}  // namespace kelmiro::testing
