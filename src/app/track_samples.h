#pragma once

#include <utility>

#include "app/model/analysis.h"
#include "app/samples/samples.h"
#include "util/result.h"

// The samples of a pan: one channel, or both mixed.
namespace kelmiro::app {

// Pan: -1 the left (or only) channel, 0 both, 1 the right one. "error: channel does not exist"
// for a file without channels, another value, or 1 on a one-channel file.
Status checkPan(const Analysis& analysis, int pan);

// The samples an operation reads for a pan: one of the record's channels, borrowed (writing
// into it changes the file), or the mean of both channels in a buffer of its own. Valid while
// the caller holds the record's lock.
class TrackSamples {
 public:
  explicit TrackSamples(samples::SamplesInterface& borrowed) : samples_(&borrowed) {}
  explicit TrackSamples(samples::SamplesPtr mixed)
      : mixed_(std::move(mixed)), samples_(mixed_.get()) {}

  samples::SamplesInterface& operator*() const { return *samples_; }
  samples::SamplesInterface* operator->() const { return samples_; }
  // Whether this is a mix of both channels rather than one of the record's own buffers.
  bool isMixed() const { return mixed_ != nullptr; }

 private:
  samples::SamplesPtr mixed_;
  samples::SamplesInterface* samples_;
};

// The buffer for a pan (after checkPan): pan 0 on two channels mixes them on the 16-bit scale
// into a copy of the left buffer's kind.
Result<TrackSamples> getTrackSamples(Analysis& analysis, int pan);

}  // namespace kelmiro::app
