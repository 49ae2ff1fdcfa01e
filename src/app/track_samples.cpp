/*
 * Checks a pan against the file's channel count and gives the samples it names. A single channel
 * is borrowed from the record. Pan 0 on a two-channel file yields a cloned buffer filled block by
 * block with the mean of both channels.
 */
#include "app/track_samples.h"

#include <algorithm>
#include <array>
#include <span>

namespace kelmiro::app {

Status checkPan(const Analysis& analysis, int pan) {
  const uint16_t channels = analysis.customWavFormat.NumChannels;
  // Any channel count above zero accepts pans -1 and 0.
  if (channels == 0 || pan < -1 || pan > 1 || (channels == 1 && pan == 1)) {
    return fail("error: channel does not exist");
  }
  return {};
}

Result<TrackSamples> getTrackSamples(Analysis& analysis, int pan) {
  if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
  samples::SamplesInterface& left = *analysis.leftCh->allSamps;
  // When the format says two channels but there is no right buffer, the one-channel path below
  // serves pans -1 and 0 with the left buffer.
  if (analysis.customWavFormat.NumChannels > 1 && analysis.rightCh) {
    samples::SamplesInterface& right = *analysis.rightCh->allSamps;
    if (pan == -1) return TrackSamples(left);
    if (pan == 1) return TrackSamples(right);
    if (left.GetLen() != right.GetLen()) return fail("different sample size between channels");
    // The clone gives a buffer of the left buffer's kind; every frame of it is overwritten below.
    auto mixed = left.Clone();
    // Mixing 4096 frames at a time needs only two fixed buffers.
    constexpr int64_t kBlock = 4096;
    std::array<double, kBlock> l;
    std::array<double, kBlock> r;
    for (int64_t start = 0; start < left.GetLen(); start += kBlock) {
      const int64_t n = std::min(kBlock, left.GetLen() - start);
      left.ReadAs16Bit(start, start + n, l.data());
      right.ReadAs16Bit(start, start + n, r.data());
      // The mean on the 16-bit scale, so left 1000 and right -200 give 400.
      for (int64_t i = 0; i < n; ++i) l[i] = (l[i] + r[i]) * 0.5;
      mixed->WriteFrom16Bit(start, std::span(l.data(), static_cast<size_t>(n)));
    }
    return TrackSamples(std::move(mixed));
  }
  if (pan == 1) return fail("error: channel does not exist");
  return TrackSamples(left);
}

}  // namespace kelmiro::app
