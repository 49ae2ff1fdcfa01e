/*
 * Runs the F0 analysis for drawing and edits its cached frames afterwards. GetFZeros checks the
 * pixel range, then lets drawCachedFrames pick the visible samples and the channel. processFZero
 * low-passes those samples at AnaMaxHz, walks their loud blocks and computes frames through the
 * map, which is keyed by frame index, handing each block to an FZeroDrawer. The two Update
 * operations share withCachedRange. It resolves the record and the channel, works out the frame
 * step in samples and holds the channel's cacheMutex while a callback rewrites cached entries in
 * place.
 */
#include "app/fzero.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "app/analysis_track.h"
#include "app/dsp/frame_grid.h"
#include "app/dsp/fzero_search.h"
#include "app/dsp/loud_blocks.h"
#include "app/stream/stream_bundle.h"

namespace kelmiro::app {
namespace {

// What the two time-range operations share: the record, the analysed pan's channel and the
// frame step. The record's lock is held shared by the caller of `run`.
template <class F>
Status withCachedRange(App& app, const std::string& key, double shiftMSec, int pan, F&& run) {
  // The later calls use the pan that lockSharedForPan settles on, not the caller's value.
  auto opened = lockSharedForPan(app, key, pan);
  if (!opened) return std::unexpected(opened.error());
  Analysis& analysis = *opened->record;
  // The cache first: it refuses pan 0 before a mix of both channels is made for nothing.
  auto channel = getFZeroCache(analysis, opened->pan);
  if (!channel) return std::unexpected(channel.error());
  auto samples = getTrackSamples(analysis, opened->pan);
  if (!samples) return std::unexpected(samples.error());
  const double fs = analysis.customWavFormat.SampleRate;
  // The frame step in samples for shiftMSec at this rate. If it cannot be computed, the call ends
  // before the cache lock is taken.
  auto r = dsp::frameShift(shiftMSec, fs);
  if (!r) return std::unexpected(r.error());
  // The cache lock is taken last, after every step that can fail, and is held until run returns.
  // The callback's edits therefore finish before another holder of cacheMutex can touch the same
  // map.
  std::lock_guard cacheLock((*channel)->cacheMutex);
  return run(**samples, (*channel)->fzeroCache, fs, *r);
}

}  // namespace

Status processFZero(stream::AnalysisStream& stream, const Analysis& analysis,
                    const samples::SamplesInterface& samples, int64_t sliceStart,
                    std::map<int64_t, dsp::FZero>& cache, plot::FZeroInterface& consumer,
                    const FZeroSetting& setting) {
  const double fs = analysis.customWavFormat.SampleRate;
  auto lags = dsp::lagRange(setting.AnaMinHz, setting.AnaMaxHz, fs);
  if (!lags) return std::unexpected(lags.error());
  auto shift = dsp::frameShift(setting.ShiftMSec, fs);
  if (!shift) return std::unexpected(shift.error());
  // The low-passed copy covers the whole given slice, from 0 to GetLen, with its cutoff at
  // AnaMaxHz. Both the block search and the frame computation read this copy, not the raw samples.
  auto lp = dsp::createLP16bitsSamps(samples, 0, samples.GetLen(), fs,
                                     static_cast<double>(setting.AnaMaxHz));
  if (!lp) return std::unexpected(lp.error());
  const samples::SamplesInterface& low = **lp;

  return dsp::forEachLoudBlock(
      low, 16, fs, setting.DataLevel, sliceStart, fs, *shift, setting.ShiftMSec,
      [&](int64_t blockStart, int64_t blockEnd, int64_t firstKey) {
        const auto frames = dsp::CalcFZeros(low, blockStart, blockEnd, firstKey, *shift,
                                            lags->minLag, lags->maxLag, cache, fs);
        return consumer.UseFZeroData(stream, frames, firstKey);
      });
}

Result<std::array<int64_t, 2>> GetFZeros(App& app, const std::string& key, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const FZeroSetting& setting, int pan) {
  // A bad pixel range is refused before any record is locked or any stream is filled.
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) {
    return std::unexpected(checked.error());
  }
  return drawCachedFrames(
      app, key, startPx, endPx, totalWidth, pan, app.streamBundle->FZero,
      [&](stream::AnalysisStream& stream, AnalysedTrack& track,
          const samples::SamplesInterface& visible, int64_t sliceStart, double pxPerSec) {
        // A new drawer per request, built from this request's pixel range, height and setting, and
        // from the pxPerSec that drawCachedFrames supplies.
        plot::FZeroDrawer drawer(startPx, endPx, totalWidth, height, setting, pxPerSec);
        return processFZero(stream, *track.record, visible, sliceStart, track.channel->fzeroCache,
                            drawer, setting);
      });
}

Status UpdateFZeroFrequency(App& app, const std::string& key, double startSec, double endSec,
                            const FZeroSetting& setting, int pan) {
  return withCachedRange(
      app, key, setting.ShiftMSec, pan,
      [&](const samples::SamplesInterface& samples, std::map<int64_t, dsp::FZero>& cache, double fs,
          int64_t r) -> Status {
        auto lags = dsp::lagRange(setting.AnaMinHz, setting.AnaMaxHz, fs);
        if (!lags) return std::unexpected(lags.error());
        const int64_t length = samples.GetLen();
        // The loop below visits only keys already in the map from first to last, so no frame is
        // created.
        const dsp::KeyRange keys = dsp::keysOfSeconds(startSec, endSec, fs, r);
        std::vector<double> segment;
        for (auto it = cache.lower_bound(keys.first); it != cache.end() && it->first <= keys.last;
             ++it) {
          // A key times the step gives the frame's first sample: with r = 441, key 10 starts at
          // sample 4410.
          const int64_t A = it->first * r;
          // An imported frame beyond the channel has no samples to search.
          if (A < 0 || A >= length) continue;
          // The segment spans 2 * maxLag samples, cut at the channel's end. With length 1000, A =
          // 990 and maxLag = 40, it holds 10 samples.
          segment.resize(static_cast<size_t>(std::min(length, A + 2 * lags->maxLag) - A));
          samples.ReadAs16Bit(A, A + static_cast<int64_t>(segment.size()), segment.data());
          // The whole entry is replaced by CalcFZero's result, computed from the raw samples
          // rather than from processFZero's low-passed copy.
          it->second = dsp::CalcFZero(segment, lags->minLag, lags->maxLag, fs);
        }
        return {};
      });
}

Status UpdateFZeroUVType(App& app, const std::string& key, double startSec, double endSec,
                         int32_t type, const FZeroSetting& setting, int pan) {
  return withCachedRange(app, key, setting.ShiftMSec, pan,
                         [&](const samples::SamplesInterface&, std::map<int64_t, dsp::FZero>& cache,
                             double fs, int64_t r) -> Status {
                           // The samples are not read here. Only the voicing type of each cached
                           // frame in the range changes.
                           const dsp::KeyRange keys = dsp::keysOfSeconds(startSec, endSec, fs, r);
                           for (auto it = cache.lower_bound(keys.first);
                                it != cache.end() && it->first <= keys.last; ++it) {
                             it->second.UVType = type;
                           }
                           return {};
                         });
}

}  // namespace kelmiro::app
