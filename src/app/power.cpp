#include "app/power.h"

#include <shared_mutex>

#include "app/analysis_track.h"
#include "app/dsp/power.h"
#include "app/dsp/window.h"
#include "app/edit_history.h"
#include "app/stream/stream_bundle.h"
#include "app/util/text_format.h"

namespace kelmiro::app {

using kelmiro::util::formatMessage;

Result<std::array<int64_t, 2>> GetPowers(App& app, const std::string& key, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const PowerSetting& setting, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  if (auto checked = checkPixelRange(startPx, endPx, totalWidth); !checked) {
    return std::unexpected(checked.error());
  }
  const int64_t width = endPx - startPx;
  if (width <= 0 || height <= 0) {
    return fail(formatMessage("error: invalid value: width %d; height %d;", width, height));
  }
  Analysis& analysis = **record;
  std::vector<std::vector<int32_t>> points;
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

    const int64_t n = track->length();
    const double total = static_cast<double>(totalWidth), length = static_cast<double>(n);
    const int64_t u = roundFrames(static_cast<double>(startPx) / total * length);
    const int64_t w = roundFrames(static_cast<double>(endPx) / total * length);
    const int64_t first = u / *shift;
    const int64_t end = (w + *shift - 1) / *shift;
    const auto levels = dsp::CalcPowers(*track, *window, first * *shift, end - first, *shift);
    if (!levels) return std::unexpected(levels.error());
    const double pxPerFrame = total / static_cast<double>((n + *shift - 1) / *shift);
    const double offsetPx = static_cast<double>(first * *shift - u) * total / length;
    auto plots = dsp::CalcPowerPlots(*levels, height, pxPerFrame, setting, width, offsetPx);
    if (!plots) return std::unexpected(plots.error());
    points = std::move(*plots);
  }
  app.streamBundle->Power.Set(std::move(points));
  return app.streamBundle->Power.GetSize();
}

}  // namespace kelmiro::app
