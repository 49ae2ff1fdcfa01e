/*
 * Turns a magnitude spectrum and its envelope into (x, y, kind) points. The view's Hz range
 * becomes a bin range on the x scale and its dB range becomes the y scale. Each bin below the
 * range's top that the spectrum holds gives a spectrum point, plus an envelope point where the
 * envelope reaches that bin.
 */
#include "app/plot/spectrum_plot.h"

#include <algorithm>
#include <cmath>

#include "app/scale/scale.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::plot {
namespace {

using util::formatMessage;
using util::roundHalfAway;
using util::saturateToInt64;

// Clamping before the cast holds an off-range pixel at the 16-bit edge instead of letting it wrap.
int16_t to16(double v) {
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

Result<std::vector<int16_t>> CalcSpectrumAndCepstrumPlots(std::span<const double> spectrum,
                                                          std::span<const double> envelope,
                                                          int64_t fftPoints, int64_t width,
                                                          int64_t height, double fs,
                                                          const STSViewSetting& view) {
  double lo = view.DispMinHz;
  // A log axis cannot place 0 Hz, so a range that starts there starts at 1 Hz instead.
  if (view.IsLogScale && lo <= 0) lo = 1;
  if (lo >= view.DispMaxHz) {
    return fail(formatMessage("error: invalid value: minHz %v; maxHz %v;", lo, view.DispMaxHz));
  }
  if (view.DispMinDb >= view.DispMaxDb) {
    return fail(
        formatMessage("error: invalid value: minDb %v; maxDb %v;", view.DispMinDb, view.DispMaxDb));
  }
  const double half = static_cast<double>(fftPoints) * 0.5;
  const double nyquist = fs * 0.5;
  // Hz becomes a bin as lo / nyquist * half: at fs 48000 and 1024 points, 1000 Hz is 1000 / 24000
  // * 512 = 21.33, rounded to bin 21.
  int64_t lowBin = saturateToInt64(roundHalfAway(lo / nyquist * half));
  if (view.IsLogScale && lowBin <= 0) lowBin = 1;
  const int64_t highBin = saturateToInt64(roundHalfAway(view.DispMaxHz / nyquist * half));
  const scale::Scale x{width, lowBin, highBin, view.IsLogScale};
  const scale::Scale y{height, saturateToInt64(roundHalfAway(view.DispMinDb)),
                       saturateToInt64(roundHalfAway(view.DispMaxDb)), false};
  const double h = static_cast<double>(height);
  // The dB scale grows upward from its minimum, so the row is height minus its pixel. A level
  // above DispMaxDb gives a negative row, which is held at 0.
  const auto rowOf = [&](double level) -> int16_t {
    // Silence has no level: below the bottom edge, as far as a 16-bit row goes.
    if (!std::isfinite(level)) return 32767;
    return to16(
        std::max(0.0, h - static_cast<double>(y.Val2Px(saturateToInt64(std::trunc(level))))));
  };

  std::vector<int16_t> coords;
  const int64_t end = std::min(static_cast<int64_t>(spectrum.size()), highBin);
  // A range reaching below 0 Hz starts its points at bin 0: there is no bin below it.
  for (int64_t k = std::max<int64_t>(lowBin, 0); k < end; ++k) {
    const int16_t px = to16(static_cast<double>(x.Val2Px(k)));
    coords.insert(coords.end(), {px, rowOf(spectrum[static_cast<size_t>(k)]), 0});
    if (k < static_cast<int64_t>(envelope.size())) {
      coords.insert(coords.end(), {px, rowOf(envelope[static_cast<size_t>(k)]), 1});
    }
  }
  return coords;
}

}  // namespace kelmiro::app::plot
