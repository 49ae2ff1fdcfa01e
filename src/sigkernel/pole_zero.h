#pragma once

#include <cstdint>
#include <span>

namespace kelmiro::sigkernel {

// Candidate formants of one frame: the roots of z^m + alpha[1] z^(m-1) + ... + alpha[m]
// (alpha[0] leading, m the highest order with a non-zero coefficient) by the Durand-Kerner
// iteration, each root inside the unit circle turned into a frequency and a 3 dB bandwidth
// (Hz at the sampling rate fs). fn[0 .. p-1] and bw[0 .. p-1] receive the pairs sorted by
// frequency, then bandwidth; roots that are no formant (real to within the iteration's
// tolerance, at Nyquist, on or outside the unit circle) give (0, 0) and sort first. Returns 1,
// or 0 with all pairs 0 when alpha[0] is below 1e-10 in magnitude, p <= 0, or the iteration
// does not converge in 32766 steps.
int32_t pole_zero(double fs, int32_t p, const double* alpha, double* fn, double* bw);

// Typed entry: alpha needs p + 1 entries, fn and bw p entries each; anything less is a
// programming error ("p too short", "fn or bw is nil", "fn or bw too short").
int32_t PoleZero(int32_t p, std::span<const double> alpha, std::span<double> fn,
                 std::span<double> bw, double fs);

}  // namespace kelmiro::sigkernel
