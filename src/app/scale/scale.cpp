/*
 * Converts between pixels and values on linear or base-10 logarithmic scales, and between
 * frequencies and image rows, and checks frequency ranges before drawing. Every conversion to an
 * integer goes through truncToInt64, so an empty range or a logarithm of zero saturates or becomes
 * 0 instead of causing an undefined cast.
 */
#include "app/scale/scale.h"

#include <cmath>
#include <cstdint>

#include "util/text_format.h"

namespace kelmiro::app::scale {
namespace {

// Truncation toward zero that stays defined for values no pixel can take (a logarithm of 0,
// an empty range): they saturate, and NaN becomes 0.
int64_t truncToInt64(double v) {
  if (std::isnan(v)) return 0;
  // 9223372036854775807.0 rounds to 2^63 as a double, so this test catches every value too large
  // for the cast.
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

int64_t floorToInt64(double v) {
  return truncToInt64(std::floor(v));
}

}  // namespace

// Multiplying the natural logarithm by this constant gives log10, so the result is 20
// log10(32768), about 90.3 dB.
const double FullScaleDb = 0.4342944819032518 * std::log(32768.0) * 20;

double Scale::Px2Val(int64_t px) const {
  if (isLog) return Px2logVal(px);
  const double lo = static_cast<double>(minVal), hi = static_cast<double>(maxVal);
  return lo + (static_cast<double>(px) / static_cast<double>(pxLen)) * (hi - lo);
}

int64_t Scale::Val2Px(int64_t v) const {
  if (isLog) return logVal2Px(v);
  const double lo = static_cast<double>(minVal), span = static_cast<double>(maxVal) - lo;
  // Written as !(span > 0) so that a NaN span also returns 0.
  if (!(span > 0)) return 0;
  // Adding 0.5 before truncating rounds non-negative results to the nearest pixel: with minVal 0,
  // maxVal 300, pxLen 200 and v 100, 66.67 + 0.5 gives 67.
  return truncToInt64((static_cast<double>(v) - lo) / span * static_cast<double>(pxLen) + 0.5);
}

double Scale::Px2logVal(int64_t px) const {
  const double lo = std::log10(static_cast<double>(minVal));
  const double hi = std::log10(static_cast<double>(maxVal));
  return std::pow(10, lo + (static_cast<double>(px) / static_cast<double>(pxLen)) * (hi - lo));
}

int64_t Scale::logVal2Px(int64_t v) const {
  const double lo = std::log10(static_cast<double>(minVal));
  const double hi = std::log10(static_cast<double>(maxVal));
  return truncToInt64(
      (std::log10(static_cast<double>(v)) - lo) / (hi - lo) * static_cast<double>(pxLen) + 0.5);
}

int64_t Hz2Row(double f, double lo, double hi, int64_t height, bool isLog) {
  if (f <= lo) return height - 1;
  if (f >= hi) return 0;
  const double h = static_cast<double>(height);
  // Row 0 is hi: with lo 0, hi 1000, height 100 and f 250, floor(100 × 0.75) gives row 75.
  if (!isLog) return floorToInt64(h * (1 - (f - lo) / (hi - lo)));
  return floorToInt64((1 - (std::log10(f) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))) *
                      h);
}

Status Hz2RowCheck(double lo, double hi, bool isLog, bool checkSpan) {
  const auto invalid = [&] {
    return fail(util::formatMessage("error: invalid value: min %vHz; max %vHz", lo, hi));
  };
  if (isLog && (lo < 1 || hi < 1)) return invalid();
  if (checkSpan) {
    const double span = isLog ? std::log10(hi) - std::log10(lo) : hi - lo;
    // The negated comparison also refuses a NaN span.
    if (!(span > 0)) return invalid();
  }
  return {};
}

}  // namespace kelmiro::app::scale
