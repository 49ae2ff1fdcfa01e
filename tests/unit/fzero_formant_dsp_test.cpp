// The F0 search, the formant picking and the drawing rows of both, on small hand-made data.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "app/dsp/frame_grid.h"
#include "app/dsp/fzero_search.h"
#include "app/dsp/lpc_formants.h"
#include "app/model/setting_records.h"
#include "app/plot/formant_plot.h"
#include "app/plot/fzero_plot.h"
#include "support/test_support.h"

namespace kelmiro::app::dsp {
namespace {

using plot::CalcFormantPlots;
using plot::CalcFZeroPlots;
using Rows = std::vector<stream::AnalysisStream::Row>;
constexpr double kPi = std::numbers::pi;

std::vector<double> sine(size_t n, double hz, double fs) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = std::round(10000 * std::sin(2 * kPi * hz * i / fs));
  return v;
}

TEST(CorrCoef, ComparesTheHeadOfXWithTheTailOfY) {
  const std::vector<double> x = {1, 2, 3, 4};
  const std::vector<double> y = {9, 9, 2, 4, 6, 8};
  EXPECT_DOUBLE_EQ(corrcoef(4, x, y).correlation, 1);
  const std::vector<double> down = {9, 8, 6, 4, 2};
  EXPECT_DOUBLE_EQ(corrcoef(4, x, down).correlation, -1);
  // Sxy = 2 + 8 + 18 + 32 over 4 values.
  EXPECT_DOUBLE_EQ(corrcoef(4, x, y).level, 10 * std::log10(60.0 / 4));
  // No variance, or nothing to compare: 0.
  const std::vector<double> flat = {5, 5, 5, 5};
  EXPECT_EQ(corrcoef(4, x, flat).correlation, 0);
  EXPECT_EQ(corrcoef(0, x, y).correlation, 0);
  EXPECT_EQ(corrcoef(-3, x, y).level, 0);
}

TEST(CalcFZero, TheBonusResolvesMultiplesOfThePeriodToTheShortestLag) {
  // 200 Hz at 16 kHz with 85 ... 450 Hz: lags 36 ... 187 on 376 samples; lags 80 and 160 both
  // correlate perfectly.
  const auto segment = sine(376, 200, 16000);
  EXPECT_EQ(CalcFZero(segment, 36, 188, 16000), (dsp::FZero{200, 1}));
  // A 100 Hz search range that holds only the multiple finds it.
  EXPECT_EQ(CalcFZero(segment, 150, 188, 16000), (dsp::FZero{100, 1}));
}

TEST(CalcFZero, NoiseIsUnvoicedButKeepsItsBestLagsFrequency) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> uniform(-10000, 10000);
  std::vector<double> noise(376);
  for (double& v : noise) v = std::round(uniform(random));
  const dsp::FZero frame = CalcFZero(noise, 36, 188, 16000);
  EXPECT_EQ(frame.UVType, 0);
  EXPECT_GT(frame.Frequency, 16000.0 / 188);
  EXPECT_LE(frame.Frequency, 16000.0 / 36);
  // Silence: no correlation anywhere, so the bonus alone picks the shortest lag.
  EXPECT_EQ(CalcFZero(std::vector<double>(376, 0), 36, 188, 16000), (dsp::FZero{16000.0 / 36, 0}));
}

TEST(FrameGrid, FramesLieOnMultiplesOfTheShiftBetweenTheBlocksEnds) {
  struct Case {
    int64_t start, end, shift, first, count;
  };
  for (const auto& c : std::vector<Case>{
           {3440, 8000, 160, 3360, 30},  // even shift: (E - A) / c + 1
           {100, 1000, 55, 55, 17},      // odd shift: (E - A) / c
           {0, 10, 160, 0, 1},
       }) {
    const FrameGrid grid(c.start, c.end, c.shift);
    EXPECT_EQ(grid.first, c.first);
    EXPECT_EQ(grid.count, c.count);
    EXPECT_EQ(grid.start(1, c.shift), c.first - c.shift / 2 + c.shift);
  }
}

TEST(FirstFrameKey, AnExactFramePositionIsItsOwnKey) {
  EXPECT_EQ(firstFrameKey(0, 16000, 3360, 16000, 10), 21);
  EXPECT_EQ(firstFrameKey(3360, 16000, 0, 16000, 10), 21);
  EXPECT_EQ(firstFrameKey(0, 16000, 3359, 16000, 10), 20);
  // The formant grid counts at the analysis rate, the slice start at the file's.
  EXPECT_EQ(firstFrameKey(44100, 44100, 55 * 3, 11025, 5), 202);
}

TEST(CalcFZeros, CachedFramesAreKeptAndTheOthersStored) {
  auto samples = *samples::CreateSamples(false, 16, 1600);
  samples->AppendFrom16Bit(sine(1600, 200, 16000));
  std::map<int64_t, dsp::FZero> cache = {{7, {123, 3}}};
  // Frames 0 ... 9 of shift 160 from key 5; frame 0 starts before the first sample.
  const auto frames = CalcFZeros(*samples, 0, 1500, 5, 160, 36, 188, cache, 16000);
  ASSERT_EQ(frames.size(), 10u);
  EXPECT_EQ(frames[2], (dsp::FZero{123, 3}));
  EXPECT_EQ(cache.size(), 10u);
  for (int64_t i = 0; i < 10; ++i) EXPECT_EQ(cache.at(5 + i), frames[i]);
  for (const int64_t i : {1, 4, 8}) EXPECT_EQ(frames[i], (dsp::FZero{200, 1})) << i;
}

TEST(CalcFZeroPlots, VoicingFiltersAndTheRangesEdges) {
  auto setting = defaultSetting<FZeroSetting>();
  setting.DispMinHz = 50;
  setting.DispMaxHz = 550;
  const std::vector<dsp::FZero> frames = {{550, 1}, {0, 0}, {300, 2}, {60, 3}, {-1, -1}};
  struct Case {
    bool voice, unvoice;
    Rows rows;
  };
  for (const auto& c : std::vector<Case>{
           {true, true, {{10, 0, 1}, {11, 99, 0}, {12, 50, 2}, {13, 98, 3}, {14, 99, -1}}},
           {false, true, {{11, 99, 0}, {12, 50, 2}, {13, 98, 3}, {14, 99, -1}}},
           {true, false, {{10, 0, 1}, {12, 50, 2}, {13, 98, 3}, {14, 99, -1}}},
       }) {
    setting.ShowVoice = c.voice;
    setting.ShowUNVoice = c.unvoice;
    EXPECT_EQ(*CalcFZeroPlots(frames, 20, 10, 100, 1, setting), c.rows);
  }
  // Half a pixel per frame: keys 20 ... 24 at Round(k / 2) - startPx.
  setting.ShowVoice = setting.ShowUNVoice = true;
  const auto half = *CalcFZeroPlots(frames, 21, 0, 100, 0.5, setting);
  std::vector<int32_t> xs;
  for (const auto& row : half) xs.push_back(row[0]);
  EXPECT_EQ(xs, (std::vector<int32_t>{11, 11, 12, 12, 13}));
  setting.IsLogScale = true;
  setting.DispMinHz = 0;
  EXPECT_EQ(CalcFZeroPlots(frames, 0, 0, 100, 1, setting).error().text,
            "error: invalid value: min 0Hz; max 550Hz");
}

// An AR signal with the given (frequency, bandwidth) resonances driven by white noise.
std::vector<double> resonances(size_t n, double fs,
                               const std::vector<std::pair<double, double>>& poles) {
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0, 100);
  std::vector<double> v(n);
  for (double& x : v) x = noise(random);
  for (const auto& [f, b] : poles) testing::resonate(v, fs, f, b);
  return v;
}

TEST(CalcFormantSet, KeepsOneRootOfEachPairBelowTheBandwidthLimit) {
  // Resonances (700, 80), (1200, 120), (2600, 300): with the 250 Hz limit the third is dropped,
  // and the formants come first in p div 2 = 3 entries.
  const double fs = 10000;
  const auto signal = resonances(8192, fs, {{700, 80}, {1200, 120}, {2600, 300}});
  FormantWork work(6, signal.size());
  work.frame = signal;
  const dsp::FormantSet set = calcFormantSet(work, fs, 250, 0, 0, 6);
  ASSERT_EQ(set.Frequency.size(), 3u);
  EXPECT_NEAR(set.Frequency[0], 700, 15);
  EXPECT_NEAR(set.Frequency[1], 1200, 15);
  EXPECT_EQ(set.Frequency[2], 0);
  EXPECT_NEAR(set.BND[0], 80, 20);
  EXPECT_NEAR(set.BND[1], 120, 25);
  EXPECT_EQ(set.BND[2], 0);
  EXPECT_EQ(set.ALP.size(), 7u);
  EXPECT_GT(set.Value, 0);
  // With a wider limit the third stays.
  EXPECT_NEAR(calcFormantSet(work, fs, 400, 0, 0, 6).Frequency[2], 2600, 40);

  // Silence: error 1 and no formants.
  std::fill(work.frame.begin(), work.frame.end(), 0.0);
  const dsp::FormantSet silent = calcFormantSet(work, fs, 250, 0.98, 0, 6);
  EXPECT_EQ(silent.Value, 1);
  EXPECT_EQ(silent.Frequency, (std::vector<double>{0, 0, 0}));
}

dsp::FormantSet withFrequencies(std::vector<double> f) {
  return dsp::FormantSet{.Frequency = std::move(f), .BND = {}, .ALP = {}, .Value = 1};
}

TEST(CalcFormantPlots, FramesAreDrawnOnePerPointOrAveragedPerColumn) {
  auto setting = defaultSetting<FormantSetting>();
  setting.DispMinHz = 0;
  setting.DispMaxHz = 1000;
  setting.DispNumOfFormant = 3;
  const FormantCache cache = {
      {19, withFrequencies({250, 500, 750, 950})},
      {20, withFrequencies({500, 0, 1000})},
      {21, withFrequencies({750, 250, 1200, 0})},
  };
  // Two pixels per frame: each frame's formants, the fourth and those out of range left out.
  EXPECT_EQ(
      *CalcFormantPlots(cache, 19, 3, 2, 38, 100, setting),
      (Rows{{0, 75, 0}, {0, 50, 1}, {0, 25, 2}, {2, 50, 0}, {2, 0, 2}, {4, 25, 0}, {4, 75, 1}}));
  // Half a pixel per frame: keys 19 and 20 share column 10, keys 21 and 22 column 11. Each
  // formant is drawn at its mean; the missing second formant of key 20 and the missing key 22
  // count as zeros, which brings 1200 Hz into the range.
  EXPECT_EQ(*CalcFormantPlots(cache, 19, 4, 0.5, 0, 100, setting),
            (Rows{{10, 62, 0}, {10, 75, 1}, {10, 12, 2}, {11, 62, 0}, {11, 87, 1}, {11, 40, 2}}));
  // A set with fewer formants than asked for draws what it has.
  setting.DispNumOfFormant = 5;
  EXPECT_EQ(CalcFormantPlots(cache, 20, 1, 2, 0, 100, setting)->size(), 2u);
  setting.DispMaxHz = 0;
  EXPECT_EQ(CalcFormantPlots(cache, 20, 1, 2, 0, 100, setting).error().text,
            "error: invalid value: min 0Hz; max 0Hz");
}

}  // namespace
}  // namespace kelmiro::app::dsp
