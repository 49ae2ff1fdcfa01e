// The waveform route: the three kinds of tiles, its errors and headers, and tiles under load.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;
using Points = std::vector<std::pair<int16_t, int16_t>>;

Points points(const std::string& body) {
  Points out;
  for (size_t i = 0; i + 4 <= body.size(); i += 4) {
    int16_t xy[2];
    std::memcpy(xy, body.data() + i, 4);
    out.emplace_back(xy[0], xy[1]);
  }
  return out;
}

// The row of a 16-bit value on a tile `height` pixels high.
int16_t row(int height, double v) {
  return static_cast<int16_t>(std::round((height - 1) * (32768 - v) / 65536));
}

class Waveform : public ::testing::Test {
 protected:
  ServerFixture server;

  ServerFixture::Reply tile(const std::string& path, int64_t start, int64_t end, int64_t total,
                            int64_t height, bool left = true) {
    const auto params = server.call("CreateWaveformCalculateParams",
                                    json::array({path, start, end, total, height, left}));
    return server.post("/waveform", params.body);
  }
};

TEST_F(Waveform, ManySamplesPerPixelGiveEachColumnsTopThenBottom) {
  std::vector<int16_t> samples(2000, 0);
  samples[6] = 1000;  // column 3 holds samples 6 and 7
  samples[7] = -1000;
  samples[30] = 32767;  // column 15
  samples[31] = -32768;
  const auto path = server.open(writePcm16(server.dir().file("x2.wav"), samples, 8000));

  const auto reply = tile(path, 0, 10, 1000, 101);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(reply.header("X-Coord-Size"), "2");
  EXPECT_NE(reply.header("X-Array-Type").find("int16"), std::string::npos);
  const Points expected = {{0, 50}, {1, 50}, {2, 50}, {3, 48}, {3, 52}, {4, 50},
                           {5, 50}, {6, 50}, {7, 50}, {8, 50}, {9, 50}};
  EXPECT_EQ(points(reply.body), expected);

  // x is relative to the tile; full scale reaches the top and bottom rows.
  EXPECT_EQ(points(tile(path, 13, 17, 1000, 101).body),
            (Points{{0, 50}, {1, 50}, {2, 0}, {2, 100}, {3, 50}}));
  // A tile over the whole file at 200 samples per pixel.
  const auto whole = points(tile(path, 0, 10, 10, 101).body);
  EXPECT_EQ(whole, (Points{{0, 0},
                           {0, 100},
                           {1, 50},
                           {2, 50},
                           {3, 50},
                           {4, 50},
                           {5, 50},
                           {6, 50},
                           {7, 50},
                           {8, 50},
                           {9, 50}}));
}

TEST_F(Waveform, OneSamplePerPixelGivesOnePointPerColumn) {
  std::vector<int16_t> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 60 - 30000);
  const auto path = server.open(writePcm16(server.dir().file("x1.wav"), samples, 8000));
  const auto got = points(tile(path, 0, 10, 1000, 480).body);
  ASSERT_EQ(got.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], std::make_pair(int16_t(i), row(480, samples[i])));
}

TEST_F(Waveform, FewerSamplesThanPixelsAreInterpolatedBetweenRows) {
  std::vector<int16_t> samples(500);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>((i % 7) * 4000 - 12000);
  const auto path = server.open(writePcm16(server.dir().file("half.wav"), samples, 8000));

  const auto got = points(tile(path, 0, 100, 1000, 101).body);
  ASSERT_EQ(got.size(), 52u);
  EXPECT_EQ(got[0], std::make_pair(int16_t(-1), int16_t(50)));  // before the file: the mid line
  for (size_t i = 1; i < got.size(); ++i) {
    // Point i lies at pixel 2i - 1, halfway between samples i - 1 and i.
    EXPECT_EQ(got[i].first, static_cast<int16_t>(2 * i - 1));
    const double between = 0.5 * row(101, samples[i]) + 0.5 * row(101, samples[i - 1]);
    EXPECT_EQ(got[i].second, static_cast<int16_t>(between)) << i;
  }
  // From an odd first pixel every point falls on a sample and takes its row.
  const auto exact = points(tile(path, 1, 101, 1000, 101).body);
  ASSERT_EQ(exact.size(), 52u);
  for (size_t i = 0; i < exact.size(); ++i) {
    EXPECT_EQ(exact[i], std::make_pair(static_cast<int16_t>(2 * i - 1), row(101, samples[i])));
  }
  // The tile at the end of the file runs past the last sample onto the mid line.
  EXPECT_EQ(points(tile(path, 900, 1000, 1000, 101).body).back(),
            std::make_pair(int16_t(101), int16_t(50)));
}

TEST_F(Waveform, TheRightChannelIsItsOwn) {
  std::vector<int16_t> stereo;
  for (int i = 0; i < 100; ++i) {
    stereo.push_back(0);
    stereo.push_back(i == 5 ? -32768 : 0);
  }
  const auto path = server.open(writePcm16(server.dir().file("stereo.wav"), stereo, 8000, 2));
  EXPECT_EQ(points(tile(path, 5, 6, 100, 11, true).body), (Points{{0, 5}}));
  EXPECT_EQ(points(tile(path, 5, 6, 100, 11, false).body), (Points{{0, 10}}));
}

TEST_F(Waveform, ErrorsAre500WithTheirText) {
  const auto mono =
      server.open(writePcm16(server.dir().file("mono.wav"), std::vector<int16_t>(1000, 0), 8000));
  const auto empty =
      server.call("AddEmptyAudio", json::array({16, 11025, 1})).json.get<std::string>();
  struct Case {
    std::string path;
    int64_t start, end, total, height;
    bool left;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {"/none.wav", 0, 10, 100, 10, true, "error: audio does not exist"},
           {mono, -1, 10, 100, 10, true, "error: invalid value: startPx -1; endPx 10;"},
           {mono, 10, 10, 100, 10, true, "error: invalid value: startPx 10; endPx 10;"},
           {mono, 0, 10, 0, 10, true, "error: invalid value: totalWidth 0; height 10;"},
           {mono, 0, 10, 100, 0, true, "error: invalid value: totalWidth 100; height 0;"},
           {mono, 0, 101, 100, 10, true, "error: invalid value: endPx 101; totalWidth 100;"},
           {mono, 0, 10, 100, 10, false, "error: channel does not exist"},
           {empty, 0, 10, 100, 10, true, "error: invalid value: divide by zero"},
       }) {
    SCOPED_TRACE(c.error);
    const auto reply = tile(c.path, c.start, c.end, c.total, c.height, c.left);
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.json["error"], c.error);
  }
  EXPECT_EQ(tile(mono, 90, 100, 100, 10).status, 200);  // endPx = totalWidth is the last tile
  EXPECT_EQ(server.post("/waveform", "not json").status, 500);
  EXPECT_EQ(server.post("/waveform", R"({"path": 3})").status, 500);
}

// A POST on the client's kept-alive connection, sent again once when the connection broke before
// an answer came: the server closes connections idle for a second, and a request that crossed
// the close on the wire is lost. Browsers send such a request again by themselves.
httplib::Result postAgainIfDropped(httplib::Client& client, const std::string& path,
                                   const std::string& body) {
  auto reply = client.Post(path, body, "application/json");
  if (!reply && reply.error() == httplib::Error::Read) {
    reply = client.Post(path, body, "application/json");
  }
  return reply;
}

// 16 clients draw tiles of one file at random zooms while another opens and releases files
// (the drawn one included): every answer is points or a specified error, and nothing breaks.
TEST(WaveformLoad, ConcurrentTilesWhileFilesOpenAndRelease) {
  ServerFixture server;
  const char* seconds = std::getenv("KELMIRO_LOAD_SECONDS");
  const auto duration = std::chrono::seconds(seconds ? std::atoi(seconds) : 30);
  const std::string drawn = server.dir().file("drawn.wav");
  const std::string other = server.dir().file("other.wav");
  ASSERT_EQ(
      runCommand("sox -n -r 48000 -c 2 -b 16 " + drawn + " synth 20 sine 220 sine 330").exitCode,
      0);
  ASSERT_EQ(runCommand("sox -n -r 8000 -c 1 -b 16 " + other + " synth 1 noise").exitCode, 0);
  ASSERT_EQ(server.call("AddAnalysis", json::array({drawn})).status, 200);
  constexpr int64_t kFrames = 20 * 48000;

  const auto end = std::chrono::steady_clock::now() + duration;
  std::atomic<int> unexpected = 0;
  std::atomic<int64_t> tiles = 0;
  std::mutex errorsMutex;
  std::set<std::string> errors;
  const auto note = [&](const std::string& error) {
    std::lock_guard lock(errorsMutex);
    errors.insert(error);
  };

  std::vector<std::thread> clients;
  for (int c = 0; c < 16; ++c) {
    clients.emplace_back([&, c] {
      std::mt19937 random(static_cast<unsigned>(c));
      auto client = server.client();
      const int64_t widths[] = {1000, 5000, kFrames / 10, kFrames, kFrames * 3};
      while (std::chrono::steady_clock::now() < end) {
        const int64_t total = widths[random() % 5];
        const int64_t start = std::uniform_int_distribution<int64_t>(0, total - 1)(random);
        const json params = {
            {"path", drawn},       {"startPx", start}, {"endPx", std::min(total, start + 1001)},
            {"totalWidth", total}, {"height", 200},    {"isLeft", random() % 2 == 0}};
        const auto reply = postAgainIfDropped(*client, "/waveform", params.dump());
        ++tiles;
        if (reply && reply->status == 200 && reply->body.size() % 4 == 0) continue;
        if (reply && reply->status == 500) {
          const auto error = json::parse(reply->body, nullptr, false);
          if (error.is_object() && error["error"] == "error: audio does not exist") continue;
          note(reply->body);
        } else if (!reply) {
          note("waveform: no answer: " + httplib::to_string(reply.error()));
        }
        ++unexpected;
      }
    });
  }
  std::thread opener([&] {
    auto client = server.client();
    const auto ask = [&](const std::string& op, const std::string& path) {
      const auto reply = postAgainIfDropped(*client, "/call/" + op, json::array({path}).dump());
      if (!reply || reply->status != 200) {
        note(op + ": " + (reply ? reply->body : "no answer: " + httplib::to_string(reply.error())));
        ++unexpected;
      }
    };
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
      ask("AddAnalysis", other);
      ask("ReleaseAudioData", other);
      if (round % 5 == 0) {
        ask("ReleaseAudioData", drawn);
        ask("AddAnalysis", drawn);
      }
    }
  });
  for (auto& client : clients) client.join();
  opener.join();
  EXPECT_EQ(unexpected, 0) << ::testing::PrintToString(errors);
  EXPECT_GT(tiles, 100);
}

}  // namespace
}  // namespace kelmiro::testing
