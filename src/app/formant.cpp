#include "app/formant.h"

#include <mutex>
#include <shared_mutex>

#include "app/dsp/convert.h"
#include "app/dsp/window.h"
#include "app/fzero.h"
#include "app/scale/scale.h"
#include "app/segment/segment.h"
#include "app/stream/stream_bundle.h"
#include "app/util/text_format.h"

namespace kelmiro::app {
namespace {

// Formants are searched below half of this rate whatever the file's rate.
constexpr uint32_t kAnalysisRate = 11025;

// The prediction order's work lists have order + 1 entries and the kernel counts in 32 bits.
constexpr int64_t kMaxOrder = 1024;

}  // namespace

Result<ChannelData*> getFSetCache(Analysis& analysis, int pan) {
  return getFZeroCache(analysis, pan);
}

Status processFormant(stream::AnalysisStream& stream, const Analysis& analysis,
                      const samples::SamplesInterface& samples, int64_t sliceStart,
                      dsp::FormantCache& cache, dsp::FormantInterface& consumer,
                      const FormantSetting& setting) {
  if (setting.Order < 1 || setting.Order > kMaxOrder) {
    return fail(kelmiro::util::formatMessage("error: invalid value: order %d;", setting.Order));
  }
  const util::CustomWavFormat& format = analysis.customWavFormat;
  const double fs = format.SampleRate;
  samples::SamplesPtr analysed = samples.Slice(0, samples.GetLen());
  if (format.SampleRate > kAnalysisRate) {
    util::CustomWavFormat target = format;
    target.SampleRate = kAnalysisRate;
    auto converted =
        dsp::Convert(std::move(analysed), format, target, dsp::ResampleConvert(dsp::kClipDesign));
    if (!converted) return std::unexpected(converted.error());
    analysed = std::move(*converted);
  }
  const double fa = std::min(format.SampleRate, kAnalysisRate);
  const auto windowLength =
      static_cast<int64_t>(kelmiro::util::roundHalfAway(setting.WindowWidthMSec / 1000 * fa));
  auto window = dsp::CreateWindow(setting.WindowName, windowLength);
  if (!window) return std::unexpected(window.error());
  auto shift = frameShift(setting.ShiftMSec, fa);
  if (!shift) return std::unexpected(shift.error());

  SegmentSetting segmentation{.SpanMSec = 25,
                              .MinDataSpan = 0,
                              .SkipLimitSpan = 0,
                              .MarginMSec = 10,
                              .DataThresholdDb = setting.DataLevel - scale::FullScaleDb,
                              .SkipThresholdDb = setting.DataLevel - scale::FullScaleDb};
  const auto bits = static_cast<int>(format.InternalBits);
  for (int64_t pos = 0;;) {
    const auto [blockStart, blockEnd] =
        segment::SearchForward(segmentation, *analysed, pos, analysed->GetLen(), bits, fa);
    if (blockStart < 0 && blockEnd < 0) return {};
    // A search that does not move on would find the same block for ever.
    if (blockEnd <= pos) return {};
    pos = blockEnd;
    const int64_t firstKey =
        dsp::firstFrameKey(sliceStart, fs, blockStart - blockStart % *shift, fa, setting.ShiftMSec);
    auto count =
        dsp::CalcFormantSets(*analysed, blockStart, blockEnd, firstKey, *shift, *window, fa,
                             setting.MaxBandWidthHz, setting.PreEmphasis, setting.Order, cache);
    if (!count) return std::unexpected(count.error());
    if (auto used = consumer.UseFormantData(stream, cache, firstKey, *count); !used) return used;
  }
}

Result<std::array<int64_t, 2>> GetFormants(App& app, const std::string& path, int64_t startPx,
                                           int64_t endPx, int64_t totalWidth, int64_t height,
                                           const FormantSetting& setting, int pan) {
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) {
    return std::unexpected(checked.error());
  }
  const int64_t width = endPx - startPx;
  if (width <= 0 || height <= 0) {
    return fail(
        kelmiro::util::formatMessage("error: invalid value: width %d; height %d;", width, height));
  }
  auto track = openAnalysedTrack(app, path, pan);
  if (!track) return std::unexpected(track.error());
  const int64_t N = track->samples->GetLen();
  const double fs = track->record->customWavFormat.SampleRate;

  stream::AnalysisStream& stream = app.streamBundle->Formant;
  stream.Clear();
  dsp::FormantDrawer drawer(startPx, totalWidth, width, height, setting,
                            fs * (static_cast<double>(totalWidth) / static_cast<double>(N)));
  const PixelSlice slice = pixelSlice(startPx, endPx, totalWidth, N);
  const auto visible = track->samples->Slice(slice.start, slice.end);
  {
    std::lock_guard cacheLock(track->channel->cacheMutex);
    if (auto done = processFormant(stream, *track->record, *visible, slice.start,
                                   track->channel->fsetCache, drawer, setting);
        !done) {
      return std::unexpected(done.error());
    }
  }
  return stream.GetSize();
}

}  // namespace kelmiro::app
