// Waveform tiles through the route after each kind of edit and while edits run: always the
// points of the loop that visits every sample of the file as it is now.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <shared_mutex>
#include <thread>

#include "app/plot/waveform_points.h"
#include "support/server_fixture.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;

struct Tile {
  int64_t start, end, total;
  bool left;
};

// The points of the visiting loop on the file's samples now, as the route would send them.
std::vector<int16_t> visited(app::App& app, const std::string& path, const Tile& tile,
                             int64_t height) {
  const auto record = *app.getAnalysis(path);
  std::shared_lock lock(record->mutex);
  const auto& buffer = tile.left ? *record->leftCh->allSamps : *record->rightCh->allSamps;
  const double x = static_cast<double>(buffer.GetLen()) / static_cast<double>(tile.total);
  return *app::plot::calcWaveformCoords(buffer, tile.start, tile.end, height, x,
                                        app::plot::ColumnScan::EverySample);
}

int64_t frames(ServerFixture& server, const std::string& path) {
  return server.call("GetNumOfFrames", json::array({path})).json.get<int64_t>();
}

// Tiles at the whole file, a few zooms in, and one sample per pixel: the first, the last and
// the one at `frame`, of both channels.
std::vector<Tile> tilesAround(int64_t length, int64_t frame) {
  std::vector<Tile> out;
  for (const int64_t total : {int64_t{1000}, length / 700, length / 64, length}) {
    const int64_t at = frame * total / length / 1000 * 1000;
    for (const int64_t start : {int64_t{0}, at, (total - 1) / 1000 * 1000}) {
      for (const bool left : {true, false}) {
        out.push_back({start, std::min(total, start + 1001), total, left});
      }
    }
  }
  return out;
}

TEST(WaveformSummary, TilesFollowEveryKindOfEdit) {
  ServerFixture server;
  const std::string path = server.dir().file("speech.wav");
  ASSERT_EQ(runCommand("sox -n -r 48000 -c 2 -b 16 " + path +
                       " synth 6 sine 150-900 pinknoise remix 1,2v0.3 2 vol 0.8")
                .exitCode,
            0);
  ASSERT_EQ(server.call("AddAnalysis", json::array({path})).status, 200);

  const auto expectTiles = [&](int64_t frame) {
    for (const Tile& tile : tilesAround(frames(server, path), frame)) {
      const json params = {{"path", path},      {"startPx", tile.start},
                           {"endPx", tile.end}, {"totalWidth", tile.total},
                           {"height", 1001},    {"isLeft", tile.left}};
      const auto reply = server.post("/waveform", params.dump());
      ASSERT_EQ(reply.status, 200) << reply.body;
      ASSERT_EQ(valuesOf<int16_t>(reply.body), visited(server.app(), path, tile, 1001))
          << "tile " << tile.start << " of " << tile.total << (tile.left ? " left" : " right");
    }
  };
  expectTiles(0);  // builds the summaries that the edits must then bring up to date

  const struct {
    const char* op;
    json args;
    int64_t frame;  // where the edit is
  } edits[] = {
      {"Cut", json::array({path, 1000, 70000, 0}), 1000},
      {"Paste", json::array({path, 150000, 150000, 0}), 150000},
      {"Delete", json::array({path, 200003, 200500, -1}),
       200003},  // one channel: the other is padded
      {"Undo", json::array({path}), 200003},
      {"Reverse", json::array({path, 5, 100000, 1}), 5},
      {"Silence", json::array({path, 30000, 31000, 0}), 30000},
      {"Operate", json::array({path, 0, 250000, 4, "mult", -1}), 0},
      {"Normalize", json::array({path, 10, 270000, 50, 0}), 10},
      {"FadeIn", json::array({path, 1, 123457, 0}), 1},
      {"Emphasis", json::array({path, 40000, 90000, 0.97, "pre-emphasis", 0}), 40000},
      {"GenerateSignal", json::array({path, 100, 100, 300, 90.3, 440, "saw", 0}), 100},
      {"Undo", json::array({path}), 100},
      {"ConvertSamplingRate", json::array({path, 16000, 0.8, 0.01, 60}), 0},
  };
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.op);
    const auto reply = server.call(edit.op, edit.args);
    ASSERT_EQ(reply.status, 200) << reply.body;
    expectTiles(std::min(edit.frame, frames(server, path) - 1));
  }
}

// Tiles are drawn from the route and, in-process, by both loops under the record's shared lock
// while edits change the file: the two loops always agree, and every tile is answered.
TEST(WaveformSummary, ConcurrentTilesDuringEdits) {
  ServerFixture server;
  const std::string path = server.dir().file("long.wav");
  ASSERT_EQ(
      runCommand("sox -n -r 16000 -c 2 -b 16 " + path + " synth 20 sine 300 whitenoise").exitCode,
      0);
  ASSERT_EQ(server.call("AddAnalysis", json::array({path})).status, 200);
  const auto record = *server.app().getAnalysis(path);

  std::atomic<bool> editing = true;
  std::atomic<int> mismatches = 0;
  std::atomic<int> failures = 0;
  std::atomic<int64_t> tiles = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r) {
    readers.emplace_back([&, r] {
      std::mt19937 random(static_cast<unsigned>(r));
      auto client = server.client();
      while (editing || tiles < 40) {
        const int64_t total = int64_t{1000} << (random() % 10);
        const int64_t start = static_cast<int64_t>(random() % static_cast<unsigned>(total));
        const Tile tile{start, std::min(total, start + 1001), total, random() % 2 == 0};
        if (r % 2 == 0) {
          std::shared_lock lock(record->mutex);
          const auto& buffer = tile.left ? *record->leftCh->allSamps : *record->rightCh->allSamps;
          const double x = static_cast<double>(buffer.GetLen()) / static_cast<double>(total);
          const auto fast = app::plot::calcWaveformCoords(buffer, tile.start, tile.end, 200, x);
          const auto slow = app::plot::calcWaveformCoords(buffer, tile.start, tile.end, 200, x,
                                                          app::plot::ColumnScan::EverySample);
          if (!fast || !slow || *fast != *slow) ++mismatches;
          lock.unlock();
          // Readers in a tight loop could keep the lock shared for ever and starve the edits.
          std::this_thread::sleep_for(std::chrono::microseconds(300));
        } else {
          const json params = {{"path", path},      {"startPx", tile.start},
                               {"endPx", tile.end}, {"totalWidth", total},
                               {"height", 200},     {"isLeft", tile.left}};
          const auto reply = client->Post("/waveform", params.dump(), "application/json");
          if (!reply || reply->status != 200) ++failures;
        }
        ++tiles;
      }
    });
  }
  for (int round = 0; round < 30; ++round) {
    const int64_t at = round * 7001 % 200000;
    for (const auto& [op, args] : std::initializer_list<std::pair<const char*, json>>{
             {"Cut", json::array({path, at, at + 5000, round % 3 - 1})},
             {"Operate", json::array({path, at, at + 90000, 0.5, "mult", 0})},
             {"Paste", json::array({path, at + 3, at + 3, 0})},
             {"Undo", json::array({path})},
             {"Undo", json::array({path})},
             {"Undo", json::array({path})}}) {
      const auto reply = server.call(op, args);
      EXPECT_EQ(reply.status, 200) << op << ": " << reply.body;
    }
  }
  editing = false;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace kelmiro::testing
