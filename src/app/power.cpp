/*
 * Computes the power contour of the visible part of an analysis track. Pixels map to samples, and
 * samples map to whole frames of `shift` samples. The frames' levels then go to the power plot
 * with the pixel scale and offset that place them in the tile.
 */
#include "app/power.h"

#include "app/analysis_track.h"
#include "app/dsp/frame_power.h"
#include "app/edit_history.h"
#include "app/plot/power_plot.h"
#include "app/stream/stream_bundle.h"
#include "util/rounding.h"

namespace kelmiro::app {

Result<std::array<int64_t, 2>> GetPowers(App& app, const std::string& key, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const PowerSetting& setting, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  if (auto checked = checkPlotArea(startPx, endPx, totalWidth, height); !checked) {
    return std::unexpected(checked.error());
  }
  auto points = withFramedTrack(
      **record, pan, setting,
      [&](const FramedTrack& framed) -> Result<std::vector<std::vector<int32_t>>> {
        const int64_t shift = framed.shift;
        const int64_t n = framed.track.length();
        const double total = static_cast<double>(totalWidth), length = static_cast<double>(n);
        // Pixels become samples by their share of the virtual width: with totalWidth 1000, 48000
        // samples and startPx 250, u is 12000.
        const int64_t u = util::roundFrames(static_cast<double>(startPx) / total * length);
        const int64_t w = util::roundFrames(static_cast<double>(endPx) / total * length);
        // `first` rounds down and `end` rounds up, so a frame that is only partly in view is still
        // computed.
        const int64_t first = u / shift;
        const int64_t end = (w + shift - 1) / shift;
        const auto levels =
            dsp::CalcPowers(framed.track, framed.window, first * shift, end - first, shift);
        if (!levels) return std::unexpected(levels.error());
        // The whole width is spread over ceil(n / shift) frames: 48000 samples at shift 480 is 100
        // frames, 10 px each at width 1000.
        const double pxPerFrame = total / static_cast<double>((n + shift - 1) / shift);
        // Since first * shift is at most u, this is 0 or negative: how far left of the tile's edge
        // the first frame begins.
        const double offsetPx = static_cast<double>(first * shift - u) * total / length;
        return plot::CalcPowerPlots(*levels, height, pxPerFrame, setting, endPx - startPx,
                                    offsetPx);
      });
  if (!points) return std::unexpected(points.error());
  app.streamBundle->Power.Set(std::move(*points));
  return app.streamBundle->Power.GetSize();
}

}  // namespace kelmiro::app
