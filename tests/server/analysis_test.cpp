// The spectrogram, the power contour, the short-time spectrum and the block search as the page
// meets them: bound calls, then the stream or route they fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "app/plot/spectrogram_image.h"
#include "support/page_client.h"
#include "support/server_fixture.h"
#include "support/wav_fixtures.h"

namespace kelmiro::testing {
namespace {

using nlohmann::json;
using Rows = std::vector<std::vector<int32_t>>;

// `frames` samples of silence with a sine of `amplitude` and `hz` over [from, to).
std::vector<double> sineBurst(int64_t frames, double hz, double amplitude, double rate,
                              int64_t from, int64_t to) {
  std::vector<double> out(static_cast<size_t>(frames), 0.0);
  for (int64_t i = from; i < to; ++i) {
    out[static_cast<size_t>(i)] =
        std::round(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  }
  return out;
}

json spectrogramSetting(bool narrow, int64_t colorType = 0, double shiftMSec = 8) {
  return {{"isNarrow", narrow},     {"windowWidthMSec", 32},
          {"fftPoints", 1024},      {"windowName", "HANNING"},
          {"shiftMSec", shiftMSec}, {"preEmphasis", 0},
          {"maxHz", 4000},          {"minHz", 0},
          {"powerRange", 60},       {"isPeakEnhancementEnabled", false},
          {"colorType", colorType}};
}

json powerSetting(double windowMSec = 1, double shiftMSec = 1) {
  return {{"windowWidthMSec", windowMSec},
          {"windowName", "RECTANGULAR"},
          {"shiftMSec", shiftMSec},
          {"maxDecibel", 90}};
}

json stsAnalysis(bool envelope = true) {
  return {{"windowWidthMSec", 32},       {"fftPoints", 1024},
          {"windowName", "HANNING"},     {"preEmphasis", 0},
          {"quefrencyWidthMSec", 2},     {"showEnvelope", envelope},
          {"analyzeWhilePlaying", false}};
}

json stsView(double minDb = 0, double maxDb = 120) {
  return {{"dispMinDb", minDb},
          {"dispMaxDb", maxDb},
          {"dispMinHz", 0},
          {"dispMaxHz", 8000},
          {"isLogScale", false}};
}

json segmentSetting(double minDataSpan = 4) {
  return {{"spanMSec", 25},    {"minDataSpan", minDataSpan}, {"skipLimitSpan", 5},
          {"marginMSec", 250}, {"dataThresholdDb", 55},      {"skipThresholdDb", 45}};
}

class SpectralAnalyses : public ::testing::Test {
 protected:
  ServerFixture server;

  std::string open(const std::string& name, const std::vector<double>& samples,
                   uint32_t rate = 16000) {
    const auto path = writePcm16(server.dir().file(name), samples, rate);
    return server.open(path);
  }

  // Every row of a stream, fetched as the page fetches it: until an empty body.
  Rows drain(const std::string& stream, size_t rowLength) {
    Rows rows;
    for (;;) {
      const auto reply = server.get("/stream/" + stream);
      EXPECT_EQ(reply.status, 200);
      if (reply.status != 200 || reply.body.empty()) return rows;
      const auto values = valuesOf<int32_t>(reply.body);
      for (size_t i = 0; i + rowLength <= values.size(); i += rowLength) {
        rows.emplace_back(values.begin() + static_cast<long>(i),
                          values.begin() + static_cast<long>(i + rowLength));
      }
    }
  }

  std::vector<int16_t> sts(const std::string& frame, int expectStatus = 200) {
    const auto reply = server.get("/sts/" + frame);
    EXPECT_EQ(reply.status, expectStatus) << reply.body;
    return reply.status == 200 ? valuesOf<int16_t>(reply.body) : std::vector<int16_t>();
  }
};

TEST_F(SpectralAnalyses, SpectrogramRowsMapOneBinEachAndFillTheStreamOfItsKind) {
  // 1 s at 16 kHz; a 1000 Hz sine (bin 64 of 1024 points) in the second half only.
  const auto path = open("tone.wav", sineBurst(16000, 1000, 8000, 16000, 8000, 16000));
  // 125 frames of 8 ms; pixels [0, 250) of 250 show all of them.
  const auto size =
      server.call("GetSpectrogram", json::array({path, 0, 250, 250, spectrogramSetting(true), -1}));
  ASSERT_EQ(size.status, 200) << size.body;
  EXPECT_EQ(size.json, json::array({125, 256}));
  EXPECT_TRUE(drain("wspc", 256).empty());
  const Rows image = drain("nspc", 256);
  ASSERT_EQ(image.size(), 125u);

  // Digital silence: every level is the floor, white in grey scale.
  for (const int32_t colour : image[10]) EXPECT_EQ(colour, 0xFFFFFF);
  // The tone: the darkest cell of a column is row 255 - 64.
  const auto& tone = image[100];
  const auto darkest = std::min_element(tone.begin(), tone.end()) - tone.begin();
  EXPECT_EQ(darkest, 255 - 64);
  EXPECT_EQ(tone[static_cast<size_t>(darkest)], 0x000000);

  // A part of the width: its frames only; endPx = totalWidth reaches the last frame.
  const auto part = server.call("GetSpectrogram",
                                json::array({path, 200, 250, 250, spectrogramSetting(false), 0}));
  EXPECT_EQ(part.json, json::array({25, 256}));
  EXPECT_EQ(drain("wspc", 256), Rows(image.end() - 25, image.end()));
  // No pixels, no columns.
  EXPECT_EQ(
      server.call("GetSpectrogram", json::array({path, 7, 7, 250, spectrogramSetting(true), -1}))
          .json,
      json::array({0, 0}));
}

TEST_F(SpectralAnalyses, SpectrogramColourTypesOnSilenceAndTone) {
  const auto path = open("tone.wav", sineBurst(16000, 1000, 8000, 16000, 8000, 16000));
  const auto& map = app::plot::ColorMap();
  const struct {
    int64_t colorType;
    int32_t silence, peak;
  } cases[] = {{0, 0xFFFFFF, 0x000000}, {1, map[0], map[255]}, {2, map[0], map[249]}};
  for (const auto& c : cases) {
    ASSERT_EQ(server
                  .call("GetSpectrogram",
                        json::array({path, 0, 250, 250, spectrogramSetting(true, c.colorType), -1}))
                  .status,
              200);
    const Rows image = drain("nspc", 256);
    ASSERT_EQ(image.size(), 125u);
    EXPECT_EQ(image[10][0], c.silence) << c.colorType;
    EXPECT_EQ(image[100][255 - 64], c.peak) << c.colorType;
  }
}

TEST_F(SpectralAnalyses, AnalysesRefuseWhatTheyCannotCompute) {
  const auto path = open("tone.wav", sineBurst(1600, 1000, 8000, 16000, 0, 1600));
  auto badWindow = spectrogramSetting(true);
  badWindow["windowName"] = "GAUSS";
  auto badFFT = spectrogramSetting(true);
  badFFT["fftPoints"] = 1000;
  auto badPowerWindow = powerSetting();
  badPowerWindow["windowName"] = "GAUSS";
  const struct {
    std::string op;
    json args;
    std::string error;
  } cases[] = {
      {"GetSpectrogram",
       {"nothing.wav", 0, 10, 10, spectrogramSetting(true), -1},
       "error: audio does not exist"},
      {"GetSpectrogram",
       {path, 5, 4, 10, spectrogramSetting(true), -1},
       "error: invalid value: startPx 5; endPx 4; totalWidth 10;"},
      {"GetSpectrogram",
       {path, 0, 11, 10, spectrogramSetting(true), -1},
       "error: invalid value: startPx 0; endPx 11; totalWidth 10;"},
      {"GetSpectrogram",
       {path, 0, 10, 10, spectrogramSetting(true), 1},
       "error: channel does not exist"},
      {"GetSpectrogram", {path, 0, 10, 10, badWindow, -1}, "error: unknown function name: GAUSS"},
      {"GetSpectrogram", {path, 0, 10, 10, badFFT, -1}, "error: invalid value: fftPoints 1000;"},
      // A step below half a sample cannot advance.
      {"GetSpectrogram",
       {path, 0, 10, 10, spectrogramSetting(true, 0, 0.01), -1},
       "error: invalid value: shiftMSec 0.01; shift 0 samples;"},
      {"GetPowers",
       {path, 0, 10, 10, 100, powerSetting(1, 0.01), -1},
       "error: invalid value: shiftMSec 0.01; shift 0 samples;"},
      {"GetPowers",
       {path, -1, 10, 10, 100, powerSetting(), -1},
       "error: invalid value: startPx -1; endPx 10; totalWidth 10;"},
      {"GetPowers",
       {path, 4, 4, 10, 100, powerSetting(), -1},
       "error: invalid value: width 0; height 100;"},
      {"GetPowers",
       {path, 0, 10, 10, 0, powerSetting(), -1},
       "error: invalid value: width 10; height 0;"},
      {"GetPowers",
       {path, 0, 10, 10, 100, badPowerWindow, -1},
       "error: unknown function name: GAUSS"},
      {"InitSTSCalculator",
       {path, -1, 100, stsAnalysis(), stsView(), -1},
       "error: invalid value: width -1; height 100;"},
      {"InitSTSCalculator",
       {"nothing.wav", 10, 100, stsAnalysis(), stsView(), -1},
       "error: audio does not exist"},
  };
  for (const auto& c : cases) {
    const auto reply = server.call(c.op, c.args);
    EXPECT_EQ(reply.status, 400) << c.op << " " << c.args.dump();
    EXPECT_EQ(reply.json.value("error", ""), c.error) << c.op << " " << c.args.dump();
  }
}

TEST_F(SpectralAnalyses, PowerPointsOfWholeFramesAndOfDigitalSilence) {
  // 8 kHz, frames of 8 samples (1 ms) without overlap: frame k holds samples 8k ... 8k + 7.
  // A constant 3277 is -20 dBFS (70.31 dB on the display): row 19 of 90.
  std::vector<double> samples(800, 3277);
  std::fill_n(samples.begin() + 16, 8, 0.0);  // frame 2 is digital silence
  const auto path = open("steps.wav", samples, 8000);

  // 100 frames on 200 pixels: 2 pixels a frame. Frames 10 to 12, x counted from pixel 20.
  auto reply = server.call("GetPowers", json::array({path, 20, 26, 200, 90, powerSetting(), -1}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json, json::array({3, 2}));
  EXPECT_EQ(drain("power", 2), (Rows{{0, 19}, {4, 19}, {5, 19}}));

  // Five frames, the middle one silent: the line drops to the bottom edge and comes back.
  reply = server.call("GetPowers", json::array({path, 0, 10, 200, 90, powerSetting(), -1}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(drain("power", 2), (Rows{{0, 19}, {4, 19}, {6, 90}, {6, 90}, {8, 19}, {9, 19}}));

  // Fewer than two frames: no points, and the size says so.
  reply = server.call("GetPowers", json::array({path, 0, 1, 200, 90, powerSetting(), -1}));
  EXPECT_EQ(reply.json, json::array({0, 0}));
  EXPECT_TRUE(drain("power", 2).empty());

  // Four frames a pixel over silence only: every point on the bottom edge.
  const auto silent = open("silent.wav", std::vector<double>(800, 0), 8000);
  reply = server.call("GetPowers", json::array({silent, 0, 25, 25, 90, powerSetting(), -1}));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const Rows points = drain("power", 2);
  ASSERT_FALSE(points.empty());
  for (const auto& point : points) EXPECT_EQ(point[1], 90);
}

TEST_F(SpectralAnalyses, ShortTimeSpectrumRouteBeforeAndAfterSetUp) {
  // Nothing set up yet.
  const auto none = server.get("/sts/100");
  EXPECT_EQ(none.status, 500);
  EXPECT_EQ(none.json.value("error", ""),
            "error: short time spectrum calculator is not initialized");

  // A 1000 Hz sine in the second half of one second at 16 kHz.
  const auto path = open("tone.wav", sineBurst(16000, 1000, 8000, 16000, 8000, 16000));
  ASSERT_EQ(
      server.call("InitSTSCalculator", json::array({path, 512, 200, stsAnalysis(), stsView(), -1}))
          .status,
      200);

  const auto reply = server.get("/sts/12000");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(reply.header("X-Coord-Size"), "3");
  EXPECT_NE(reply.header("X-Array-Type").find("int16"), std::string::npos);
  const auto tone = sts("12000");
  // Bins 0 ... 511, each a spectrum point then an envelope point; x of bin k on 512 pixels is k.
  ASSERT_EQ(tone.size(), 512u * 6);
  int16_t peakRow = 32767;
  int64_t peakBin = -1;
  for (int64_t k = 0; k < 512; ++k) {
    const auto at = static_cast<size_t>(6 * k);
    ASSERT_EQ(tone[at], k);
    ASSERT_EQ(tone[at + 2], 0);
    ASSERT_EQ(tone[at + 3], k);
    ASSERT_EQ(tone[at + 5], 1);
    if (tone[at + 1] < peakRow) peakRow = tone[at + 1], peakBin = k;
  }
  EXPECT_EQ(peakBin, 64);

  // Digital silence has no level: below the bottom edge at the last row 16 bits hold, for the
  // spectrum and for the envelope it leaves undefined.
  const auto silence = sts("2000");
  ASSERT_EQ(silence.size(), 512u * 6);
  for (size_t i = 1; i < silence.size(); i += 3) ASSERT_EQ(silence[i], 32767) << i;

  // The window may reach past either end; one frame further is out of bounds.
  EXPECT_EQ(sts("0").size(), 512u * 6);
  EXPECT_EQ(sts("16000").size(), 512u * 6);
  const struct {
    std::string frame, error;
  } refused[] = {
      {"16001", "error: out of bounds access"},
      {"abc", "error: invalid value: frame abc; not a decimal integer"},
      {"12x", "error: invalid value: frame 12x; not a decimal integer"},
  };
  for (const auto& r : refused) {
    const auto answer = server.get("/sts/" + r.frame);
    EXPECT_EQ(answer.status, 500) << r.frame;
    EXPECT_EQ(answer.json.value("error", ""), r.error);
  }

  // Without the envelope only spectrum points; an empty level range fails at each request and
  // a failed set-up keeps the calculator before it.
  ASSERT_EQ(server
                .call("InitSTSCalculator",
                      json::array({path, 512, 200, stsAnalysis(false), stsView(), -1}))
                .status,
            200);
  EXPECT_EQ(sts("12000").size(), 512u * 3);
  EXPECT_EQ(
      server.call("InitSTSCalculator", json::array({path, 512, -5, stsAnalysis(), stsView(), -1}))
          .status,
      400);
  EXPECT_EQ(sts("12000").size(), 512u * 3);
  ASSERT_EQ(server
                .call("InitSTSCalculator",
                      json::array({path, 512, 200, stsAnalysis(), stsView(40, 40), -1}))
                .status,
            200);
  const auto flat = server.get("/sts/12000");
  EXPECT_EQ(flat.status, 500);
  EXPECT_EQ(flat.json.value("error", ""), "error: invalid value: minDb 40; maxDb 40;");
}

TEST_F(SpectralAnalyses, ShortTimeSpectrumFollowsEditsAndOutlivesItsFile) {
  const auto path = open("tone.wav", sineBurst(16000, 1000, 8000, 16000, 8000, 16000));
  ASSERT_EQ(server
                .call("InitSTSCalculator",
                      json::array({path, 512, 200, stsAnalysis(false), stsView(), -1}))
                .status,
            200);
  const auto before = sts("12000");
  // Silencing the tone shows in the next spectrum: the calculator reads the channel itself.
  ASSERT_EQ(server.call("Silence", json::array({path, 8000, 16000, -1})).status, 200);
  const auto after = sts("12000");
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 1; i < after.size(); i += 3) ASSERT_EQ(after[i], 32767) << i;
  // Released, the file still answers.
  ASSERT_EQ(server.call("ReleaseAudioData", json::array({path})).status, 200);
  EXPECT_EQ(sts("12000"), after);
}

class BlockSearch : public SpectralAnalyses {
 protected:
  // The worked example: 48,000 frames at 16 kHz, a sine of amplitude 1000 over [8000, 24000).
  std::string burst() { return open("burst.wav", sineBurst(48000, 500, 1000, 16000, 8000, 24000)); }
};

TEST_F(BlockSearch, FindsTheBurstForwardsAndBackwards) {
  const auto path = burst();
  for (const auto& [op, frame] :
       {std::pair{"GetForwardBlock", 0}, {"GetForwardBlock", 7000}, {"GetBackwardBlock", 40000}}) {
    const auto reply = server.call(op, json::array({path, frame, segmentSetting(), -1}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json, json::array({4000, 28000})) << op << " from " << frame;
  }
}

TEST_F(BlockSearch, NothingFoundShowsTheErrorBoxAndReturnsNothing) {
  const auto path = burst();
  PageClient page(server.port(), server.token(), [](const json&) { return std::string(); });
  const struct {
    const char* op;
    int frame;
    double minDataSpan;
  } cases[] = {
      {"GetForwardBlock", 30000, 4},  // past the burst
      {"GetForwardBlock", 0, 50},     // the burst is shorter than the minimum
      {"GetBackwardBlock", 7000, 4},  // before it
  };
  size_t shown = 0;
  for (const auto& c : cases) {
    const auto reply =
        server.call(c.op, json::array({path, c.frame, segmentSetting(c.minDataSpan), -1}));
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_TRUE(reply.json.is_null()) << c.op << " from " << c.frame;
    const auto box = page.waitFor("shell:dialog", std::chrono::seconds(5), shown++);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->data.value("type", ""), "error");
    EXPECT_EQ(box->data.value("title", ""), "エラー");
    EXPECT_EQ(box->data.value("message", ""), "次のブロックが見つかりませんでした");
  }
}

TEST_F(BlockSearch, RefusesFramesOutsideTheFileAndBothChannels) {
  const auto path = burst();
  const struct {
    json args;
    std::string error;
  } cases[] = {
      {{path, 48000, segmentSetting(), -1},
       "error: invalid value: target frame is 48000; all frames are 48000"},
      {{path, -1, segmentSetting(), -1},
       "error: invalid value: target frame is -1; all frames are 48000"},
      {{path, 0, segmentSetting(), 1}, "error: channel does not exist"},
      {{"nothing.wav", 0, segmentSetting(), -1}, "error: audio does not exist"},
  };
  for (const auto& c : cases) {
    const auto reply = server.call("GetForwardBlock", c.args);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json.value("error", ""), c.error) << c.args.dump();
  }
  // Both channels of a stereo file cannot be searched at once.
  std::string data;
  for (int i = 0; i < 1600; ++i) data += le16(0) + le16(0);
  const auto stereo = server.dir().file("stereo.wav");
  writeFileBytes(stereo, wavFile({.channels = 2, .sampleRate = 16000}, data));
  ASSERT_EQ(server.call("AddAnalysis", json::array({stereo})).status, 200);
  const auto reply =
      server.call("GetBackwardBlock", json::array({stereo, 100, segmentSetting(), 0}));
  EXPECT_EQ(reply.json.value("error", ""), "error: pan is center");
}

}  // namespace
}  // namespace kelmiro::testing
