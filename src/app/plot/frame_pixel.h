#pragma once

#include <cstdint>

#include "util/rounding.h"

namespace kelmiro::app::plot {

// Where the drawings put the frame of key `key`: Round(key * pxPerFrame) - startPx.
inline int64_t framePixel(int64_t key, double pxPerFrame, int64_t startPx) {
  return static_cast<int64_t>(util::roundHalfAway(static_cast<double>(key) * pxPerFrame)) - startPx;
}

}  // namespace kelmiro::app::plot
