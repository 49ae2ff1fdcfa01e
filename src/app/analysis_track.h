#pragma once

#include "app/app.h"
#include "app/dsp/frame_reader.h"
#include "app/util/result.h"
#include "app/util/text_format.h"

namespace kelmiro::app {

// "error: invalid value: startPx %d; endPx %d; totalWidth %d;" unless 0 <= startPx <= endPx <=
// totalWidth.
inline Status checkPixelRange(int64_t startPx, int64_t endPx, int64_t totalWidth) {
  if (startPx < 0 || endPx < 0 || totalWidth < 0 || endPx < startPx || totalWidth < endPx) {
    return fail(kelmiro::util::formatMessage(
        "error: invalid value: startPx %d; endPx %d; totalWidth %d;", startPx, endPx, totalWidth));
  }
  return {};
}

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
