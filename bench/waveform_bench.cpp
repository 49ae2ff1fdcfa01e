// Waveform tile latency through the real loopback server, for a 60-minute 48 kHz stereo file,
// next to the time to read the same samples from memory (a min/max pass over an int16 array).
// Reported: median and 99th percentile of each, and their ratio.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/waveform.h"
#include "app_config.h"
#include "shell/server.h"

namespace {

using namespace kelmiro;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRate = 48000;
constexpr int64_t kFrames = 60 * 60 * kRate;
constexpr int64_t kTileWidth = 1000;

struct Stats {
  double median = 0;
  double p99 = 0;
};

Stats stats(std::vector<double> millis) {
  std::sort(millis.begin(), millis.end());
  const auto at = [&](double q) {
    return millis[std::min(millis.size() - 1, static_cast<size_t>(q * (millis.size() - 1) + 0.5))];
  };
  return {at(0.5), at(0.99)};
}

template <class Body>
std::vector<double> timeRuns(int runs, Body body) {
  std::vector<double> millis;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    body(i);
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return millis;
}

}  // namespace

int main() {
  shell::Server server({.token = "bench"});
  app::App application(kAppConfigJson, {}, &server);
  server.serveApp(application);
  const int port = *server.bind(0);
  std::thread serving([&] { (void)server.run(); });

  // The file: a sweep with some noise, the same samples kept as a plain int16 array.
  std::fprintf(stderr, "making %lld frames of stereo audio...\n", static_cast<long long>(kFrames));
  std::vector<int16_t> raw(static_cast<size_t>(kFrames));
  const std::string key = *app::AddEmptyAudio(application, 16, kRate, 2);
  {
    auto record = *application.getAnalysis(key);
    std::unique_lock lock(record->mutex);
    uint32_t noise = 1;
    std::vector<double> block;
    for (int64_t i = 0; i < kFrames; i += 1 << 16) {
      block.clear();
      for (int64_t j = i; j < std::min(kFrames, i + (1 << 16)); ++j) {
        noise = noise * 1664525u + 1013904223u;
        const double v = 20000 * std::sin(static_cast<double>(j) * 0.01 * (1 + j % 7)) +
                         static_cast<double>(noise >> 20) - 2048;
        raw[static_cast<size_t>(j)] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        block.push_back(raw[static_cast<size_t>(j)]);
      }
      record->leftCh->allSamps->AppendFrom16Bit(block);
      record->rightCh->allSamps->AppendFrom16Bit(block);
    }
  }

  httplib::Client client("127.0.0.1", port);
  client.set_default_headers({{"Authorization", "Bearer bench"}});
  client.set_keep_alive(true);
  client.set_read_timeout(60);

  struct Zoom {
    const char* name;
    int64_t totalWidth;
    int runs;
  };
  std::printf("%-26s %12s %12s %12s %12s %8s %8s\n", "tile of 1000 px", "tile p50 ms",
              "tile p99 ms", "read p50 ms", "read p99 ms", "p50 x", "p99 x");
  for (const auto& zoom :
       {Zoom{"full zoom-out", kTileWidth, 30}, Zoom{"one sample per pixel", kFrames, 400}}) {
    const int64_t tiles = zoom.totalWidth / kTileWidth;
    const auto tileStart = [&](int i) {
      return (static_cast<int64_t>(i) * 7919 % tiles) * kTileWidth;
    };
    const auto tileMillis = timeRuns(zoom.runs, [&](int i) {
      const nlohmann::json params = {{"path", key},
                                     {"startPx", tileStart(i)},
                                     {"endPx", tileStart(i) + kTileWidth},
                                     {"totalWidth", zoom.totalWidth},
                                     {"height", 300},
                                     {"isLeft", true}};
      const auto reply = client.Post("/waveform", params.dump(), "application/json");
      if (!reply || reply->status != 200) std::abort();
    });
    // The same samples, read from memory: one min/max pass per pixel column's worth.
    volatile int sink = 0;
    const double perPx = static_cast<double>(kFrames) / static_cast<double>(zoom.totalWidth);
    const auto readMillis = timeRuns(zoom.runs, [&](int i) {
      const auto first =
          static_cast<int64_t>(std::llround(static_cast<double>(tileStart(i)) * perPx));
      const auto last = static_cast<int64_t>(
          std::llround(static_cast<double>(tileStart(i) + kTileWidth) * perPx));
      const auto [lo, hi] = std::minmax_element(raw.begin() + first, raw.begin() + last);
      sink = sink + *lo + *hi;
    });
    const Stats tile = stats(tileMillis);
    const Stats read = stats(readMillis);
    std::printf("%-26s %12.3f %12.3f %12.3f %12.3f %8.2f %8.2f\n", zoom.name, tile.median, tile.p99,
                read.median, read.p99, tile.median / read.median, tile.p99 / read.p99);
  }

  server.close();
  serving.join();
  return 0;
}
