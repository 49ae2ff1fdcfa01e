#pragma once

#include "app/app.h"
#include "app/dsp/frame_reader.h"
#include "app/util/result.h"

namespace kelmiro::app {

// The samples an analysis reads for a pan (after checkPan): one channel, or for pan 0 on two
// channels their mean, mixed only where frames are read instead of over the whole file. Valid
// while the caller holds the record's lock.
inline Result<dsp::Track> analysisTrack(Analysis& analysis, int pan) {
  if (pan == 0 && analysis.customWavFormat.NumChannels > 1 && analysis.rightCh) {
    const auto& left = *analysis.leftCh->allSamps;
    const auto& right = *analysis.rightCh->allSamps;
    if (left.GetLen() != right.GetLen()) return fail("different sample size between channels");
    return dsp::Track(left, right);
  }
  auto track = getTrackSamples(analysis, pan);
  if (!track) return std::unexpected(track.error());
  return dsp::Track(**track);
}

}  // namespace kelmiro::app
