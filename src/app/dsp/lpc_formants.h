#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/samples/samples.h"
#include "util/result.h"

// Formants by linear prediction: the frames of a block and one frame's formants. Plain functions
// on the caller's data; the caller holds the record's lock and the cache's lock.
namespace kelmiro::app::dsp {

// Work lists of one frame's analysis for order p, made once per block and reused.
struct FormantWork {
  explicit FormantWork(int64_t order, size_t frameLength);
  std::vector<double> frame;       // the windowed frame
  std::vector<double> emphasized;  // the frame after pre-emphasis
  std::vector<double> alpha;       // p + 1
  std::vector<double> r;           // p + 1
  std::vector<double> F;           // p + 1
  std::vector<double> B;           // p + 1
};

// One frame's formants: pre-emphasis and normalised autocorrelation of the windowed frame in
// work.frame, the lag window of bandwidth lagWindowHz (0: none), the prediction coefficients and
// the roots of their polynomial. Of the roots' sorted (frequency, bandwidth) pairs every second
// is taken (a conjugate pair gives two equal entries) when above 1 Hz with a bandwidth between
// 1 Hz and maxBandwidth; the accepted formants come first in the p div 2 entries, zeros after.
// A frame that the prediction cannot model (error 0) has no formants.
FormantSet calcFormantSet(FormantWork& work, double fa, double maxBandwidth, double preEmphasis,
                          double lagWindowHz, int64_t order);

// The frames of the block [blockStart, blockEnd) on the grid of `shift` samples (the F0
// analysis's grid), frame i at key firstKey + i, each windowed from half a shift before its
// position. Frames the cache lacks are analysed and stored; large blocks are analysed on two
// threads with the same result. Returns the block's frame count; a windowing error is returned
// with the frames before the failing one stored.
Result<int64_t> CalcFormantSets(const samples::SamplesInterface& samples, int64_t blockStart,
                                int64_t blockEnd, int64_t firstKey, int64_t shift,
                                std::span<const double> window, double fa, double maxBandwidth,
                                double preEmphasis, int64_t order, FormantCache& cache);

}  // namespace kelmiro::app::dsp
