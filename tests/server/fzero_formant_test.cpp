// F0 and formants through the server: the worked examples, the cache's reuse and hand edits,
// and the argument and pan errors.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include "app/model/setting_records.h"
#include "support/analysis_settings.h"
#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;
using Rows = std::vector<std::array<int32_t, 3>>;

std::vector<double> tone(uint32_t rate, double hz, double seconds, int64_t silentBefore = 0) {
  std::vector<double> v(static_cast<size_t>(silentBefore + seconds * rate), 0.0);
  for (size_t i = static_cast<size_t>(silentBefore); i < v.size(); ++i) {
    v[i] = std::round(16000 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return v;
}

// An impulse train at f0 through second-order resonators (frequency, bandwidth): a vowel with
// known formants.
std::vector<double> vowel(uint32_t rate, double f0, double seconds,
                          const std::vector<std::pair<double, double>>& formants) {
  std::vector<double> v(static_cast<size_t>(seconds * rate), 0.0);
  for (double t = 0; t < static_cast<double>(v.size()); t += rate / f0) {
    v[static_cast<size_t>(t)] = 1;
  }
  for (const auto& [f, b] : formants) resonate(v, rate, f, b);
  double peak = 0;
  for (const double x : v) peak = std::max(peak, std::abs(x));
  for (double& x : v) x = std::round(x / peak * 16000);
  return v;
}

class Analyses : public ::testing::Test {
 protected:
  ServerFixture server;

  Rows drain(const std::string& stream) {
    Rows rows;
    for (;;) {
      const auto reply = server.get("/stream/" + stream);
      if (reply.status != 200 || reply.body.empty()) return rows;
      const auto values = valuesOf<int32_t>(reply.body);
      for (size_t i = 0; i + 3 <= values.size(); i += 3) {
        rows.push_back({values[i], values[i + 1], values[i + 2]});
      }
    }
  }
  Rows fzeros(const std::string& path, int64_t startPx, int64_t endPx, int64_t totalWidth,
              const app::FZeroSetting& setting, int pan = -1) {
    const auto reply = server.call(
        "GetFZeros", json::array({path, startPx, endPx, totalWidth, 500, setting, pan}));
    EXPECT_EQ(reply.status, 200) << reply.body;
    const Rows rows = drain("fzero");
    EXPECT_EQ(reply.json, json::array({rows.size(), rows.empty() ? 0 : 3}));
    return rows;
  }
  // The channel's F0 cache, as the server keeps it.
  std::map<int64_t, app::dsp::FZero> fzeroCache(const std::string& path, bool left = true) {
    auto record = *server.app().getAnalysis(path);
    auto& channel = left ? *record->leftCh : *record->rightCh;
    std::lock_guard lock(channel.cacheMutex);
    return channel.fzeroCache;
  }
  std::string error(const ServerFixture::Reply& reply) {
    EXPECT_EQ(reply.status, 400) << reply.body;
    return reply.json.value("error", "");
  }
};

TEST_F(Analyses, ASteadyToneIsVoicedAtItsFrequencyAndOnlyLoudBlocksAreAnalysed) {
  // 0.3 s of silence, then 0.7 s of 200 Hz at 16 kHz: lags 80 and 160 correlate alike and the
  // bonus picks 80. The drawing is one pixel per frame.
  const auto path =
      server.open(writePcm16(server.dir().file("tone.wav"), tone(16000, 200, 0.7, 4800), 16000));
  const auto setting = fzeroSetting();
  const Rows rows = fzeros(path, 0, 100, 100, setting);
  ASSERT_GE(rows.size(), 60u);
  const int32_t row200 = 500 - 200;  // linear 0 ... 500 Hz over 500 rows
  for (const auto& [x, y, type] : rows) {
    EXPECT_GE(x, 28);                // the block starts a margin before the tone
    if (x < 32 || x > 98) continue;  // frames reaching into the silence or past the end
    EXPECT_EQ(y, row200) << x;
    EXPECT_EQ(type, 1) << x;
  }
  for (const auto& [key, frame] : fzeroCache(path)) {
    if (key >= 32 && key <= 98) {
      EXPECT_EQ(frame, (app::dsp::FZero{200, 1})) << key;
    }
  }

  // A second request computes nothing: a hand-set type survives and is drawn.
  ASSERT_EQ(server.call("UpdateFZeroUVType", json::array({path, 0.5, 0.6, 3, setting, -1})).status,
            200);
  const auto marked = fzeros(path, 0, 100, 100, setting);
  ASSERT_EQ(marked.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t x = rows[i][0];
    // Keys from the range's first position two shifts on (0.52 s) to its last one shift on.
    const bool inRange = x >= 52 && x <= 61;
    EXPECT_EQ(marked[i][2], inRange ? 3 : rows[i][2]) << x;
    EXPECT_EQ(marked[i][1], rows[i][1]);
  }
  EXPECT_EQ(fzeroCache(path).size(), rows.size());  // nothing new was created

  // Hidden voiced frames leave only the hand-set ones.
  auto unvoicedOnly = setting;
  unvoicedOnly.ShowVoice = false;
  for (const auto& row : fzeros(path, 0, 100, 100, unvoicedOnly)) EXPECT_NE(row[2], 1);
}

TEST_F(Analyses, AVisibleRangeIsKeyedByItsPlaceInTheFile) {
  const auto path =
      server.open(writePcm16(server.dir().file("tone.wav"), tone(16000, 200, 1), 16000));
  // Pixels 50 ... 100 of 100 are the file's second half: x counts from the range's left edge.
  const Rows rows = fzeros(path, 50, 100, 100, fzeroSetting());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front()[0], 0);
  for (const auto& [key, frame] : fzeroCache(path)) EXPECT_GE(key, 50);
  // Two pixels per frame: frame key k at pixel 2k.
  const Rows wide = fzeros(path, 100, 200, 200, fzeroSetting());
  ASSERT_FALSE(wide.empty());
  EXPECT_EQ(wide.front()[0], 0);
  EXPECT_EQ(wide[1][0] - wide[0][0], 2);
}

TEST_F(Analyses, ABlockStartingExactlyOnAFrameIsKeyedByThatFrame) {
  // The tone starts at 3600 samples: the block starts a 10 ms margin earlier at 3440, whose grid
  // position 3360 is frame 21 exactly (3360 / 16000 / 10 * 1000 is 20.999999999999996).
  const auto path =
      server.open(writePcm16(server.dir().file("late.wav"), tone(16000, 200, 0.5, 3600), 16000));
  auto setting = fzeroSetting();
  setting.DataLevel = 60;
  fzeros(path, 0, 100, 100, setting);
  const auto cache = fzeroCache(path);
  ASSERT_FALSE(cache.empty());
  EXPECT_EQ(cache.begin()->first, 21);
}

TEST_F(Analyses, SilenceGivesNoRowsAndNoFrames) {
  const auto path = server.open(
      writePcm16(server.dir().file("silence.wav"), std::vector<double>(16000, 0), 16000));
  EXPECT_TRUE(fzeros(path, 0, 100, 100, fzeroSetting()).empty());
  EXPECT_TRUE(fzeroCache(path).empty());
  const auto reply =
      server.call("GetFormants", json::array({path, 0, 100, 100, 500, formantSetting(), -1}));
  EXPECT_EQ(reply.json, json::array({0, 0}));
}

TEST_F(Analyses, UpdateFzeroFrqResearchesCachedFramesOnlyAndSkipsFramesBeyondTheChannel) {
  const auto path =
      server.open(writePcm16(server.dir().file("tone.wav"), tone(16000, 200, 1), 16000));
  // An imported track twice as long as the audio, every frame 100 Hz unvoiced.
  std::string text;
  for (int i = 0; i < 200; ++i) text += std::to_string(i * 10) + "\t100.000\t0\r\n";
  writeFileBytes(server.dir().file("long.txt"), text);
  ASSERT_EQ(
      server.call("ImportFZeroFile", json::array({path, server.dir().file("long.txt"), -1})).json,
      10.0);

  const auto reply =
      server.call("UpdateFzeroFrq", json::array({path, 0.0, 2.0, fzeroSetting(), -1}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const auto cache = fzeroCache(path);
  EXPECT_EQ(cache.size(), 200u);
  // Keys 2 ... 97: whole segments inside the tone are found again, unfiltered.
  for (int64_t key = 2; key <= 97; ++key)
    EXPECT_EQ(cache.at(key), (app::dsp::FZero{200, 1})) << key;
  // Keys 0 and 1 lie before the range's first position; keys from 100 on beyond the channel.
  for (const int64_t key : {0, 1, 100, 150, 199}) {
    EXPECT_EQ(cache.at(key), (app::dsp::FZero{100, 0})) << key;
  }
}

TEST_F(Analyses, FormantsOfASyntheticVowelAreFoundAtAnyRate) {
  // The same vowel at 10 kHz (analysed as it is) and 44.1 kHz (converted to 11025 Hz first).
  const std::vector<std::pair<double, double>> formants = {{700, 80}, {1200, 90}, {2600, 120}};
  for (const uint32_t rate : {10000u, 44100u}) {
    SCOPED_TRACE(rate);
    const auto path =
        server.open(writePcm16(server.dir().file("vowel" + std::to_string(rate) + ".wav"),
                               vowel(rate, 120, 0.5, formants), rate));
    const auto reply =
        server.call("GetFormants", json::array({path, 0, 1000, 1000, 500, formantSetting(), -1}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Rows rows = drain("formant");
    ASSERT_FALSE(rows.empty());
    // Each formant index's median row is the vowel's formant on a 0 ... 5000 Hz scale.
    for (int32_t k = 0; k < 3; ++k) {
      std::vector<int32_t> ys;
      for (const auto& row : rows) {
        if (row[2] == k) ys.push_back(row[1]);
      }
      ASSERT_FALSE(ys.empty()) << k;
      std::nth_element(ys.begin(), ys.begin() + ys.size() / 2, ys.end());
      const double hz = 5000 * (1 - ys[ys.size() / 2] / 500.0);
      EXPECT_NEAR(hz, formants[k].first, 0.05 * formants[k].first) << k;
    }
  }
}

TEST_F(Analyses, ArgumentsAndPansAreChecked) {
  const auto mono =
      server.open(writePcm16(server.dir().file("mono.wav"), tone(8000, 200, 0.2), 8000));
  const auto stereo =
      server.open(writePcm16(server.dir().file("stereo.wav"), tone(8000, 200, 0.2), 8000, 2));
  const json fz = fzeroSetting(), fm = formantSetting();
  struct Case {
    std::string op;
    json args;
    std::string error;  // empty: accepted
  };
  for (const auto& [op, args, expected] : std::vector<Case>{
           {"GetFZeros", {mono, 0, 10, 10, 100, fz, 0}, ""},
           {"GetFormants", {mono, 0, 10, 10, 100, fm, 0}, ""},
           {"GetFZeros", {stereo, 0, 10, 10, 100, fz, 0}, "error: pan is center"},
           {"GetFormants", {stereo, 0, 10, 10, 100, fm, 0}, "error: pan is center"},
           {"ExportFZeroFile", {stereo, server.dir().file("x.txt"), fz, 0}, "error: pan is center"},
           {"ExportFormantFile",
            {stereo, server.dir().file("x.txt"), fm, 0},
            "error: pan is center"},
           {"GetFZeros", {mono, 0, 10, 10, 100, fz, 1}, "error: channel does not exist"},
           {"GetFormants", {mono, 0, 10, 10, 100, fm, 2}, "error: channel does not exist"},
           {"UpdateFzeroFrq", {stereo, 0.0, 1.0, fz, 0}, "error: channel does not exist"},
           {"UpdateFZeroUVType", {mono, 0.0, 1.0, 2, fz, 1}, "error: channel does not exist"},
           {"ImportFormantFile", {stereo, "x.txt", 0}, "error: channel does not exist"},
           {"GetFZeros", {"none.wav", 0, 10, 10, 100, fz, -1}, "error: audio does not exist"},
           {"GetFZeros",
            {mono, 5, 4, 10, 100, fz, -1},
            "error: invalid value: startPx 5; endPx 4; totalWidth 10;"},
           {"GetFZeros",
            {mono, 0, 11, 10, 100, fz, -1},
            "error: invalid value: startPx 0; endPx 11; totalWidth 10;"},
           {"GetFormants",
            {mono, -1, 4, 10, 100, fm, -1},
            "error: invalid value: startPx -1; endPx 4; totalWidth 10;"},
           {"GetFormants",
            {mono, 4, 4, 10, 100, fm, -1},
            "error: invalid value: width 0; height 100;"},
           {"GetFormants", {mono, 0, 4, 10, 0, fm, -1}, "error: invalid value: width 4; height 0;"},
       }) {
    SCOPED_TRACE(op + " " + args.dump());
    const auto reply = server.call(op, args);
    if (expected.empty()) {
      EXPECT_EQ(reply.status, 200) << reply.body;
    } else {
      EXPECT_EQ(error(reply), expected);
    }
  }
}

TEST_F(Analyses, SettingsThatCannotBeAnalysedAreRefused) {
  const auto path =
      server.open(writePcm16(server.dir().file("tone.wav"), tone(16000, 200, 0.3), 16000));
  auto noShift = fzeroSetting();
  noShift.ShiftMSec = 0.01;  // rounds to 0 samples
  auto noRange = fzeroSetting();
  noRange.AnaMinHz = 0;
  auto badDisplay = fzeroSetting();
  badDisplay.IsLogScale = true;
  badDisplay.DispMinHz = 0;
  for (const auto& [setting, expected] : std::vector<std::pair<app::FZeroSetting, std::string>>{
           {noShift, "error: invalid value: shiftMSec 0.01;"},
           {noRange, "error: invalid value: anaMinHz 0; anaMaxHz 450;"},
           {badDisplay, "error: invalid value: min 0Hz; max 500Hz"},
       }) {
    EXPECT_EQ(error(server.call("GetFZeros", json::array({path, 0, 10, 10, 100, setting, -1}))),
              expected);
  }
  auto badWindow = formantSetting();
  badWindow.WindowName = "KAISER";
  auto noOrder = formantSetting();
  noOrder.Order = 0;
  for (const auto& [setting, expected] : std::vector<std::pair<app::FormantSetting, std::string>>{
           {badWindow, "error: unknown function name: KAISER"},
           {noOrder, "error: invalid value: order 0;"},
       }) {
    EXPECT_EQ(error(server.call("GetFormants", json::array({path, 0, 10, 10, 100, setting, -1}))),
              expected);
  }
}

TEST_F(Analyses, ConcurrentRequestsOnOneChannelLeaveTheCachesAsOneRequestWould) {
  const auto path =
      server.open(writePcm16(server.dir().file("tone.wav"), tone(16000, 200, 1), 16000));
  const auto setting = fzeroSetting();
  const auto track = server.dir().file("track.txt");
  const std::vector<std::pair<std::string, json>> calls = {
      {"GetFZeros", {path, 0, 100, 100, 500, setting, -1}},
      {"GetFormants", {path, 0, 100, 100, 500, formantSetting(), -1}},
      {"UpdateFZeroUVType", {path, 0.2, 0.4, 2, setting, -1}},
      {"UpdateFzeroFrq", {path, 0.5, 0.7, setting, -1}},
      {"ClearFZeroCache", {path}},
      {"ExportFZeroFile", {path, track, setting, -1}},
      {"ExportFormantFile", {path, server.dir().file("formants.txt"), formantSetting(), -1}},
  };
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (const auto& [op, args] : calls) {
    threads.emplace_back([&, op = op, args = args] {
      for (int i = 0; i < 3; ++i) failures += server.call(op, args).status != 200;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);

  // Whatever the order was, a cleared cache analysed once more gives every frame of the tone.
  ASSERT_EQ(server.call("ClearFZeroCache", json::array({path})).status, 200);
  const Rows rows = fzeros(path, 0, 100, 100, setting);
  EXPECT_EQ(fzeroCache(path).size(), rows.size());
  for (const auto& [x, y, type] : rows) {
    if (x >= 2 && x <= 97) {
      EXPECT_EQ(type, 1) << x;
    }
  }
}

}  // namespace
}  // namespace kelmiro::testing
