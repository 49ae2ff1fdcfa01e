#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "app/analysis_track.h"
#include "app/app.h"
#include "app/dsp/fzero.h"
#include "app/model/setting_records.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operations of the F0 analysis. Each holds the record's lock shared and the channel's
// cacheMutex for its whole run, so a request computes each frame once and a cache clear or an
// import waits for the request that fills the cache instead of mixing frames of two settings.

// Analyses the loud blocks of pixels [startPx, endPx) of a drawing totalWidth pixels wide (one
// channel; pan 0 only on a one-channel file) and fills "/stream/fzero" with the rows [x, y,
// voicing type]; returns the stream's size.
Result<std::array<int64_t, 2>> GetFZeros(App& app, const std::string& path, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const FZeroSetting& setting, int pan);

// Searches the cached frames of [startSec, endSec] again, in the setting's AnaMinHz ... AnaMaxHz,
// on the channel's samples as they are (no low-pass). Frames that are not cached, or lie beyond
// the channel (possible after an import), are left alone.
Status UpdateFzeroFrq(App& app, const std::string& path, double startSec, double endSec,
                      const FZeroSetting& setting, int pan);

// Sets the voicing type of the cached frames of [startSec, endSec]; creates no frames.
Status UpdateFZeroUVType(App& app, const std::string& path, double startSec, double endSec,
                         int32_t type, const FZeroSetting& setting, int pan);

// Shared by the analyses and their files.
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
Result<AnalysedTrack> openAnalysedTrack(App& app, const std::string& path, int pan);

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
Result<std::array<int64_t, 2>> drawCachedFrames(App& app, const std::string& path, int64_t startPx,
                                                int64_t endPx, int64_t totalWidth, int pan,
                                                stream::AnalysisStream& stream, Draw&& draw) {
  auto track = openAnalysedTrack(app, path, pan);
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

// Analyses the loud blocks of `samples` (which begin at sample sliceStart of the channel) into
// the cache and hands each block's frames to the consumer. The caller holds the record's lock
// and the cache's channel's cacheMutex.
Status processFZero(stream::AnalysisStream& stream, const Analysis& analysis,
                    const samples::SamplesInterface& samples, int64_t sliceStart,
                    std::map<int64_t, dsp::FZero>& cache, dsp::FZeroInterface& consumer,
                    const FZeroSetting& setting);

// The loud blocks the F0 and formant analyses read, in order: spans of 25 ms above dataLevel (dB
// up to full scale) with margins of 10 ms, searched in `samples` at `rate` on the scale of
// `bits`. block(blockStart, blockEnd, firstKey) gets each with the key of its first frame on the
// grid of `shift` samples (firstFrameKey, the samples beginning at sample sliceStart of the
// channel at fs); the first error stops the search and is returned.
Status forEachLoudBlock(const samples::SamplesInterface& samples, int bits, double rate,
                        double dataLevel, int64_t sliceStart, double fs, int64_t shift,
                        double shiftMSec,
                        const std::function<Status(int64_t, int64_t, int64_t)>& block);

// The frame step in samples, Round(shiftMSec / 1000 * fs); "error: invalid value: shiftMSec %v;"
// when it is not positive (the frame arithmetic divides by it).
Result<int64_t> frameShift(double shiftMSec, double fs);

}  // namespace kelmiro::app
