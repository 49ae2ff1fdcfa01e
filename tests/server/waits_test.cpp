// Nothing waits for ever: a quit acknowledgement with no quit pending, dialogs beyond what may
// wait, readers given a named pipe, a device, a folder or a huge file, and blobs never fetched.
// Each wait ends with its outcome; the time-outs below are generous bounds, not measurements.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/message_box.h"
#include "app/stream/stream_bundle.h"
#include "util/file.h"
#include "support/page_client.h"
#include "support/server_fixture.h"
#include "support/test_support.h"

namespace kelmiro::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Calls made at once, each on its own connection.
std::vector<std::future<ServerFixture::Reply>> callsAtOnce(ServerFixture& server,
                                                           const std::vector<json>& calls) {
  std::vector<std::future<ServerFixture::Reply>> replies;
  for (const json& call : calls) {
    replies.push_back(
        std::async(std::launch::async, [&server, call] { return server.call(call[0], call[1]); }));
  }
  return replies;
}

TEST(Waits, AQuitAcknowledgementWithNoQuitPendingReturnsAtOnce) {
  ServerFixture server;
  // More than the server has threads: none of them may keep one.
  auto replies = callsAtOnce(server, std::vector<json>(100, {"ReportQuitEvent", json::array()}));
  for (auto& reply : replies) {
    ASSERT_EQ(reply.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(reply.get().status, 200);
  }
  EXPECT_EQ(server.call("GetAppInfo").status, 200);
  // Nor do they count for a later close request: a page that never answers it is still
  // closed on by the program itself.
  PageClient page(server.port(), server.token());
  EXPECT_EQ(server.post("/shell/close", "").status, 200);
  ASSERT_TRUE(page.waitFor("quit", 5s));
  EXPECT_TRUE(server.waitUntilClosed(10s));
  EXPECT_NE(server.logText().find("forced quit"), std::string::npos);
}

TEST(Waits, DialogsBeyondTheLimitAreRefusedAndTheShellRoutesStayServed) {
  ServerFixture server;
  PageClient page(server.port(), server.token());  // shows the dialogs and answers none
  std::vector<json> calls;
  for (int i = 0; i < 40; ++i) {
    calls.push_back({"ShowErrorMessageDialog", json::array({"box " + std::to_string(i)})});
    calls.push_back(
        {"ShowOpenFileDialog", json::array({"open " + std::to_string(i), json::array()})});
  }
  auto replies = callsAtOnce(server, calls);
  const auto isReady = [](std::future<ServerFixture::Reply>& reply) {
    return reply.wait_for(0s) == std::future_status::ready;
  };
  const auto readyCount = [&] { return std::count_if(replies.begin(), replies.end(), isReady); };
  const auto bound = [] { return std::chrono::steady_clock::now() + 30s; };

  // The calls beyond the limit are refused at once, whatever waits.
  const size_t admitted = app::kMostDialogWaits;
  for (auto end = bound(); static_cast<size_t>(readyCount()) < calls.size() - admitted &&
                           std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(10ms);
  }
  std::vector<std::future<ServerFixture::Reply>*> waiting;
  for (auto& reply : replies) {
    if (!isReady(reply)) {
      waiting.push_back(&reply);
      continue;
    }
    const auto answer = reply.get();
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.json.value("error", ""), app::kTooManyDialogsError);
  }
  EXPECT_EQ(waiting.size(), admitted);

  // The shell's own routes are served meanwhile: events, the folder listing, menus, calls.
  PageClient second(server.port(), server.token());
  EXPECT_TRUE(second.waitFor("shell:dialog", 10s));
  EXPECT_EQ(server.get("/shell/fs?path=/").status, 200);
  EXPECT_EQ(server.post("/shell/menu/none", "").status, 404);
  EXPECT_EQ(server.call("GetAppInfo").status, 200);

  // Answering the dialogs one by one (the open-file dialogs wait for each other) ends them all.
  std::set<std::string> answered;
  const auto allDone = [&] {
    return std::all_of(waiting.begin(), waiting.end(),
                       [&](auto* reply) { return isReady(*reply); });
  };
  for (auto end = bound(); !allDone() && std::chrono::steady_clock::now() < end;) {
    for (const auto& event : page.events()) {
      if (event.name != "shell:dialog" || !answered.insert(event.data["id"]).second) continue;
      EXPECT_EQ(
          server.post("/shell/answer", json{{"id", event.data["id"]}, {"answer", "OK"}}.dump())
              .status,
          200);
    }
    std::this_thread::sleep_for(10ms);
  }
  for (auto* reply : waiting) {
    ASSERT_TRUE(isReady(*reply));
    EXPECT_EQ(reply->get().status, 200);
  }
  EXPECT_EQ(answered.size(), admitted);
}

// A file at `path` of one kind that is not a regular file.
void makeNotRegular(const std::string& kind, const std::string& path) {
  if (kind == "named pipe") {
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  } else if (kind == "device") {
    fs::create_symlink("/dev/urandom", path);
  } else {
    fs::create_directory(path);
  }
}

TEST(Waits, ReadersRefuseWhatIsNotARegularFileAndAnOversizedTextFile) {
  ServerFixture server;
  const std::string settings =
      server.dir().file("config") + "/Norvane/kelmiro-9/20231120/settings/";
  const std::string audio = server.dir().file("audio.wav");
  ASSERT_EQ(runCommand("sox -n -r 16000 -c 1 -b 16 " + audio + " synth 0.5 sine 300").exitCode, 0);
  ASSERT_EQ(server.call("AddAnalysis", {audio}).status, 200);
  fs::create_directories(settings);
  // Every reader, with the file it is given; WAV files are not text, and may be large.
  const auto readers = [&](const std::string& dir, bool text) {
    std::vector<std::pair<json, std::string>> cases = {
        {{"ReadMarkFile", {audio, dir + "x.txt", json::array()}}, dir + "x.txt"},
        {{"ImportFZeroFile", {audio, dir + "x.txt", -1}}, dir + "x.txt"},
        {{"ImportFormantFile", {audio, dir + "x.txt", -1}}, dir + "x.txt"},
        {{"GetGeneralSettingFromFile", json::array()}, settings + "general.json"},
        {{"GetAudioUsageDatesFromFile", json::array()}, settings + "audio-usage-date.txt"},
    };
    if (!text) cases.push_back({{"AddAnalysis", {dir + "x.wav"}}, dir + "x.wav"});
    return cases;
  };

  int tried = 0;
  for (const std::string kind : {"named pipe", "device", "folder", "huge text"}) {
    SCOPED_TRACE(kind);
    const std::string dir = server.dir().file(kind) + "/";
    fs::create_directories(dir);
    const bool huge = kind == std::string("huge text");
    const auto cases = readers(dir, huge);
    for (const auto& [call, path] : cases) {
      fs::remove(path);
      if (huge) {
        // One byte more than any text file may have; sparse, so it costs no disk.
        { std::ofstream(path).put('\n'); }
        fs::resize_file(path, (uint64_t{64} << 20) + 1);
      } else {
        makeNotRegular(kind, path);
      }
    }
    auto replies = callsAtOnce(server, [&] {
      std::vector<json> calls;
      for (const auto& [call, path] : cases) calls.push_back(call);
      return calls;
    }());
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].first.dump());
      ASSERT_EQ(replies[i].wait_for(30s), std::future_status::ready);
      const auto reply = replies[i].get();
      EXPECT_EQ(reply.status, 400);
      EXPECT_EQ(reply.json.value("error", ""),
                huge ? std::string(util::kFileTooLargeError)
                     : "error: not a regular file: " + cases[i].second);
      ++tried;
    }
    for (const auto& [call, path] : cases) fs::remove_all(path);
  }
  EXPECT_EQ(tried, 3 * 6 + 5);
  // The registry was never held: opening, creating and releasing go on, the file is as it was.
  EXPECT_EQ(server.call("GetNumOfFrames", {audio}).json, 8000);
  const auto created = server.call("AddEmptyAudio", {16, 16000, 1});
  ASSERT_EQ(created.status, 200);
  EXPECT_EQ(server.call("ReleaseAudioData", json::array({created.json})).status, 200);
}

TEST(Waits, BlobsNeverFetchedAreCappedOldestFirstAndExpire) {
  ServerFixture server;
  const std::string audio = server.dir().file("audio.wav");
  ASSERT_EQ(runCommand("sox -n -r 8000 -c 1 -b 16 " + audio + " synth 1 sine 300").exitCode, 0);
  ASSERT_EQ(server.call("AddAnalysis", {audio}).status, 200);
  auto& blobs = server.app().streamBundle->Blob;
  constexpr size_t kBlobBytes = 44 + 8000 * 2;
  const auto makeBlobs = [&](int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
      const auto reply = server.call("UpdateBlob", {audio, 0.0, 1.0, 1.0});
      EXPECT_EQ(reply.status, 200);
      ids.push_back(reply.json);
    }
    return ids;
  };

  // Room for three: of five, the two oldest are gone.
  blobs.setLimits({.maxBytes = 3 * kBlobBytes, .lifetime = 60s});
  const auto ids = makeBlobs(5);
  EXPECT_EQ(blobs.bytesHeld(), 3 * kBlobBytes);
  for (size_t i = 0; i < ids.size(); ++i) {
    const auto fetched = server.get("/blob/" + ids[i]);
    EXPECT_EQ(fetched.status, i < 2 ? 404 : 200) << i;
    if (i >= 2) {
      EXPECT_EQ(fetched.body.size(), kBlobBytes);
    }
  }
  // One blob larger than the limit is kept: its caller is about to fetch it.
  blobs.setLimits({.maxBytes = kBlobBytes / 2, .lifetime = 60s});
  const auto large = makeBlobs(1);
  EXPECT_EQ(server.get("/blob/" + large[0]).body.size(), kBlobBytes);

  // Blobs nobody fetches are freed once they expire, with no further request.
  blobs.setLimits({.maxBytes = 100 * kBlobBytes, .lifetime = 200ms});
  const auto expiring = makeBlobs(2);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (blobs.bytesHeld() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(blobs.bytesHeld(), 0u);
  for (const auto& id : expiring) EXPECT_EQ(server.get("/blob/" + id).status, 404);
}

}  // namespace
}  // namespace kelmiro::testing
