#pragma once

#include <array>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/dsp/frame_reader.h"
#include "app/dsp/window.h"
#include "app/edit_history.h"
#include "app/stream/analysis_stream.h"
#include "app/track_samples.h"
#include "util/result.h"
#include "util/text_format.h"

namespace kelmiro::app {

// "error: invalid value: startPx %d; endPx %d; totalWidth %d;" unless 0 <= startPx <= endPx <=
// totalWidth.
inline Status checkPixelRange(int64_t startPx, int64_t endPx, int64_t totalWidth) {
  if (startPx < 0 || endPx < 0 || totalWidth < 0 || endPx < startPx || totalWidth < endPx) {
    return fail(util::formatMessage("error: invalid value: startPx %d; endPx %d; totalWidth %d;",
                                    startPx, endPx, totalWidth));
  }
  return {};
}

// checkPixelRange, then "error: invalid value: width %d; height %d;" for a drawing without a
// pixel to draw in.
inline Status checkPlotArea(int64_t startPx, int64_t endPx, int64_t totalWidth, int64_t height) {
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) return checked;
  const int64_t width = endPx - startPx;
  if (width <= 0 || height <= 0) {
    return fail(util::formatMessage("error: invalid value: width %d; height %d;", width, height));
  }
  return {};
}

// The pan an analysis reads: pan 0 on a one-channel file is its only channel (-1).
inline int analysedPan(const Analysis& analysis, int pan) {
  return analysis.customWavFormat.NumChannels == 1 && pan == 0 ? -1 : pan;
}

// An open file with its lock held shared, and the pan (after analysedPan) an analysis reads.
struct SharedRecord {
  AnalysisPtr record;
  std::shared_lock<std::shared_mutex> lock;
  int pan = -1;
};

// The registry lookup, then the record's shared lock; the pan is not checked.
Result<SharedRecord> lockShared(App& app, const std::string& key, int pan);
// lockShared, then checkPan.
Result<SharedRecord> lockSharedForPan(App& app, const std::string& key, int pan);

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

// What an analysis of windowed frames reads: the file's rate, the window and the frame step in
// samples at that rate, and the track of the pan.
struct FramedTrack {
  double fs = 0;
  int64_t windowLength = 0;
  int64_t shift = 0;
  std::vector<double> window;
  dsp::Track track;
};

// Under the record's shared lock: the pan (after analysedPan) checked, the window and the step of
// the setting's WindowName, WindowWidthMSec and ShiftMSec, and compute(framed)'s result. The
// lock is released on return, so the caller stores the result without holding it.
template <class Setting, class Compute>
auto withFramedTrack(Analysis& analysis, int pan, const Setting& setting, Compute&& compute)
    -> decltype(compute(std::declval<const FramedTrack&>())) {
  std::shared_lock lock(analysis.mutex);
  pan = analysedPan(analysis, pan);
  if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
  const double fs = analysis.customWavFormat.SampleRate;
  const auto windowLength = dsp::windowSamples(setting.WindowWidthMSec, fs);
  if (!windowLength) return std::unexpected(windowLength.error());
  const auto shift = dsp::shiftSamples(setting.ShiftMSec, fs);
  if (!shift) return std::unexpected(shift.error());
  auto window = dsp::CreateWindow(setting.WindowName, *windowLength);
  if (!window) return std::unexpected(window.error());
  const auto track = analysisTrack(analysis, pan);
  if (!track) return std::unexpected(track.error());
  return compute(FramedTrack{fs, *windowLength, *shift, std::move(*window), *track});
}

// An open file with its lock held shared, and the one channel an analysis reads: pan 0 on a
// one-channel file becomes -1, then checkPan, and "error: pan is center" for both channels of a
// two-channel file.
struct AnalysedTrack {
  AnalysisPtr record;
  std::shared_lock<std::shared_mutex> lock;
  int pan = -1;
  TrackSamples samples;
  ChannelData* channel = nullptr;  // holds the caches of that channel
};
Result<AnalysedTrack> openAnalysedTrack(App& app, const std::string& key, int pan);

// The visible samples [Round(startPx / totalWidth * N), Round(endPx / totalWidth * N)).
struct PixelSlice {
  int64_t start = 0;
  int64_t end = 0;
};
PixelSlice pixelSlice(int64_t startPx, int64_t endPx, int64_t totalWidth, int64_t N);

// What the drawings of the cached frames share: the analysed track (openAnalysedTrack), the
// stream emptied, then, with the channel's cacheMutex held, draw(stream, track, visible,
// sliceStart, pxPerSec) on the visible samples of pixels [startPx, endPx), which begin at sample
// sliceStart, pxPerSec being the virtual width's pixels per second of audio. Returns the
// stream's size.
template <class Draw>
Result<std::array<int64_t, 2>> drawCachedFrames(App& app, const std::string& key, int64_t startPx,
                                                int64_t endPx, int64_t totalWidth, int pan,
                                                stream::AnalysisStream& stream, Draw&& draw) {
  auto track = openAnalysedTrack(app, key, pan);
  if (!track) return std::unexpected(track.error());
  const int64_t N = track->samples->GetLen();
  const double fs = track->record->customWavFormat.SampleRate;
  stream.Clear();
  const double pxPerSec = fs * (static_cast<double>(totalWidth) / static_cast<double>(N));
  const PixelSlice slice = pixelSlice(startPx, endPx, totalWidth, N);
  const auto visible = track->samples->Slice(slice.start, slice.end);
  {
    std::lock_guard cacheLock(track->channel->cacheMutex);
    if (auto done = draw(stream, *track, *visible, slice.start, pxPerSec); !done) {
      return std::unexpected(done.error());
    }
  }
  return stream.GetSize();
}

// The channel whose caches pan -1 or 1 names; "error: channel does not exist" otherwise. Its
// fzeroCache and fsetCache are guarded by its cacheMutex.
Result<ChannelData*> getFZeroCache(Analysis& analysis, int pan);

}  // namespace kelmiro::app
