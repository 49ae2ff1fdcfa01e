#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelmiro::util {

// Round to nearest, halves away from zero: the rounding used everywhere in the system.
inline double roundHalfAway(double value) {
  return std::round(value);
}

// A length in samples rounded half away from zero to whole frames, limited to what a frame count
// can hold (a huge duration must not overflow).
inline int64_t roundFrames(double samples) {
  constexpr double kLimit = 0x1p62;
  return static_cast<int64_t>(std::clamp(roundHalfAway(samples), -kLimit, kLimit));
}

// A whole-number double as an integer, saturated where an absurd value would overflow; NaN is 0.
inline int64_t saturateToInt64(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -9.2e18, 9.2e18));
}

}  // namespace kelmiro::util
