#pragma once

#include <cstdint>
#include <utility>

#include "app/samples/samples.h"

namespace kelmiro::app::segment {

// What the search looks for; the view keeps it with its other settings.
struct SegmentSetting {
  double SpanMSec = 0;
  double MinDataSpan = 0;
  double SkipLimitSpan = 0;
  double MarginMSec = 0;
  double DataThresholdDb = 0;
  double SkipThresholdDb = 0;
  bool operator==(const SegmentSetting&) const = default;
};

// The level of a full-scale signal of that many bits: 20 log10(2^(bits - 1)) dB.
double GetBasePower(int bits);

// A block as (first frame, end frame), end exclusive; (-1, -1) when none is found.
using Block = std::pair<int64_t, int64_t>;

enum class Direction { Forward, Backward };

// Forward, the first block of sound at or after sample a in [a, b): spans of SpanMSec on a grid
// from sample 0, a block starting at the first span whose level reaches DataThresholdDb and
// ending at the first pause (spans below SkipThresholdDb) longer than SkipLimitSpan spans; blocks
// shorter than MinDataSpan spans are dropped, MarginMSec is added on both sides. Backward, the
// last block before b in [a, b), searched from b backwards with the same rules. Span levels are
// 10 log10(mean square) - scale::FullScaleDb on the 16-bit scale and the thresholds are compared
// with them as given, so callers lower the user's thresholds by FullScaleDb. Reads every sample
// of an examined span once, on the 16-bit scale; the caller holds the buffer's lock. `bits` is
// not used. A setting whose spans hold no sample finds nothing.
Block SearchBlock(const SegmentSetting& setting, const samples::SamplesInterface& samples,
                  int64_t a, int64_t b, int bits, double fs, Direction direction);

}  // namespace kelmiro::app::segment
