#pragma once

#include <cstdint>
#include <vector>

namespace kelmiro::app::dsp {

// The discrete Fourier transform of real sequences of one power-of-two length, for exact work by
// rounding: convolutions whose exact results are whole numbers, and ones whose results only
// matter through their floor. Its twiddle factors are computed one by one rather than by a
// recurrence, so the rounding error of a transform stays within relativeError() of the norm of
// its input (in the sense of Euclidean norms), a bound that the callers turn into bounds on
// their outputs. Not synchronised: one transform object per thread.
class RealFft {
 public:
  // n a power of two, at least 4.
  explicit RealFft(int64_t n);

  int64_t size() const { return n_; }

  // The half spectrum X[k] = sum over j of x[j] e^(-2 pi i jk / n), k = 0 ... n/2, of n real
  // values: n/2 + 1 real parts and as many imaginary parts. x may not overlap them.
  void forward(const double* x, double* re, double* im);

  // n times the inverse: x[j] = sum over every k of X[k] e^(+2 pi i jk / n), where the spectrum
  // is Hermitian and given by its first half as forward returns it (the imaginary parts of X[0]
  // and X[n/2] are taken as 0).
  void inverse(const double* re, const double* im, double* x);

  // A bound on |computed - exact| / |exact| of forward and of inverse, in Euclidean norms: a few
  // units in the last place per radix-2 stage, with room to spare.
  double relativeError() const;

 private:
  // The complex transform of the n/2 values in (re, im), in place, in natural order.
  void complexForward(double* re, double* im);

  int64_t n_;
  int64_t half_;
  // e^(-2 pi i k / (n/2)) for k < n/2 (the complex transform's twiddles) and e^(-2 pi i k / n)
  // for k <= n/2 (the real split's).
  std::vector<double> cosHalf_, sinHalf_, cosFull_, sinFull_;
  std::vector<double> re_, im_, scratchRe_, scratchIm_;
};

}  // namespace kelmiro::app::dsp
