#include "app/segment/block_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/scale/scale.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::segment {
namespace {

using util::roundHalfAway;

// The grid and the lengths of a search in samples. Lengths stay doubles: they are whole
// numbers, compared with frame differences, and a setting cannot overflow them.
struct Grid {
  double spanExact = 0;  // c, not rounded: the grid positions come from it
  int64_t span = 0;      // r
  double minData = 0;
  double skipLimit = 0;
  double margin = 0;
  double count = 0;  // spans to examine
};

// The grid for [a, b), or none when the range or the setting can hold no span.
bool makeGrid(const SegmentSetting& s, const samples::SamplesInterface& samples, int64_t a,
              int64_t b, double fs, Grid& grid) {
  if (a < 0 || b > samples.GetLen() || b < a) return false;
  grid.spanExact = s.SpanMSec * fs / 1000;
  const double span = roundHalfAway(grid.spanExact);
  // A span of no sample measures nothing (and a span of 0 ms would give endless spans).
  if (!(grid.spanExact > 0) || !(span >= 1) || !std::isfinite(span)) return false;
  grid.span = static_cast<int64_t>(span);
  grid.minData = roundHalfAway(s.MinDataSpan * grid.spanExact);
  grid.skipLimit = roundHalfAway(s.SkipLimitSpan * grid.spanExact);
  grid.margin = roundHalfAway(s.MarginMSec * fs / 1000);
  grid.count = std::ceil(static_cast<double>(b - a) / grid.spanExact);
  return true;
}

// Span levels, reading each span's samples once into a buffer of one span.
class SpanLevels {
 public:
  SpanLevels(const samples::SamplesInterface& samples, int64_t span, int64_t end)
      : samples_(samples), end_(end), buffer_(static_cast<size_t>(span)) {}

  // The level of the span starting at start: 10 log10(m) - P for the mean square m of its
  // samples before end, each square divided by their count before it is added; -P when m <= 1.
  double operator()(int64_t start) {
    const int64_t n = std::min(static_cast<int64_t>(buffer_.size()), end_ - start);
    if (n <= 0) return -scale::FullScaleDb;
    samples_.ReadAs16Bit(start, start + n, buffer_.data());
    const double count = static_cast<double>(n);
    double m = 0;
    for (int64_t j = 0; j < n; ++j) {
      const double x = buffer_[static_cast<size_t>(j)];
      m += x * x / count;
    }
    return m > 1 ? 10 * std::log10(m) - scale::FullScaleDb : -scale::FullScaleDb;
  }

 private:
  const samples::SamplesInterface& samples_;
  int64_t end_;
  std::vector<double> buffer_;
};

// The hysteresis of both directions. `distance(from, to)` is how far `to` lies past `from` in
// the direction of the search.
class BlockState {
 public:
  BlockState(const SegmentSetting& s, const Grid& grid) : s_(s), grid_(grid) {}

  // Feeds the span at b; false when the pause has grown too long and the search must stop.
  template <class Level, class Distance>
  bool feed(int64_t b, Level&& level, Distance&& distance) {
    if (!inBlock_) {
      if (level(b) >= s_.DataThresholdDb) {
        inBlock_ = true;
        inPause_ = false;
        blockStart_ = b;
      }
    } else if (inPause_) {
      if (static_cast<double>(distance(pauseStart_, b)) > grid_.skipLimit) return false;
      if (level(b) > s_.SkipThresholdDb) inPause_ = false;
    } else if (level(b) < s_.SkipThresholdDb) {
      if (static_cast<double>(distance(blockStart_, b)) >= grid_.minData) {
        inPause_ = true;
        pauseStart_ = b;
      } else {
        inBlock_ = false;  // too short: dropped
      }
    }
    return true;
  }

  bool inBlock() const { return inBlock_; }
  bool inPause() const { return inPause_; }
  int64_t blockStart() const { return blockStart_; }
  int64_t pauseStart() const { return pauseStart_; }

 private:
  const SegmentSetting& s_;
  const Grid& grid_;
  bool inBlock_ = false;
  bool inPause_ = false;
  int64_t blockStart_ = 0;
  int64_t pauseStart_ = 0;
};

// A frame position from whole-number arithmetic in doubles; a setting's absurd margin saturates
// instead of overflowing.
int64_t toFrame(double v) {
  return static_cast<int64_t>(std::clamp(v, -9.2e18, 9.2e18));
}

}  // namespace

double GetBasePower(int bits) {
  return 20 * std::log10(std::pow(2.0, bits - 1));
}

Block SearchBlock(const SegmentSetting& setting, const samples::SamplesInterface& samples,
                  int64_t a, int64_t b, int /*bits*/, double fs, Direction direction) {
  Grid grid;
  if (!makeGrid(setting, samples, a, b, fs, grid)) return {-1, -1};
  SpanLevels level(samples, grid.span, b);
  BlockState state(setting, grid);
  const bool forward = direction == Direction::Forward;
  // Forward from the first span at or after a; backward from the partial one that ends at b.
  const int64_t first =
      forward ? static_cast<int64_t>(std::ceil(static_cast<double>(a) / grid.spanExact))
              : static_cast<int64_t>(std::floor(static_cast<double>(b) / grid.spanExact));
  const int64_t step = forward ? 1 : -1;
  const auto distance = [step](int64_t from, int64_t to) { return (to - from) * step; };
  for (int64_t i = 0; static_cast<double>(i) < grid.count; ++i) {
    const int64_t start = grid.span * (first + step * i);
    if (start < 0 || !state.feed(start, level, distance)) break;
  }
  if (!state.inBlock()) return {-1, -1};
  if (forward) {
    const double end =
        state.inPause() ? static_cast<double>(state.pauseStart()) : static_cast<double>(b);
    return {toFrame(std::max(static_cast<double>(state.blockStart()) - grid.margin, 0.0)),
            toFrame(std::min(end + grid.margin, static_cast<double>(b)))};
  }
  const double span = static_cast<double>(grid.span);
  const double start = state.inPause() ? static_cast<double>(state.pauseStart()) + span : 0;
  const double length = static_cast<double>(samples.GetLen());
  return {toFrame(std::max(start - grid.margin, 0.0)),
          toFrame(std::min(static_cast<double>(state.blockStart()) + span + grid.margin, length))};
}

}  // namespace kelmiro::app::segment
