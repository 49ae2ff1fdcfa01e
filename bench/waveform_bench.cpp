// Waveform tiles of a 60-minute 48 kHz stereo 16-bit file at five zoom levels, from the whole
// file in one tile to 64 samples per pixel: median and 99th percentile latency of a 1000-pixel
// tile through the real loopback route, and in-process for the column loop on the min/max
// summary against the loop that visits every sample (the same points, checked), with their
// ratio. Then the summary's memory beside the samples and the time to build it for each kind
// of sample storage.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/opening.h"
#include "app/plot/waveform_points.h"
#include "app/samples/samples.h"
#include "app_config.h"
#include "shell/server.h"

namespace {

using namespace kelmiro;
namespace samples = kelmiro::app::samples;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRate = 48000;
constexpr int64_t kFrames = 60 * 60 * kRate;
constexpr int64_t kTileWidth = 1000;
constexpr int64_t kHeight = 300;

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

double millisOf(const std::function<void()>& body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<double> timeRuns(int runs, const std::function<void(int)>& body) {
  std::vector<double> millis;
  for (int i = 0; i < runs; ++i) millis.push_back(millisOf([&] { body(i); }));
  return millis;
}

// A sweep with some noise on the 16-bit scale, made once and repeated: making every sample of
// the hour-long buffers anew would take longer than everything measured.
void fill(samples::SamplesInterface& buffer, int64_t frames) {
  static const std::vector<double> block = [] {
    std::vector<double> values(1 << 16);
    uint32_t noise = 1;
    for (size_t j = 0; j < values.size(); ++j) {
      noise = noise * 1664525u + 1013904223u;
      values[j] = std::clamp(20000 * std::sin(static_cast<double>(j) * 0.01 * (1 + j % 7)) +
                                 static_cast<double>(noise >> 20) - 2048,
                             -32768.0, 32767.0);
    }
    return values;
  }();
  for (int64_t i = 0; i < frames; i += static_cast<int64_t>(block.size())) {
    const auto count = std::min(frames - i, static_cast<int64_t>(block.size()));
    buffer.AppendFrom16Bit(std::span(block).first(static_cast<size_t>(count)));
  }
}

const samples::MinMaxSummary& summaryOf(const samples::SamplesInterface& buffer) {
  return samples::visitSamples(
      const_cast<samples::SamplesInterface&>(buffer),
      [](auto& typed) -> const samples::MinMaxSummary& { return typed.summary(); });
}

}  // namespace

int main() {
  shell::Server server({.token = "bench"});
  app::App application(kAppConfigJson, {});
  server.serveApp(application);
  const int port = *server.bind(0);
  std::thread serving([&] { (void)server.run(); });

  std::fprintf(stderr, "making %lld frames of stereo audio...\n", static_cast<long long>(kFrames));
  const std::string key = *app::AddEmptyAudio(application, 16, kRate, 2);
  auto record = *application.getAnalysis(key);
  {
    std::unique_lock lock(record->mutex);
    fill(*record->leftCh->allSamps, kFrames);
    fill(*record->rightCh->allSamps, kFrames);
  }
  const samples::SamplesInterface& left = *record->leftCh->allSamps;
  const samples::SamplesInterface& right = *record->rightCh->allSamps;
  const double buildMillis = millisOf([&] {
    (void)summaryOf(left);
    (void)summaryOf(right);
  });

  httplib::Client client("127.0.0.1", port);
  client.set_default_headers({{"Authorization", "Bearer bench"}});
  client.set_keep_alive(true);
  // As a browser does: without it each POST waits for a delayed ACK (about 40 ms).
  client.set_tcp_nodelay(true);
  client.set_read_timeout(60);

  std::printf("1000-pixel tiles, ms       %9s %9s %9s %9s %9s %9s %8s %8s\n", "route p50",
              "route p99", "sum p50", "sum p99", "visit p50", "visit p99", "p50 x", "p99 x");
  const int64_t samplesPerPx[] = {kFrames / kTileWidth, 16384, 2048, 256, 64};
  for (const int64_t perPx : samplesPerPx) {
    const int64_t totalWidth = kFrames / perPx;
    const int64_t tiles = std::max<int64_t>(1, totalWidth / kTileWidth);
    const double x = static_cast<double>(kFrames) / static_cast<double>(totalWidth);
    const auto tileStart = [&](int i) {
      return (static_cast<int64_t>(i) * 7919 % tiles) * kTileWidth;
    };
    const auto tileEnd = [&](int i) { return std::min(totalWidth, tileStart(i) + kTileWidth + 1); };

    const auto route = timeRuns(400, [&](int i) {
      const nlohmann::json params = {{"path", key},         {"startPx", tileStart(i)},
                                     {"endPx", tileEnd(i)}, {"totalWidth", totalWidth},
                                     {"height", kHeight},   {"isLeft", i % 2 == 0}};
      const auto reply = client.Post("/waveform", params.dump(), "application/json");
      if (!reply || reply->status != 200) std::abort();
    });
    const auto tileBy = [&](int i, app::plot::ColumnScan scan) {
      const auto points = app::plot::calcWaveformCoords(i % 2 == 0 ? left : right, tileStart(i),
                                                        tileEnd(i), kHeight, x, scan);
      if (!points) std::abort();
      return *points;
    };
    const auto summary =
        timeRuns(400, [&](int i) { (void)tileBy(i, app::plot::ColumnScan::Summary); });
    // Visiting a whole-file tile reads every sample: fewer runs of the slow zooms.
    const int visits = static_cast<int>(std::clamp<int64_t>(400 * 256 / perPx, 10, 400));
    const auto visit =
        timeRuns(visits, [&](int i) { (void)tileBy(i, app::plot::ColumnScan::EverySample); });
    for (int i = 0; i < 10; ++i) {
      if (tileBy(i, app::plot::ColumnScan::Summary) !=
          tileBy(i, app::plot::ColumnScan::EverySample)) {
        std::fprintf(stderr, "the summary's points differ at %lld samples per pixel\n",
                     static_cast<long long>(perPx));
        return 1;
      }
    }
    const Stats r = stats(route), s = stats(summary), v = stats(visit);
    std::printf("%6lld samples per pixel     %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %8.1f %8.1f\n",
                static_cast<long long>(perPx), r.median, r.p99, s.median, s.p99, v.median, v.p99,
                v.median / s.median, v.p99 / s.p99);
  }
  server.close();
  serving.join();

  const double summaryBytes =
      static_cast<double>(summaryOf(left).memoryBytes() + summaryOf(right).memoryBytes());
  std::printf(
      "\nsummary of the 16-bit file: %.2f MB for %.1f MB of samples (%.2f %%), built in %.0f ms\n",
      summaryBytes / 1e6, 4.0 * kFrames / 1e6, 100 * summaryBytes / (4.0 * kFrames), buildMillis);

  // The other kinds: one channel built twice stands for a stereo file.
  std::printf("%-22s %12s %12s\n", "built for 60 min stereo", "ms", "% of samples");
  const struct {
    const char* name;
    bool isFloat;
    int bits;
    double bytes;
  } kinds[] = {{"8-bit", false, 8, 1},
               {"24-bit", false, 24, 4},
               {"32-bit", false, 32, 4},
               {"float", true, 32, 4}};
  for (const auto& kind : kinds) {
    auto buffer = std::move(*samples::CreateSamples(kind.isFloat, kind.bits, kFrames));
    fill(*buffer, kFrames);
    const double millis = millisOf([&] { (void)summaryOf(*buffer); });
    const auto share = static_cast<double>(summaryOf(*buffer).memoryBytes()) /
                       (kind.bytes * static_cast<double>(kFrames));
    std::printf("%-22s %12.0f %12.2f\n", kind.name, 2 * millis, 100 * share);
  }
  return 0;
}
