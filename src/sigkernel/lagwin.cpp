#include "sigkernel/lagwin.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace kelmiro::sigkernel {
namespace {

// Truncation toward zero into 32 bits, saturating: a bandwidth so narrow that N leaves the range
// (or whose cosine rounds to 1, giving -inf) is a window of ones either way. A bandwidth beyond
// the sampling rate has no such kernel (NaN) and gets N = 0.
int32_t truncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void lagwin_modify_double(int32_t p, double* r, double bw, double fs) {
  if (bw <= 0) return;
  const double n =
      truncToInt32(-std::numbers::ln2 / (2 * std::log(std::cos(std::numbers::pi * bw / (2 * fs)))));
  double w = 1;
  for (int32_t k = 1; k <= p; ++k) {
    w = w * (n - k + 1) / (n + k);
    r[k] *= w;
  }
}

}  // namespace kelmiro::sigkernel
