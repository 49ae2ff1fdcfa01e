// Bound operations that reach outside: the log file, the version document, the clipboard.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <thread>

#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;

TEST(AppServices, WriteLogAppendsBesideTheLoggersLines) {
  ServerFixture server;
  const std::string line = R"({"time":"2024-01-01T00:00:00.000Z","error":"TypeError: x"})";
  EXPECT_EQ(server.call("WriteLOG", json::array({line + "\n"})).status, 200);
  EXPECT_NE(server.logText().find("\n" + line + "\n"), std::string::npos);
}

TEST(AppServices, TheVersionDocumentIsFetchedAndDecoded) {
  httplib::Server document;
  std::string body;
  document.Get("/version.json", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/json");
  });
  const int port = document.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { document.listen_after_bind(); });

  ServerFixture server;
  setenv("KELMIRO_VERSION_URL",
         ("http://127.0.0.1:" + std::to_string(port) + "/version.json").c_str(), 1);
  body = R"({"version": "9.3.1", "download_url": "https://example.org/dl", "extra": 1})";
  EXPECT_EQ(server.call("GetVersionJson").json,
            json({{"version", "9.3.1"}, {"download_url", "https://example.org/dl"}}));
  // A body that is not JSON is no error: the record stays empty.
  body = "<html>maintenance</html>";
  const auto broken = server.call("GetVersionJson");
  EXPECT_EQ(broken.status, 200);
  EXPECT_EQ(broken.json, json({{"version", ""}, {"download_url", ""}}));

  document.stop();
  serving.join();
  // No server there: an error the page logs and skips.
  const auto offline = server.call("GetVersionJson");
  EXPECT_EQ(offline.status, 400);
  EXPECT_NE(offline.json["error"].get<std::string>().find("/version.json"), std::string::npos);
  unsetenv("KELMIRO_VERSION_URL");
}

TEST(AppServices, TheClipboardIsReadAndDecodedFromShiftJis) {
  ServerFixture server;
  const std::string bin = server.dir().file("bin");
  std::filesystem::create_directories(bin);
  const std::string xclip = bin + "/xclip";
  const std::string savedPath = std::getenv("PATH");
  setenv("PATH", bin.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");

  EXPECT_EQ(server.call("GetClipbordWithoutAuth").status, 400);  // no clipboard tool at all

  // "音声" in Shift JIS, as a clipboard filled by a Windows program holds it.
  writeFileBytes(xclip, "#!/bin/sh\nprintf '\\211\\271\\220\\272'\n");
  chmod(xclip.c_str(), 0755);
  EXPECT_EQ(server.call("GetClipbordWithoutAuth").json, "音声");
  writeFileBytes(xclip, "#!/bin/sh\nprintf 'plain ascii'\n");
  EXPECT_EQ(server.call("GetClipbordWithoutAuth").json, "plain ascii");
  writeFileBytes(xclip, "#!/bin/sh\nexit 1\n");
  EXPECT_EQ(server.call("GetClipbordWithoutAuth").status, 400);
  setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
}  // namespace kelmiro::testing
