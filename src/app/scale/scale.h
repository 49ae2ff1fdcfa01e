#pragma once

#include <cstdint>

#include "util/result.h"

namespace kelmiro::app::scale {

// The level of a full-scale 16-bit signal, 20 log10(32768) dB: levels in dB relative to full
// scale are shown with this added.
extern const double FullScaleDb;

// A linear or base-10 logarithmic mapping between the values minVal ... maxVal and the pixels
// 0 ... pxLen.
struct Scale {
  int64_t pxLen = 0;
  int64_t minVal = 0;
  int64_t maxVal = 0;
  bool isLog = false;

  double Px2Val(int64_t px) const;
  // The nearest pixel of a value (negative pixels move toward zero); 0 for an empty range.
  int64_t Val2Px(int64_t v) const;
  double Px2logVal(int64_t px) const;
  int64_t logVal2Px(int64_t v) const;
};

// The row of frequency f in a drawing of `height` rows from hi (row 0) down to lo
// (row height - 1); frequencies outside the range are pinned to the edges.
int64_t Hz2Row(double f, double lo, double hi, int64_t height, bool isLog);

// The range check of a frequency drawing: "error: invalid value: min %vHz; max %vHz" when a
// logarithmic range starts below 1 Hz, or, with checkSpan, when the range is empty.
Status Hz2RowCheck(double lo, double hi, bool isLog, bool checkSpan);

}  // namespace kelmiro::app::scale
