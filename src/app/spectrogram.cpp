#include "app/spectrogram.h"

#include <algorithm>
#include <shared_mutex>

#include "app/analysis_track.h"
#include "app/dsp/spectrogram.h"
#include "app/dsp/window.h"
#include "app/edit_history.h"
#include "app/stream/stream_bundle.h"
#include "app/util/text_format.h"

namespace kelmiro::app {

using kelmiro::util::formatMessage;

Result<std::array<int64_t, 2>> GetSpectrogram(App& app, const std::string& key, int64_t startPx,
                                              int64_t endPx, int64_t totalWidth,
                                              const SpectrogramSetting& setting, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) {
    return std::unexpected(checked.error());
  }
  if (!dsp::isTransformSize(setting.FFTPoints)) {
    return fail(formatMessage("error: invalid value: fftPoints %d;", setting.FFTPoints));
  }
  Analysis& analysis = **record;
  std::vector<std::vector<int32_t>> image;
  {
    std::shared_lock lock(analysis.mutex);
    if (analysis.customWavFormat.NumChannels == 1 && pan == 0) pan = -1;
    if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
    const double fs = analysis.customWavFormat.SampleRate;
    const int64_t windowLength = roundFrames(setting.WindowWidthMSec / 1000 * fs);
    const auto shift = dsp::shiftSamples(setting.ShiftMSec, fs);
    if (!shift) return std::unexpected(shift.error());
    const auto window = dsp::CreateWindow(setting.WindowName, windowLength);
    if (!window) return std::unexpected(window.error());
    const auto track = analysisTrack(analysis, pan);
    if (!track) return std::unexpected(track.error());

    const int64_t frames = (track->length() + *shift - 1) / *shift;
    // The frames of the visible pixels; a virtual width of 0 shows none.
    const auto frameAt = [&](int64_t px) {
      if (totalWidth == 0) return int64_t{0};
      return roundFrames(static_cast<double>(px) / static_cast<double>(totalWidth) *
                         static_cast<double>(frames));
    };
    const int64_t startFrame = frameAt(startPx);
    const int64_t endFrame = std::min(frames, frameAt(endPx));
    const auto spectra =
        dsp::CalcSpectrogram(*track, *window, startFrame, endFrame, setting.FFTPoints, windowLength,
                             setting.PreEmphasis, *shift);
    if (!spectra) return std::unexpected(spectra.error());
    auto plots =
        dsp::CalcSpectrogramPlots(*spectra, startFrame, endFrame, spectra->maxDb, fs, setting);
    if (!plots) return std::unexpected(plots.error());
    image = std::move(*plots);
  }
  stream::AnalysisStream& out = setting.IsNarrow ? app.streamBundle->NSPC : app.streamBundle->WSPC;
  out.Set(std::move(image));
  return out.GetSize();
}

}  // namespace kelmiro::app
