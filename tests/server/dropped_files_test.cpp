// Files dropped onto the window reach the back end as bytes: the drop route stores them under
// the save directory's "dropped" folder, and the page opens the copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/repo/save_dir.h"
#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::string_literals;

std::string droppedFolder() {
  return app::repo::GetSaveDir({"dropped"});
}

std::vector<std::string> droppedNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(droppedFolder())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string soxWav(const TempDir& dir) {
  const std::string path = dir.file("made.wav");
  EXPECT_EQ(runCommand("sox -n -r 8000 -c 1 -b 16 " + path + " synth 0.1 sine 440").exitCode, 0);
  return readFileBytes(path);
}

TEST(DroppedFiles, AreStoredUnderTheDroppedFolderWithoutReplacingAnother) {
  ServerFixture server;
  const std::string wav = soxWav(server.dir());
  // "発話.wav", as the page sends a name: URL-encoded.
  const std::string route = "/shell/drop?name=%E7%99%BA%E8%A9%B1.wav";
  std::vector<std::string> paths;
  for (int i = 0; i < 3; ++i) {
    const auto reply = server.post(route, wav, "application/octet-stream");
    ASSERT_EQ(reply.status, 200) << reply.body;
    paths.push_back(reply.json["path"]);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{
                       (fs::path(droppedFolder()) / "発話.wav").string(),
                       (fs::path(droppedFolder()) / "発話 (1).wav").string(),
                       (fs::path(droppedFolder()) / "発話 (2).wav").string(),
                   }));
  for (const auto& path : paths) EXPECT_EQ(readFileBytes(path), wav);
  // The copy opens like any file.
  EXPECT_EQ(server.call("AddAnalysis", json::array({paths[0]})).status, 200);

  // Mark files are kept as they are, whatever their bytes.
  for (const std::string name : {"a.xk3", "labels.TXT", "labels"}) {
    const auto reply = server.post("/shell/drop?name=" + name, "0\t1\tx\n", "text/plain");
    ASSERT_EQ(reply.status, 200) << name;
    EXPECT_EQ(fs::path(reply.json["path"].get<std::string>()).filename(), name);
  }
}

TEST(DroppedFiles, WhatIsNotWavOrAMarkFileIsRefusedAndNotKept) {
  ServerFixture server;
  const std::string wav = soxWav(server.dir());
  struct Case {
    std::string query;
    std::string body;
    int status;
    std::string error;
  };
  for (const auto& [query, body, status, error] : std::vector<Case>{
           {"name=song.wav", "ID3\x04" + std::string(4000, '\x55'), 415,
            "error: not a wav file: song.wav"},
           {"name=tiny.wav", "RIFF", 415, "error: not a wav file: tiny.wav"},
           {"name=song.mp3", wav, 415, "error: not a wav file: song.mp3"},
           {"name=..%2Fevil.wav", wav, 400, "error: invalid value: file name ../evil.wav;"},
           {"name=..", wav, 400, "error: invalid value: file name ..;"},
           {"name=a%0Ab.wav", wav, 400, "error: invalid value: file name a\nb.wav;"},
           {"", wav, 400, "error: invalid value: file name ;"},
       }) {
    SCOPED_TRACE(query);
    const auto reply = server.post("/shell/drop?" + query, body, "application/octet-stream");
    EXPECT_EQ(reply.status, status);
    EXPECT_EQ(reply.json["error"], error);
  }
  EXPECT_EQ(droppedNames(), std::vector<std::string>{});
}

TEST(DroppedFiles, ALargeFileStreamsPastTheCapOfCalls) {
  ServerFixture server;
  const std::string head = "Host: 127.0.0.1:" + std::to_string(server.port()) +
                           "\r\nAuthorization: Bearer " + server.token() +
                           "\r\nConnection: close\r\n";
  // 40 MiB: beyond what a call may carry. Sent as a browser sends it, headers and body at once.
  std::string big = "RIFF\0\0\0\0WAVE"s;
  big.resize(40u << 20, '\x11');
  const auto stored = rawHttp(server.port(), "POST /shell/drop?name=long.wav HTTP/1.1\r\n" + head +
                                                 "Content-Length: " + std::to_string(big.size()) +
                                                 "\r\n\r\n" + big);
  ASSERT_EQ(stored.status, 200) << stored.head << stored.body;
  EXPECT_EQ(fs::file_size(json::parse(stored.body)["path"].get<std::string>()), big.size());

  // A call that announces as much is refused before its body is read.
  EXPECT_EQ(rawHttp(server.port(), "POST /call/WriteLOG HTTP/1.1\r\n" + head +
                                       "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n")
                .status,
            413);
  // A body of unknown length is refused on both: the drop route needs the length for its
  // free-space check, and a call could be of any size.
  const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n4\r\nRIFF\r\n0\r\n\r\n";
  EXPECT_EQ(rawHttp(server.port(), "POST /shell/drop?name=c.wav HTTP/1.1\r\n" + chunked).status,
            411);
  EXPECT_EQ(rawHttp(server.port(), "POST /call/GetAppInfo HTTP/1.1\r\n" + chunked).status, 413);
  EXPECT_EQ(droppedNames(), std::vector<std::string>{"long.wav"});
}

}  // namespace
}  // namespace kelmiro::testing
