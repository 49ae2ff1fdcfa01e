#pragma once

#include <cstdint>

namespace kelmiro::sigkernel {

// Unscaled discrete Fourier transform with a positive exponent, in place:
// X[k] = sum_j x[j] e^(+2 pi i jk / n), x[j] = re[j] + i im[j], results in natural order.
// Radix-2 decimation in frequency. Returns n; n <= 1 leaves the arrays unchanged. Returns 0 and
// leaves the arrays unchanged when n is not a power of two (the bit-reversal walk of other sizes
// never ends) or the table cannot be allocated.
//
// The sine and cosine table is rebuilt whenever n differs from the calling thread's previous
// call and is kept per thread, so any thread may call this with any size at any time.
int32_t fft(double* re, double* im, int32_t n);

}  // namespace kelmiro::sigkernel
