#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "app/dsp/waves.h"
#include "app/dsp/zero_crossing_search.h"

namespace kelmiro::app {
namespace {

using dsp::CalcSignal;
using dsp::searchZeroCross;
using dsp::Wave;

std::vector<double> generate(Wave wave, int64_t count, double fs, double hz, double db,
                             int bits = 16, bool isFloat = false) {
  auto made = CalcSignal(isFloat, bits, count, wave, fs, hz, db);
  EXPECT_TRUE(made.has_value());
  std::vector<double> out(static_cast<size_t>((*made)->GetLen()));
  (*made)->ReadRaw(0, (*made)->GetLen(), out.data());
  return out;
}

TEST(CalcSignal, SineHasWholePeriodsOfTheRequestedAmplitude) {
  // 100 ms of 1000 Hz at 16000 Hz: 100 periods of 16 samples; 80 dB is 10000 on the 16-bit scale.
  const auto sine = generate(Wave::Sine, 1600, 16000, 1000, 80);
  ASSERT_EQ(sine.size(), 1600u);
  EXPECT_EQ(sine[0], 0);
  EXPECT_EQ(sine[4], 10000);
  EXPECT_EQ(sine[12], -10000);
  for (size_t i = 16; i < sine.size(); ++i) ASSERT_EQ(sine[i], sine[i - 16]) << i;

  // 90.31 dB is full scale: about +-1.0 in a floating-point file, the limits in a 16-bit one.
  const auto loud = generate(Wave::Sine, 16, 16000, 1000, 90.31, 32, true);
  EXPECT_NEAR(loud[4], 1.0, 2e-4);
  EXPECT_NEAR(loud[12], -1.0, 2e-4);
  const auto full = generate(Wave::Sine, 16, 16000, 1000, 90.31);
  EXPECT_EQ(full[4], 32767);
  EXPECT_EQ(full[12], -32768);
}

TEST(CalcSignal, PulseTrainHasOnePulseAtTheStartOfEveryPeriod) {
  const auto pulses = generate(Wave::Pulse, 1600, 16000, 1000, 0);
  for (size_t i = 0; i < pulses.size(); ++i) ASSERT_EQ(pulses[i], i % 16 == 0 ? 1 : 0) << i;
  // A period of 44.1 samples still gives exactly one pulse per period.
  const auto uneven = generate(Wave::Pulse, 44100, 44100, 1000, 0);
  int count = 0;
  for (const double v : uneven) count += v == 1;
  EXPECT_EQ(count, 1000);
}

TEST(CalcSignal, ShapesNoiseAndPause) {
  // Quarter periods of 16 samples, amplitude 1000 (60 dB).
  const struct {
    Wave wave;
    std::vector<double> quarters;  // samples 0, 4, 8, 12
  } shapes[] = {
      {Wave::Rect, {1000, 1000, 1000, -1000}},  // sin(pi) rounds to a positive value
      {Wave::Tri, {0, 1000, 0, -1000}},
      {Wave::Saw, {0, 500, -1000, -500}},
  };
  for (const auto& shape : shapes) {
    const auto v = generate(shape.wave, 16, 16000, 1000, 60);
    for (size_t q = 0; q < 4; ++q) {
      EXPECT_NEAR(v[q * 4], shape.quarters[q], 1) << static_cast<int>(shape.wave) << " " << q;
    }
  }

  const auto first = generate(Wave::Noise, 2000, 16000, 1000, 60);
  const auto second = generate(Wave::Noise, 2000, 16000, 1000, 60);
  EXPECT_NE(first, second);
  for (const double v : first) ASSERT_TRUE(v >= -1000 && v < 1000) << v;

  // A pause of 250 ms at 44100 Hz; 8-bit silence is stored as 128.
  EXPECT_EQ(generate(dsp::waveOf("pose"), 11025, 44100, 1000, 80, 8),
            std::vector<double>(11025, 128));
  EXPECT_EQ(CalcSignal(false, 12, 10, Wave::Sine, 8000, 100, 60).error().text,
            "unsupported format");
}

TEST(SearchZeroCross, PicksTheSampleNearerZeroAroundTheNearestSignChange) {
  const struct {
    std::vector<double> values;
    int64_t ref;
    std::optional<int64_t> expected;
  } cases[] = {
      {{5, 3, -2}, 0, 2},         // forward: the smaller magnitude
      {{5, 2, -2}, 0, 1},         // forward tie: the sample nearer the reference
      {{1, -3, -5}, 2, 0},        // backward: the smaller magnitude
      {{1, -1, -5}, 2, 1},        // backward tie: the sample nearer the reference
      {{4, 0, 0, -3}, 0, 2},      // zeros are passed over, not counted as a change
      {{0, 0, 5}, 0, 1},          // a zero reference counts as non-positive
      {{-1, 2, 3, -4}, 1, 2},     // equally near both ways: the forward one
      {{-1, 2, 3, 3, -4}, 1, 0},  // the nearer one
      {{0, 0, 0, 0}, 1, std::nullopt},
      {{3, 1, 2, 7}, 3, std::nullopt},
      {{-3}, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(searchZeroCross(c.values, c.ref), c.expected)
        << ::testing::PrintToString(c.values) << " from " << c.ref;
  }
}

}  // namespace
}  // namespace kelmiro::app
