#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "app/dsp/tcm.h"
#include "picola/picola.h"
#include "support/test_support.h"
#include "support/wav_fixtures.h"

namespace kelmiro {
namespace {

using picola::Picola;

std::vector<int16_t> tone(double hz, int64_t rate, int64_t n, double amplitude = 12000) {
  std::vector<int16_t> x(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
  }
  return x;
}

// Speech of a few seconds from espeak-ng at its own 22050 Hz, on the 16-bit scale. Spoken on
// one pitch, so that the pitch the output should keep is one number.
std::vector<int16_t> speech() {
  testing::TempDir dir;
  const auto path = dir.file("speech.wav");
  const auto made = testing::runCommand(
      "espeak-ng -m -w '" + path +
      "' '<speak><prosody range=\"0\">The quick brown fox jumps over the lazy dog near the "
      "bank of the river.</prosody></speak>' 2>&1");
  EXPECT_EQ(made.exitCode, 0) << made.out;
  std::vector<int16_t> x;
  for (const int32_t v : testing::soxDecode(path)) x.push_back(static_cast<int16_t>(v >> 16));
  return x;
}

Result<picola::IntBuffer> runPicola(double ratio, int64_t rate, const std::vector<int16_t>& x) {
  Picola engine{.ratio = ratio, .sampleRate = rate, .channels = 1, .audioFormat = 1};
  return engine.DoTsm({.NumChannels = 1, .SampleRate = rate}, x, 16);
}

// The period of a stretch by normalised autocorrelation over lags of 50 to 500 Hz: the
// shortest lag that is a local peak within 2 % of the best, refined by a parabola through the
// peak; 0 when the stretch is not clearly periodic.
double periodOf(std::span<const int16_t> x, int64_t rate) {
  const int64_t lo = rate / 500, hi = rate / 50;
  const int64_t n = static_cast<int64_t>(x.size()) - hi;
  if (n <= 0) return 0;
  std::vector<double> r(static_cast<size_t>(hi + 2), 0.0);
  for (int64_t lag = lo - 1; lag <= hi + 1 && lag + n <= static_cast<int64_t>(x.size()); ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (int64_t k = 0; k < n; ++k) {
      const double a = x[static_cast<size_t>(k)], b = x[static_cast<size_t>(k + lag)];
      xy += a * b, xx += a * a, yy += b * b;
    }
    r[static_cast<size_t>(lag)] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
  }
  const double best = *std::max_element(r.begin() + lo, r.begin() + hi + 1);
  if (best < 0.8) return 0;
  for (int64_t lag = lo; lag <= hi; ++lag) {
    const double a = r[static_cast<size_t>(lag - 1)], b = r[static_cast<size_t>(lag)],
                 c = r[static_cast<size_t>(lag + 1)];
    if (b >= 0.98 * best && b >= a && b >= c) return lag + 0.5 * (a - c) / (a - 2 * b + c);
  }
  return 0;
}

// The median period of the clearly periodic 40 ms frames, every 20 ms.
double medianPeriod(const std::vector<int16_t>& x, int64_t rate) {
  std::vector<double> periods;
  const size_t frame = static_cast<size_t>(rate / 25), hop = static_cast<size_t>(rate / 50);
  for (size_t a = 0; a + frame <= x.size(); a += hop) {
    if (const double p = periodOf(std::span(x).subspan(a, frame), rate); p > 0)
      periods.push_back(p);
  }
  EXPECT_GT(periods.size(), 10u);
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  return periods[periods.size() / 2];
}

TEST(Picola, DerivesItsSearchRangeAndCopyRateAndRefusesBadSetups) {
  const struct {
    int64_t rate;
    double ratio;
    int64_t pitmin, pitmax, bufLen;
    double copyRate;
  } cases[] = {
      {44100, 0.5, 88, 882, 1764, 1}, {16000, 2, 32, 320, 640, 1},
      {16000, 1, 32, 320, 640, 0},    {22050, 0.25, 44, 441, 882, 1.0 / 3},
      {22050, 1.25, 44, 441, 882, 4},
  };
  for (const auto& c : cases) {
    Picola engine{.ratio = c.ratio, .sampleRate = c.rate};
    ASSERT_TRUE(engine.initializeParams().has_value());
    EXPECT_EQ(engine.pitmin, c.pitmin);
    EXPECT_EQ(engine.pitmax, c.pitmax);
    EXPECT_EQ(engine.wndlen, c.pitmax);
    EXPECT_EQ(engine.bufLen, c.bufLen);
    EXPECT_DOUBLE_EQ(engine.rate, c.copyRate);
  }

  const struct {
    Picola engine;
    const char* message;
  } refused[] = {
      {{.ratio = 2, .sampleRate = 16000, .channels = 2}, "only supports 1 channel"},
      {{.ratio = 2, .sampleRate = 16000, .audioFormat = 3}, "only supports PCM, AudioFormat: 3"},
      {{.ratio = 0, .sampleRate = 16000}, "illegal ratio"},
      {{.ratio = -1, .sampleRate = 16000}, "illegal ratio"},
      {{.ratio = std::nan(""), .sampleRate = 16000}, "illegal ratio"},
  };
  for (auto c : refused) {
    const auto checked = c.engine.initializeParams();
    ASSERT_FALSE(checked.has_value()) << c.message;
    EXPECT_EQ(checked.error().text, c.message);
  }
}

// The full AMDF search, as the definition states it.
int64_t fullSearch(int64_t pitmin, int64_t pitmax, int64_t wndlen, const std::vector<int16_t>& x) {
  int64_t bestLag = -1, best = 0;
  for (int64_t lag = pitmin; lag <= pitmax; ++lag) {
    int64_t sum = 0;
    for (int64_t k = 0; k < wndlen; ++k) sum += std::abs(x[k + lag] - x[k]);
    if (bestLag < 0 || sum < best) best = sum, bestLag = lag;
  }
  return bestLag;
}

TEST(Picola, AmdfFindsTheLagOfTheFullSearchAndPrefersTheShorterOnTies) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int16_t> noise(-300, 300);
  for (int trial = 0; trial < 50; ++trial) {
    const double hz = 60 + trial * 8;
    auto x = tone(hz, 16000, 640, 8000);
    for (auto& v : x) v += noise(random);
    ASSERT_EQ(picola::amdfPitch(32, 320, 320, x), fullSearch(32, 320, 320, x)) << hz;
  }

  EXPECT_EQ(picola::amdfPitch(32, 320, 320, std::vector<int16_t>(640, 1000)), 32);
  // Period 50 exactly: lags 50, 100, 150 ... all give 0; the first wins.
  EXPECT_EQ(picola::amdfPitch(32, 320, 320, tone(320, 16000, 640)), 50);

  const std::vector<int16_t> x(640, 0);
  EXPECT_EQ(picola::amdfPitch(32, 320, 320, std::span(x).first(639)), -1);
  EXPECT_EQ(picola::amdfPitch(0, 320, 320, x), -1);
  EXPECT_EQ(picola::amdfPitch(320, 320, 320, x), -1);
  EXPECT_EQ(picola::amdfPitch(32, 0, 320, x), -1);
}

TEST(Picola, AmdfMatchesTheFullSearchOnHardSignals) {
  // Differences of full-scale samples reach 65535, and windows that are no multiple of the
  // search's chunks end in a remainder: the answer must still be the full search's, for loud
  // tones under half-scale noise, for smooth decaying tones and for runs of alternating
  // extremes.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> fullScale(-32768, 32767);
  const struct {
    int64_t pitmin, pitmax, wndlen;
  } setups[] = {{88, 882, 882}, {32, 320, 320}, {5, 70, 100}, {3, 40, 63}};
  for (const auto& setup : setups) {
    SCOPED_TRACE(setup.wndlen);
    const int64_t n = setup.pitmax + setup.wndlen;
    for (int trial = 0; trial < 5; ++trial) {
      auto x = tone(44100.0 / static_cast<double>(setup.pitmin + 7 * trial), 44100, n, 20000);
      for (auto& v : x)
        v = static_cast<int16_t>(std::clamp(v + fullScale(random) / 2, -32768, 32767));
      ASSERT_EQ(picola::amdfPitch(setup.pitmin, setup.pitmax, setup.wndlen, x),
                fullSearch(setup.pitmin, setup.pitmax, setup.wndlen, x));
    }
    // Smooth decaying tones: within a short block every difference has one sign, so the sums
    // of blocks bound the AMDF closely, and a search that trusted a bound too far would miss.
    for (int trial = 0; trial < 10; ++trial) {
      auto x = tone(60 + 45.3 * trial, 44100, n, 20000);
      for (int64_t i = 0; i < n; ++i) {
        x[i] = static_cast<int16_t>(x[i] * (1 - 0.7 * static_cast<double>(i) / n));
      }
      ASSERT_EQ(picola::amdfPitch(setup.pitmin, setup.pitmax, setup.wndlen, x),
                fullSearch(setup.pitmin, setup.pitmax, setup.wndlen, x));
    }
    std::vector<int16_t> extremes(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) extremes[i] = (i / 3) % 2 ? int16_t{32767} : int16_t{-32768};
    ASSERT_EQ(picola::amdfPitch(setup.pitmin, setup.pitmax, setup.wndlen, extremes),
              fullSearch(setup.pitmin, setup.pitmax, setup.wndlen, extremes));
  }
}

TEST(Picola, LeavesRatioOneAndShortInputsAsTheyAre) {
  const auto x = tone(200, 16000, 5000);
  EXPECT_EQ(runPicola(1, 16000, x).value().data, x);
  // Shorter than the 640-sample working buffer: unchanged whatever the ratio.
  const std::vector<int16_t> shortInput(x.begin(), x.begin() + 639);
  for (double ratio : {0.5, 2.0, 10.0})
    EXPECT_EQ(runPicola(ratio, 16000, shortInput)->data, shortInput);
  EXPECT_TRUE(runPicola(0.5, 16000, {})->data.empty());

  const auto result = runPicola(2, 16000, x).value();
  EXPECT_EQ(result.format.SampleRate, 16000);
  EXPECT_EQ(result.sourceBitDepth, 16);
}

TEST(Picola, StretchesAConstantSignalWithinOneOfItsValue) {
  const std::vector<int16_t> x(16000, 1001);
  const auto y = runPicola(2, 16000, x).value().data;
  // The last working buffer (640 samples) passes unchanged: 2n - 640.
  EXPECT_NEAR(static_cast<double>(y.size()), 2 * 16000 - 640, 320);
  for (const int16_t v : y) ASSERT_LE(std::abs(v - 1001), 1);
}

TEST(Picola, RefusesARateWithNoPitchRange) {
  // Below 500 Hz the shortest period searched is 0 samples.
  const auto result = runPicola(2, 400, std::vector<int16_t>(100, 5));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text, "pitch <= 0: -1, pitmin: 0, pitmax: 8, wndlen: 8, len: 16");
}

// The length the method gives: the ratio times the input, except the last working buffer,
// which passes at its own speed.
double expectedLength(double ratio, size_t n, int64_t bufLen) {
  return ratio * static_cast<double>(n) + (1 - ratio) * static_cast<double>(bufLen);
}

TEST(Picola, KeepsThePitchOfAToneAtHalfAndDoubleSpeed) {
  const int64_t rate = 16000;
  const double period = rate / 200.0;
  const auto x = tone(200, rate, 3 * rate);
  for (double ratio : {0.5, 2.0}) {
    SCOPED_TRACE(ratio);
    const auto y = runPicola(ratio, rate, x).value().data;
    EXPECT_NEAR(static_cast<double>(y.size()), expectedLength(ratio, x.size(), 640), period);
    EXPECT_NEAR(medianPeriod(y, rate), period, 0.01 * period);
  }
}

TEST(Picola, KeepsThePitchOfSpeechAtHalfAndDoubleSpeed) {
  const int64_t rate = 22050;
  const auto x = speech();
  ASSERT_GT(x.size(), static_cast<size_t>(rate));
  const double period = medianPeriod(x, rate);
  for (double ratio : {0.5, 2.0}) {
    SCOPED_TRACE(ratio);
    const auto y = runPicola(ratio, rate, x).value().data;
    // Within the longest period searched (50 Hz).
    EXPECT_NEAR(static_cast<double>(y.size()), expectedLength(ratio, x.size(), 882), rate / 50);
    EXPECT_NEAR(medianPeriod(y, rate), period, 0.01 * period);
  }
}

TEST(ConvertForTCM, ReturnsSpeedOneAsGivenAndRefusesSpeedsOutOfRange) {
  const util::CustomWavFormat format{.InternalBits = 16, .NumChannels = 1, .SampleRate = 16000};
  std::vector<int16_t> values = tone(200, 16000, 4000);
  const int16_t* storage = values.data();
  auto same = app::dsp::ConvertForTCM(std::move(values), 1, format);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->data(), storage);
  EXPECT_TRUE(app::dsp::ConvertForTCM({}, 2, format)->empty());

  const struct {
    double speed;
    const char* message;
  } refused[] = {
      {0, "speed factor must be larger than 0: 0.0"},
      {-1, "speed factor must be larger than 0: -1.0"},
      {101, "speed factor must be less than 100: 101.0, x100 audio probably means nothing"},
      {100.04, "speed factor must be less than 100: 100.0, x100 audio probably means nothing"},
  };
  for (const auto& c : refused) {
    const auto result = app::dsp::ConvertForTCM(*same, c.speed, format);
    ASSERT_FALSE(result.has_value()) << c.speed;
    EXPECT_EQ(result.error().text, c.message);
  }

  // Speed 2 halves the duration at the format's rate (plus the last buffer's 320 samples).
  const auto faster = app::dsp::ConvertForTCM(*same, 2, format);
  ASSERT_TRUE(faster.has_value());
  EXPECT_NEAR(static_cast<double>(faster->size()), expectedLength(0.5, 4000, 640), 80);
  EXPECT_TRUE(app::dsp::ConvertForTCM(*same, 100, format).has_value());
}

}  // namespace
}  // namespace kelmiro
