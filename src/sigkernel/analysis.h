#pragma once

#include <cstdint>

namespace kelmiro::sigkernel {

// Pre-emphasis and normalised autocorrelation of one frame for an order-p prediction.
// work[0 .. n-1] receives x pre-emphasised by pre (x and work may be the same array);
// r[0 .. p] receives the autocorrelation divided by its lag-0 value (r[0] = 1). Returns the
// lag-0 energy; a silent or empty frame gives r = 0 and returns 0.
double sig_cor_double(const double* x, double* work, double* r, double pre, int32_t p, int32_t n);

// Levinson-Durbin recursion from a normalised autocorrelation r[0 .. p] to the coefficients
// alpha[0 .. p] of the inverse filter 1 + alpha[1] z^-1 + ... + alpha[p] z^-p (alpha[0] = 1).
// Returns the prediction error relative to r[0]; a perfectly predictable frame gives 0 with
// alpha[1 .. p] = 0.
double cor_alp_double(const double* r, double* alpha, int32_t p);

}  // namespace kelmiro::sigkernel
