/*
 * processFormant checks the order and resamples a slice of the visible samples down to
 * kAnalysisRate when the file's rate is above it. It turns the window width and shift into frames
 * at that rate, then walks the loud blocks of the signal. Each block's formant sets are computed
 * into the channel's cache and handed to the consumer with the block's first key. GetFormants
 * checks the plot area and runs that path through drawCachedFrames with a FormantDrawer for the
 * requested pixels. getFSetCache resolves the channel the same way the F0 cache lookup does.
 */
#include "app/formant.h"

#include "app/dsp/convert.h"
#include "app/dsp/frame_grid.h"
#include "app/dsp/frame_reader.h"
#include "app/dsp/loud_blocks.h"
#include "app/dsp/lpc_formants.h"
#include "app/dsp/window.h"
#include "app/fzero.h"
#include "app/stream/stream_bundle.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// Formants are searched below half of this rate whatever the file's rate.
constexpr uint32_t kAnalysisRate = 11025;

// The prediction order's work lists have order + 1 entries and the kernel counts in 32 bits.
constexpr int64_t kMaxOrder = 1024;

}  // namespace

Result<ChannelData*> getFSetCache(Analysis& analysis, int pan) {
  // Formant sets live on the same ChannelData as the F0 cache, so the lookup and its errors are
  // shared.
  return getFZeroCache(analysis, pan);
}

Status processFormant(stream::AnalysisStream& stream, const Analysis& analysis,
                      const samples::SamplesInterface& samples, int64_t sliceStart,
                      dsp::FormantCache& cache, plot::FormantInterface& consumer,
                      const FormantSetting& setting) {
  if (setting.Order < 1 || setting.Order > kMaxOrder) {
    return fail(util::formatMessage("error: invalid value: order %d;", setting.Order));
  }
  const util::CustomWavFormat& format = analysis.customWavFormat;
  const double fs = format.SampleRate;
  // Convert takes its buffer by move, so it is given a slice of the samples rather than the
  // caller's buffer.
  samples::SamplesPtr analysed = samples.Slice(0, samples.GetLen());
  // Only higher rates are converted; a file at or below 11025 Hz is analysed at its own rate.
  if (format.SampleRate > kAnalysisRate) {
    util::CustomWavFormat target = format;
    target.SampleRate = kAnalysisRate;
    auto converted =
        dsp::Convert(std::move(analysed), format, target, dsp::ResampleConvert(dsp::kClipDesign));
    if (!converted) return std::unexpected(converted.error());
    analysed = std::move(*converted);
  }
  // fa is the rate actually analysed, at which window and shift are measured: 44100 gives 11025,
  // while 8000 stays 8000.
  const double fa = std::min(format.SampleRate, kAnalysisRate);
  const auto windowLength = dsp::windowSamples(setting.WindowWidthMSec, fa);
  if (!windowLength) return std::unexpected(windowLength.error());
  auto window = dsp::CreateWindow(setting.WindowName, *windowLength);
  if (!window) return std::unexpected(window.error());
  auto shift = dsp::frameShift(setting.ShiftMSec, fa);
  if (!shift) return std::unexpected(shift.error());

  return dsp::forEachLoudBlock(
      *analysed, static_cast<int>(format.InternalBits), fa, setting.DataLevel, sliceStart, fs,
      *shift, setting.ShiftMSec,
      [&](int64_t blockStart, int64_t blockEnd, int64_t firstKey) -> Status {
        auto count =
            dsp::CalcFormantSets(*analysed, blockStart, blockEnd, firstKey, *shift, *window, fa,
                                 setting.MaxBandWidthHz, setting.PreEmphasis, setting.Order, cache);
        if (!count) return std::unexpected(count.error());
        return consumer.UseFormantData(stream, cache, firstKey, *count);
      });
}

Result<std::array<int64_t, 2>> GetFormants(App& app, const std::string& key, int64_t startPx,
                                           int64_t endPx, int64_t totalWidth, int64_t height,
                                           const FormantSetting& setting, int pan) {
  if (auto checked = checkPlotArea(startPx, endPx, totalWidth, height); !checked) {
    return std::unexpected(checked.error());
  }
  return drawCachedFrames(
      app, key, startPx, endPx, totalWidth, pan, app.streamBundle->Formant,
      [&](stream::AnalysisStream& stream, AnalysedTrack& track,
          const samples::SamplesInterface& visible, int64_t sliceStart, double pxPerSec) {
        plot::FormantDrawer drawer(startPx, totalWidth, endPx - startPx, height, setting, pxPerSec);
        // The track's own fsetCache is filled, so the sets stay with the channel they were
        // computed from.
        return processFormant(stream, *track.record, visible, sliceStart, track.channel->fsetCache,
                              drawer, setting);
      });
}

}  // namespace kelmiro::app
