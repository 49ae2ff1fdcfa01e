/*
 * Builds one spectrogram image for the visible pixel range and stores it in the narrow- or
 * wide-band analysis stream. The record, the pixel range and the transform size are checked first.
 * withFramedTrack then supplies the track with its window, window length, shift and sample rate.
 * The callback maps pixels to analysis frames, computes their spectra and turns them into image
 * columns. The stream is replaced only when every step succeeds.
 */
#include "app/spectrogram.h"

#include <algorithm>

#include "app/analysis_track.h"
#include "app/dsp/spectra.h"
#include "app/edit_history.h"
#include "app/plot/spectrogram_image.h"
#include "app/stream/stream_bundle.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {

Result<std::array<int64_t, 2>> GetSpectrogram(App& app, const std::string& key, int64_t startPx,
                                              int64_t endPx, int64_t totalWidth,
                                              const SpectrogramSetting& setting, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) {
    return std::unexpected(checked.error());
  }
  if (!dsp::isTransformSize(setting.FFTPoints)) {
    return fail(util::formatMessage("error: invalid value: fftPoints %d;", setting.FFTPoints));
  }
  auto image = withFramedTrack(
      **record, pan, setting,
      [&](const FramedTrack& framed) -> Result<std::vector<std::vector<int32_t>>> {
        // Ceiling division: a track of 1000 samples with a shift of 160 gives (1000 + 159) / 160 =
        // 7 frames, the last one partial.
        const int64_t frames = (framed.track.length() + framed.shift - 1) / framed.shift;
        // The frames of the visible pixels; a virtual width of 0 shows none.
        const auto frameAt = [&](int64_t px) {
          if (totalWidth == 0) return int64_t{0};
          // Pixels scale linearly to frames: with 7 frames over a virtual width of 700, pixel 300
          // maps to frame 3.
          return util::roundFrames(static_cast<double>(px) / static_cast<double>(totalWidth) *
                                   static_cast<double>(frames));
        };
        const int64_t startFrame = frameAt(startPx);
        // Capped so that rounding never asks for a frame past the track.
        const int64_t endFrame = std::min(frames, frameAt(endPx));
        const auto spectra = dsp::CalcSpectrogram(framed.track, framed.window, startFrame, endFrame,
                                                  setting.FFTPoints, framed.windowLength,
                                                  setting.PreEmphasis, framed.shift);
        if (!spectra) return std::unexpected(spectra.error());
        return plot::CalcSpectrogramPlots(*spectra, startFrame, endFrame, spectra->maxDb, framed.fs,
                                          setting);
      });
  if (!image) return std::unexpected(image.error());
  stream::AnalysisStream& out = setting.IsNarrow ? app.streamBundle->NSPC : app.streamBundle->WSPC;
  out.Set(std::move(*image));
  return out.GetSize();
}

}  // namespace kelmiro::app
