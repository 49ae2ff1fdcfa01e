/*
 * Turns one frame into linear-prediction coefficients. sig_cor_double pre-emphasises the frame
 * into work and fills r with its autocorrelation divided by the lag-0 energy, leaving r[0] = 1.
 * cor_alp_double runs the Levinson-Durbin recursion on that r and relies on r[0] being 1.
 */
#include "sigkernel/analysis.h"

#include <cmath>
#include <cstddef>

namespace kelmiro::sigkernel {

double sig_cor_double(const double* x, double* work, double* r, double pre, int32_t p, int32_t n) {
  if (n > 0) {
    if (pre == 0) {
      for (int32_t i = 0; i < n; ++i) work[i] = x[i];
    } else {
      // Downwards, so that work may be x itself.
      for (int32_t i = n - 1; i >= 1; --i) work[i] = x[i] - pre * x[i - 1];
      work[0] = x[0];
    }
  }
  double energy = 0;
  for (int32_t i = 0; i < n; ++i) energy += work[i] * work[i];
  // An empty frame also reaches this point with energy 0, so r[0 .. p] is zeroed and r needs p + 1
  // entries even then.
  if (n <= 0 || std::fabs(energy) < 1e-10) {
    for (int32_t k = 0; k <= p; ++k) r[k] = 0;
    return 0;
  }
  r[0] = 1;
  for (int32_t k = 1; k <= p; ++k) {
    double sum = 0;
    for (int32_t j = 0; j < n - k; ++j) sum += work[j] * work[j + k];
    r[k] = sum / energy;
  }
  return energy;
}

double cor_alp_double(const double* r, double* alpha, int32_t p) {
  alpha[0] = 1;
  if (p <= 0) return 0;
  const auto silence = [&] {
    for (int32_t m = 1; m <= p; ++m) alpha[m] = 0;
    return 0.0;
  };

  alpha[1] = -r[1];
  // This is the order-1 error 1 - r1^2, relative to r[0] = 1.
  double error = 1 - r[1] * r[1];
  for (int32_t i = 2; i <= p; ++i) {
    double c = r[i];
    for (int32_t m = 1; m < i; ++m) c += alpha[m] * r[i - m];
    if (error == 0) return silence();
    const double k = c / error;
    alpha[i] = -k;
    // alpha[m] -= k alpha[i - m] for every m, in place by pairs from both ends.
    for (int32_t m = 1, j = i - 1; m <= j; ++m, --j) {
      const double a = alpha[m];
      alpha[m] = a - k * alpha[j];
      if (m < j) alpha[j] -= k * a;
    }
    // Each reflection coefficient k scales the error by 1 - k^2. A |k| of 1 makes it 0, which the
    // next order or the final return turns into the silent result.
    error *= 1 - k * k;
  }
  return error == 0 ? silence() : error;
}

}  // namespace kelmiro::sigkernel
