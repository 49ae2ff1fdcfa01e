// Block search on one channel: the hysteresis, the pause limit, the margins and the grid.
#include "app/segment/block_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "app/scale/scale.h"

namespace kelmiro::app::segment {
namespace {

constexpr double kFs = 16000;

// 16-bit silence of `frames` samples with bursts of a 500 Hz sine of amplitude 1000 (a level
// of about 57 dB) over the given [start, end) ranges.
samples::SamplesPtr bursts(int64_t frames, const std::vector<std::pair<int64_t, int64_t>>& on) {
  std::vector<double> values(static_cast<size_t>(frames), 0.0);
  for (const auto& [start, end] : on) {
    for (int64_t i = start; i < end; ++i) {
      values[static_cast<size_t>(i)] =
          std::round(1000 * std::sin(2 * std::numbers::pi * 500 * static_cast<double>(i) / kFs));
    }
  }
  auto buffer = samples::CreateSamples(false, 16, frames);
  (*buffer)->AppendFrom16Bit(values);
  return std::move(*buffer);
}

// The view's default setting with the thresholds lowered as the bound operations lower them.
SegmentSetting lowered(SegmentSetting s = {25, 4, 5, 250, 55, 45}) {
  s.DataThresholdDb -= scale::FullScaleDb;
  s.SkipThresholdDb -= scale::FullScaleDb;
  return s;
}

TEST(Segmentation, FullScaleReference) {
  EXPECT_DOUBLE_EQ(GetBasePower(16), 90.30899869919436);
  EXPECT_DOUBLE_EQ(scale::FullScaleDb, 90.30899869919436);
  EXPECT_NEAR(GetBasePower(24), 138.4738, 1e-4);
}

TEST(Segmentation, FindsTheBurstFromBothSides) {
  const auto samples = bursts(48000, {{8000, 24000}});
  const Block burst{4000, 28000};
  EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 48000, 16, kFs, Direction::Forward), burst);
  EXPECT_EQ(SearchBlock(lowered(), *samples, 7000, 48000, 16, kFs, Direction::Forward), burst);
  EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 40000, 16, kFs, Direction::Backward), burst);
  // Past the burst there is nothing; before it neither.
  EXPECT_EQ(SearchBlock(lowered(), *samples, 30000, 48000, 16, kFs, Direction::Forward),
            Block(-1, -1));
  EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 7600, 16, kFs, Direction::Backward), Block(-1, -1));
}

TEST(Segmentation, DropsABlockShorterThanTheMinimum) {
  const auto samples = bursts(48000, {{8000, 24000}});
  SegmentSetting s{25, 50, 5, 250, 55, 45};  // 20,000 samples at least
  EXPECT_EQ(SearchBlock(lowered(s), *samples, 0, 48000, 16, kFs, Direction::Forward),
            Block(-1, -1));
  EXPECT_EQ(SearchBlock(lowered(s), *samples, 0, 40000, 16, kFs, Direction::Backward),
            Block(-1, -1));
}

TEST(Segmentation, APauseEndsTheBlockOnlyWhenLongerThanTheLimit) {
  // The pause starts at 16,000; the limit is 2,000 samples.
  const struct {
    int64_t resume;  // where the second burst starts
    Block forward;
    Block backward;
  } cases[] = {
      // The span at 18,000 lies exactly 2,000 past the pause start: it continues the block.
      {18000, {4000, 24000}, {4000, 24000}},
      // One span more: the loop stops at 18,400 and the block ends where the pause began.
      {18400, {4000, 20000}, {14400, 24400}},
  };
  for (const auto& c : cases) {
    const auto samples = bursts(40000, {{8000, 16000}, {c.resume, c.resume + 2000}});
    EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 40000, 16, kFs, Direction::Forward), c.forward)
        << c.resume;
    EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 40000, 16, kFs, Direction::Backward), c.backward)
        << c.resume;
  }
}

TEST(Segmentation, ASignalLoudToTheEndReachesTheRangeEdges) {
  const auto samples = bursts(20000, {{0, 20000}});
  EXPECT_EQ(SearchBlock(lowered(), *samples, 6000, 20000, 16, kFs, Direction::Forward),
            Block(2000, 20000));
  // The partial span at 12,000 holds no sample: the block ends after the span at 11,600.
  EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 12000, 16, kFs, Direction::Backward),
            Block(0, 16000));
}

TEST(Segmentation, SpansWithoutSamplesFindNothing) {
  const auto samples = bursts(20000, {{0, 20000}});
  for (const double span : {0.0, -25.0, 0.01}) {  // 0.01 ms rounds to no sample at 16 kHz
    SegmentSetting s{span, 4, 5, 250, 55, 45};
    EXPECT_EQ(SearchBlock(lowered(s), *samples, 0, 20000, 16, kFs, Direction::Forward),
              Block(-1, -1))
        << span;
    EXPECT_EQ(SearchBlock(lowered(s), *samples, 0, 20000, 16, kFs, Direction::Backward),
              Block(-1, -1))
        << span;
  }
  // A range that is empty, reversed or past the end holds no span either.
  EXPECT_EQ(SearchBlock(lowered(), *samples, 100, 100, 16, kFs, Direction::Forward), Block(-1, -1));
  EXPECT_EQ(SearchBlock(lowered(), *samples, 100, 50, 16, kFs, Direction::Forward), Block(-1, -1));
  EXPECT_EQ(SearchBlock(lowered(), *samples, 0, 20001, 16, kFs, Direction::Forward), Block(-1, -1));
}

}  // namespace
}  // namespace kelmiro::app::segment
