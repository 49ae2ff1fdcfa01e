#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// The samples an analysis reads on the 16-bit scale: one channel, or the mean of both channels
// of a file computed only for the frames read (stored as the left buffer's kind stores it, as a
// whole mixed track would be). Reading may happen on several threads at once while the owner of
// the buffers holds its lock.
class Track {
 public:
  explicit Track(const samples::SamplesInterface& channel) : left_(&channel) {}
  Track(const samples::SamplesInterface& left, const samples::SamplesInterface& right)
      : left_(&left), right_(&right) {}

  int64_t length() const { return left_->GetLen(); }
  // Samples [a, b), with 0 <= a <= b <= length().
  void read(int64_t a, int64_t b, double* out) const;

 private:
  const samples::SamplesInterface* left_;
  const samples::SamplesInterface* right_ = nullptr;
};

// Windowed frames of a track, as Windowing16bitsValue cuts them, reading the samples in blocks
// so that frames that overlap do not read their common samples again, and frames far apart do
// not read the gaps between them. One reader per thread.
class FrameReader {
 public:
  // `step` is the usual distance between the starts of consecutive frames.
  FrameReader(const Track& track, std::span<const double> window, int64_t step);

  // out[i] = sample(start + i) * window[i] for i < min(|window|, |out|), zero before the first
  // and after the last sample, the rest of out zero; the windowing messages for a start beyond
  // the last sample or further before the first than out is long.
  Status frame(int64_t start, std::span<double> out);

  int64_t length() const { return track_.length(); }

 private:
  // Makes samples [a, b) available in the block.
  void load(int64_t a, int64_t b);

  const Track& track_;
  std::span<const double> window_;
  bool dense_;  // frames overlap: read ahead in large blocks
  std::vector<double> block_;
  int64_t blockStart_ = 0;
  int64_t blockEnd_ = 0;
};

// Runs part(begin, end) over [0, count) split into consecutive parts, one per core when there
// are at least minPerPart items for each, the first part on the calling thread. Returns the
// error of the earliest failing part.
Status forEachPart(int64_t count, int64_t minPerPart,
                   const std::function<Status(int64_t begin, int64_t end)>& part);

// Round(ms / 1000 * fs) samples of an analysis' frame step; a step that rounds to no sample
// (or less) cannot advance and is refused.
Result<int64_t> shiftSamples(double shiftMSec, double fs);

// The longest analysis window and the largest transform: far beyond what the settings offer
// (1000 ms, 8192 points), and small enough that their work lists are always allocated.
inline constexpr int64_t kMaxWindowSamples = int64_t{1} << 24;
inline constexpr int64_t kMaxTransformSize = int64_t{1} << 16;

// Round(ms / 1000 * fs) samples of an analysis window. A window beyond kMaxWindowSamples (or a
// width so large that it has no sample count) is refused naming the width; a window too short
// for its function is left to CreateWindow to refuse.
Result<int64_t> windowSamples(double windowWidthMSec, double fs);

// Whether n is a transform size of the analyses: a power of two from 2 to kMaxTransformSize.
bool isTransformSize(int64_t n);

}  // namespace kelmiro::app::dsp
