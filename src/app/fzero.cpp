#include "app/fzero.h"

#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "app/scale/scale.h"
#include "app/segment/segment.h"
#include "app/stream/stream_bundle.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

int64_t roundToInt(double v) {
  return static_cast<int64_t>(util::roundHalfAway(v));
}

// The lag range of the search: Round(fs / AnaMaxHz) ... Round(fs / AnaMinHz).
struct LagRange {
  int64_t minLag = 0;
  int64_t maxLag = 0;
};

Result<LagRange> lagRange(const FZeroSetting& setting, double fs) {
  if (setting.AnaMinHz <= 0 || setting.AnaMaxHz <= 0) {
    return fail(util::formatMessage("error: invalid value: anaMinHz %d; anaMaxHz %d;",
                                    setting.AnaMinHz, setting.AnaMaxHz));
  }
  return LagRange{roundToInt(fs / static_cast<double>(setting.AnaMaxHz)),
                  roundToInt(fs / static_cast<double>(setting.AnaMinHz))};
}

// The cached keys whose frame positions A = key * r lie in the range the view's seconds
// [startSec, endSec] cover: A from b - b mod r + 2r up to c - c mod r + r.
struct KeyRange {
  int64_t first = 0;
  int64_t last = 0;
};

KeyRange keysOfSeconds(double startSec, double endSec, double fs, int64_t r) {
  // Clamped: a time far past either end (1e308 s) still covers every frame on that side.
  const int64_t b = util::roundFrames(startSec * fs), c = util::roundFrames(endSec * fs);
  return {(b - b % r) / r + 2, (c - c % r) / r + 1};
}

// What the two time-range operations share: the record, the analysed pan's channel and the
// frame step. The record's lock is held shared by the caller of `run`.
template <class F>
Status withCachedRange(App& app, const std::string& path, double shiftMSec, int pan, F&& run) {
  auto opened = lockSharedForPan(app, path, pan);
  if (!opened) return std::unexpected(opened.error());
  Analysis& analysis = *opened->record;
  // The cache first: it refuses pan 0 before a mix of both channels is made for nothing.
  auto channel = getFZeroCache(analysis, opened->pan);
  if (!channel) return std::unexpected(channel.error());
  auto samples = getTrackSamples(analysis, opened->pan);
  if (!samples) return std::unexpected(samples.error());
  const double fs = analysis.customWavFormat.SampleRate;
  auto r = frameShift(shiftMSec, fs);
  if (!r) return std::unexpected(r.error());
  std::lock_guard cacheLock((*channel)->cacheMutex);
  return run(**samples, (*channel)->fzeroCache, fs, *r);
}

}  // namespace

Result<AnalysedTrack> openAnalysedTrack(App& app, const std::string& path, int pan) {
  auto opened = lockSharedForPan(app, path, pan);
  if (!opened) return std::unexpected(opened.error());
  if (opened->pan == 0) return fail("error: pan is center");
  Analysis& analysis = *opened->record;
  auto channel = getFZeroCache(analysis, opened->pan);
  if (!channel) return std::unexpected(channel.error());
  auto samples = getTrackSamples(analysis, opened->pan);
  if (!samples) return std::unexpected(samples.error());
  return AnalysedTrack{std::move(opened->record), std::move(opened->lock), opened->pan,
                       std::move(*samples), *channel};
}

PixelSlice pixelSlice(int64_t startPx, int64_t endPx, int64_t totalWidth, int64_t N) {
  // An empty drawing shows nothing (and must not divide by its width).
  if (totalWidth == 0) return {};
  const auto at = [&](int64_t px) {
    return roundToInt(static_cast<double>(px) / static_cast<double>(totalWidth) *
                      static_cast<double>(N));
  };
  return {at(startPx), at(endPx)};
}

Result<ChannelData*> getFZeroCache(Analysis& analysis, int pan) {
  if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
  if (pan == -1 && analysis.leftCh) return analysis.leftCh.get();
  if (pan == 1 && analysis.rightCh) return analysis.rightCh.get();
  return fail("error: channel does not exist");
}

Result<int64_t> frameShift(double shiftMSec, double fs) {
  const double shift = util::roundHalfAway(shiftMSec / 1000 * fs);
  if (!(shift >= 1)) {
    return fail(util::formatMessage("error: invalid value: shiftMSec %v;", shiftMSec));
  }
  return static_cast<int64_t>(shift);
}

Status processFZero(stream::AnalysisStream& stream, const Analysis& analysis,
                    const samples::SamplesInterface& samples, int64_t sliceStart,
                    std::map<int64_t, dsp::FZero>& cache, dsp::FZeroInterface& consumer,
                    const FZeroSetting& setting) {
  const double fs = analysis.customWavFormat.SampleRate;
  auto lags = lagRange(setting, fs);
  if (!lags) return std::unexpected(lags.error());
  auto shift = frameShift(setting.ShiftMSec, fs);
  if (!shift) return std::unexpected(shift.error());
  auto lp = dsp::createLP16bitsSamps(samples, 0, samples.GetLen(), fs,
                                     static_cast<double>(setting.AnaMaxHz));
  if (!lp) return std::unexpected(lp.error());
  const samples::SamplesInterface& low = **lp;

  return forEachLoudBlock(low, 16, fs, setting.DataLevel, sliceStart, fs, *shift, setting.ShiftMSec,
                          [&](int64_t blockStart, int64_t blockEnd, int64_t firstKey) {
                            const auto frames =
                                dsp::CalcFZeros(low, blockStart, blockEnd, firstKey, *shift,
                                                lags->minLag, lags->maxLag, cache, fs);
                            return consumer.UseFZeroData(stream, frames, firstKey);
                          });
}

Status forEachLoudBlock(const samples::SamplesInterface& samples, int bits, double rate,
                        double dataLevel, int64_t sliceStart, double fs, int64_t shift,
                        double shiftMSec,
                        const std::function<Status(int64_t, int64_t, int64_t)>& block) {
  const segment::SegmentSetting segmentation{.SpanMSec = 25,
                                             .MinDataSpan = 0,
                                             .SkipLimitSpan = 0,
                                             .MarginMSec = 10,
                                             .DataThresholdDb = dataLevel - scale::FullScaleDb,
                                             .SkipThresholdDb = dataLevel - scale::FullScaleDb};
  for (int64_t pos = 0;;) {
    const auto [blockStart, blockEnd] =
        segment::SearchForward(segmentation, samples, pos, samples.GetLen(), bits, rate);
    if (blockStart < 0 && blockEnd < 0) return {};
    // A search that does not move on would find the same block for ever.
    if (blockEnd <= pos) return {};
    pos = blockEnd;
    const int64_t firstKey =
        dsp::firstFrameKey(sliceStart, fs, blockStart - blockStart % shift, rate, shiftMSec);
    if (auto done = block(blockStart, blockEnd, firstKey); !done) return done;
  }
}

Result<std::array<int64_t, 2>> GetFZeros(App& app, const std::string& path, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const FZeroSetting& setting, int pan) {
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) {
    return std::unexpected(checked.error());
  }
  return drawCachedFrames(
      app, path, startPx, endPx, totalWidth, pan, app.streamBundle->FZero,
      [&](stream::AnalysisStream& stream, AnalysedTrack& track,
          const samples::SamplesInterface& visible, int64_t sliceStart, double pxPerSec) {
        dsp::FZeroDrawer drawer(startPx, endPx, totalWidth, height, setting, pxPerSec);
        return processFZero(stream, *track.record, visible, sliceStart, track.channel->fzeroCache,
                            drawer, setting);
      });
}

Status UpdateFzeroFrq(App& app, const std::string& path, double startSec, double endSec,
                      const FZeroSetting& setting, int pan) {
  return withCachedRange(
      app, path, setting.ShiftMSec, pan,
      [&](const samples::SamplesInterface& samples, std::map<int64_t, dsp::FZero>& cache, double fs,
          int64_t r) -> Status {
        auto lags = lagRange(setting, fs);
        if (!lags) return std::unexpected(lags.error());
        const int64_t length = samples.GetLen();
        const KeyRange keys = keysOfSeconds(startSec, endSec, fs, r);
        std::vector<double> segment;
        for (auto it = cache.lower_bound(keys.first); it != cache.end() && it->first <= keys.last;
             ++it) {
          const int64_t A = it->first * r;
          // An imported frame beyond the channel has no samples to search.
          if (A < 0 || A >= length) continue;
          segment.resize(static_cast<size_t>(std::min(length, A + 2 * lags->maxLag) - A));
          samples.ReadAs16Bit(A, A + static_cast<int64_t>(segment.size()), segment.data());
          it->second = dsp::CalcFZero(segment, lags->minLag, lags->maxLag, fs);
        }
        return {};
      });
}

Status UpdateFZeroUVType(App& app, const std::string& path, double startSec, double endSec,
                         int32_t type, const FZeroSetting& setting, int pan) {
  return withCachedRange(app, path, setting.ShiftMSec, pan,
                         [&](const samples::SamplesInterface&, std::map<int64_t, dsp::FZero>& cache,
                             double fs, int64_t r) -> Status {
                           const KeyRange keys = keysOfSeconds(startSec, endSec, fs, r);
                           for (auto it = cache.lower_bound(keys.first);
                                it != cache.end() && it->first <= keys.last; ++it) {
                             it->second.UVType = type;
                           }
                           return {};
                         });
}

}  // namespace kelmiro::app
