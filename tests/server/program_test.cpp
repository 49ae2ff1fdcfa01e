// The real program: start-up lines, single instance, start-up files, the window's launch code,
// the token kept out of the log and the process list.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/program.h"
#include "support/test_support.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;

TEST(Program, StartsServesItsStartupFilesAndKeepsTheTokenOutOfTheLog) {
  TempDir dir;
  const std::string token = "program-test-secret-5f1e0d";
  Program program({"--no-browser", "--port", "0", "first.wav", "notes.txt", "second.wav"},
                  dir.path().string(), token);
  const auto listening = program.line();
  ASSERT_TRUE(listening);
  const int port = portOf(*listening);
  // With no window to open, the URL that opens the page is printed instead, with its one-time
  // code.
  const auto open = program.line();
  ASSERT_TRUE(open);
  const std::string launchPrefix = "open http://127.0.0.1:" + std::to_string(port) + "/?code=";
  ASSERT_TRUE(open->starts_with(launchPrefix)) << *open;
  EXPECT_EQ(open->find(token), std::string::npos);

  // Made absolute against the working folder, which the page's paths never refer to.
  const auto here = std::filesystem::current_path();
  EXPECT_EQ(callProgram(port, token, "PopStartupWavs", json::array()),
            json::array({(here / "first.wav").string(), (here / "second.wav").string()}));
  EXPECT_EQ(callProgram(port, token, "PopStartupWavs", json::array()), json::array());
  EXPECT_EQ(callProgram(port, token, "GetAppInfo", json::array())["productVersion"], "9.2.0");

  // What a script does: open a file and read its length, two POSTs.
  const std::string wav = dir.file("tone.wav");
  ASSERT_EQ(runCommand("sox -n -r 16000 -c 1 -b 16 " + wav + " synth 0.5 sine 440").exitCode, 0);
  EXPECT_EQ(callProgram(port, token, "AddAnalysis", json::array({wav}))["SampleRate"], 16000);
  EXPECT_EQ(callProgram(port, token, "GetNumOfFrames", json::array({wav})), 8000);

  // What could carry the token into the log: the page's link, a token in a URL, a wrong token,
  // a rejected call.
  httplib::Client client("127.0.0.1", port);
  EXPECT_EQ(client.Get(open->substr(open->find("/?code=")))->status, 302);
  client.Get("/?token=" + token);
  client.Get("/?code=" + token);
  client.Post("/call/GetAppInfo", {{"Authorization", "Bearer " + token + "x"}}, "[]",
              "application/json");
  EXPECT_EQ(callProgram(port, token, "GetAppInfo", json::array({token}))["error"],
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
  EXPECT_EQ(callProgram(port, token, "PopStartupWavs", json::array()), json::array());
}

TEST(Program, ABadCommandLineIsRefused) {
  TempDir dir;
  Program program({"--port", "not-a-number"}, dir.path().string(), "t");
  EXPECT_EQ(program.wait(std::chrono::seconds(10)), 2);
}

TEST(Program, TheWindowIsOpenedWithAOneTimeCodeInsteadOfTheToken) {
  TempDir dir;
  // A browser that only notes its command line, which every local user could read.
  const std::string bin = dir.file("bin");
  std::filesystem::create_directory(bin);
  writeFileBytes(bin + "/chromium", "#!/bin/sh\necho \"$@\" > " + dir.file("argv.txt") +
                                        ".part\nmv " + dir.file("argv.txt") + ".part " +
                                        dir.file("argv.txt") + "\n");
  std::filesystem::permissions(bin + "/chromium", std::filesystem::perms::owner_all);
  const std::string token = "window-token-7c2a9e41";
  Program program({"--port", "0"}, dir.path().string(), token, bin + ":/usr/bin:/bin");
  const auto listening = program.line();
  ASSERT_TRUE(listening);
  const int port = portOf(*listening);

  std::string argv;
  for (int i = 0; i < 500 && argv.empty(); ++i) {
    if (std::filesystem::exists(dir.file("argv.txt"))) argv = readFileBytes(dir.file("argv.txt"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(argv.find(token), std::string::npos) << argv;
  const std::string prefix = "--app=http://127.0.0.1:" + std::to_string(port) + "/?code=";
  const size_t at = argv.find(prefix);
  ASSERT_NE(at, std::string::npos) << argv;
  const std::string code = argv.substr(at + prefix.size(), 32);

  // The code's first use sets the token's cookie; the second finds it spent.
  httplib::Client client("127.0.0.1", port);
  const auto first = client.Get("/?code=" + code);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 302);
  const std::string cookie = first->get_header_value("Set-Cookie");
  EXPECT_TRUE(cookie.starts_with("kelmiro_token=" + token + ";")) << cookie;
  EXPECT_EQ(client.Get("/?code=" + code)->status, 401);
  EXPECT_EQ(callProgram(port, token, "GetAppInfo", json::array())["productVersion"], "9.2.0");
}

}  // namespace
}  // namespace kelmiro::testing
