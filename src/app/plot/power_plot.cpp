/*
 * Builds the level polyline of the power drawing as [x, y] pairs. Levels are shifted by the
 * full-scale dB and mapped linearly onto rows with MaxDecibel at the top; -infinity marks silence
 * and drops the line to the bottom row. Wide frames get one point each plus interpolated edges;
 * narrow frames are averaged per pixel column.
 */
#include "app/plot/power_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/scale/scale.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::plot {
namespace {

using util::roundHalfAway;

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// A coordinate truncated toward zero, saturated at the 32-bit range of a stream value.
int32_t coordinate(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// min() that passes a NaN operand on, so that an undefined level stays undefined.
double nanMin(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  return std::min(a, b);
}

}  // namespace

Result<std::vector<std::vector<int32_t>>> CalcPowerPlots(std::span<const double> levels,
                                                         int64_t height, double pxPerFrame,
                                                         const PowerSetting& setting, int64_t width,
                                                         double offsetPx) {
  const double maxDb = setting.MaxDecibel;
  // Written negated so that a NaN MaxDecibel is refused too.
  if (!(maxDb > 0)) {
    return fail(util::formatMessage("error: invalid value: maxDecibel %v;", maxDb));
  }
  const double h = static_cast<double>(height);
  const double full = scale::FullScaleDb;
  const auto rowOf = [&](double v) {
    // Example: with height 100 and v + full equal to half of maxDb, the row is floor(0.5 * 100) =
    // 50; values above maxDb clamp to row 0.
    return coordinate(std::floor((1 - nanMin(v + full, maxDb) / maxDb) * h));
  };
  std::vector<std::vector<int32_t>> points;
  const auto add = [&](double x, int32_t y) { points.push_back({coordinate(x), y}); };
  const int32_t bottom = coordinate(h);
  const size_t n = levels.size();
  // Both edge interpolations need two levels, so fewer yield an empty polyline.
  if (n < 2) return points;

  if (pxPerFrame > 1) {
    // One point per frame; the edges are interpolated between the two outermost frames.
    const auto at = [&](size_t i) { return static_cast<double>(i) * pxPerFrame + offsetPx; };
    bool valid = levels[0] != kMinusInfinity && levels[1] != kMinusInfinity;
    if (valid) {
      // t is the part of frame 0 hidden left of x = 0: offsetPx -3 and 4 px per frame give t 0.75,
      // mixing 0.25 of levels[0] with 0.75 of levels[1].
      const double t = -offsetPx / pxPerFrame;
      add(0, rowOf(levels[1] * t + levels[0] * (1 - t)));
    }
    // Level i + 1 is plotted at frame i + 2's x; a run of silent frames adds one bottom point
    // where it starts and another, just before the next level, where it ends.
    for (size_t i = 0; i + 2 < n; ++i) {
      const double p = levels[i + 1];
      if (p == kMinusInfinity) {
        if (valid) add(at(i + 2), bottom);
        valid = false;
      } else {
        if (!valid) add(at(i + 1), bottom);
        add(at(i + 2), rowOf(p));
        valid = true;
      }
    }
    if (levels[n - 1] != kMinusInfinity && levels[n - 2] != kMinusInfinity) {
      const double w = static_cast<double>(width);
      // The width cancels: t reduces to (-1 - offsetPx) / pxPerFrame.
      const double t = ((w - 1) - (offsetPx + w)) / pxPerFrame;
      add(w - 1, rowOf(levels[n - 1] * t + levels[n - 2] * (1 - t)));
    }
    return points;
  }

  // One point per pixel column: the mean of its frames, placed at the next column's x.
  int64_t column = static_cast<int64_t>(std::trunc(offsetPx));
  double sum = 0;
  int64_t count = 0;
  bool valid = false;
  const auto pixelOf = [&](size_t i) {
    return static_cast<int64_t>(
        std::clamp(roundHalfAway(static_cast<double>(i) * pxPerFrame + offsetPx), -9.2e18, 9.2e18));
  };
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = pixelOf(i);
    if (x == column || count == 0) {
      sum += levels[i];
      ++count;
      column = x;
      continue;
    }
    const double m = nanMin(sum / static_cast<double>(count) + full, maxDb);
    const double px = static_cast<double>(x);
    // A single silent frame makes the column's sum, and so its mean, -infinity.
    if (m == kMinusInfinity) {
      add(px, bottom);
      valid = false;
    } else {
      if (!valid && x - 1 >= 0) add(px - 1, bottom);
      add(px, coordinate(std::floor((1 - m / maxDb) * h)));
      valid = true;
    }
    column = x;
    sum = levels[i];
    count = 1;
  }
  // The last column is skipped when its sum is exactly 0, and its row scales by height - 1 instead
  // of height.
  if (sum != 0) {
    const double px = static_cast<double>(pixelOf(n - 1));
    const double m = nanMin(sum / static_cast<double>(count) + full, maxDb);
    add(px, m == kMinusInfinity ? bottom : coordinate(std::floor((h - 1) * (1 - m / maxDb))));
  }
  return points;
}

}  // namespace kelmiro::app::plot
