/*
 * Kaiser-method FIR design. order_LPF turns the transition width and the stricter of the two
 * ripple limits into a tap count, firwin_kaiser gives each tap's window weight, and impulse_LPF
 * and impulse_HPF give the ideal sinc taps around the centre M.
 */
#include "sigkernel/firwin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelmiro::sigkernel {
namespace {

constexpr double kPi = std::numbers::pi;

// I0(z) by its power series cut after 19 terms, each power and factorial computed afresh.
double besselI0(double z) {
  double sum = 1;
  for (int k = 1; k <= 19; ++k) {
    double factorial = 1;
    for (int j = 2; j <= k; ++j) factorial *= j;
    const double term = std::pow(z / 2, k) / factorial;
    // The I0 series is the sum of ((z/2)^k / k!)^2, so each term is squared before it is added.
    sum += term * term;
  }
  return sum;
}

double lowPassTap(int32_t m, double fs, double f1, double f2) {
  const double fc = (f1 + f2) / 2;
  const double omega = 2 * kPi * fc / fs;
  const double x = omega * m;
  // At m = 0 the sinc's limit is 1, which leaves the gain 2fc/fs.
  return x == 0 ? 2 * fc / fs : (2 * fc / fs) * std::sin(x) / x;
}

}  // namespace

int32_t order_LPF(double fs, double As, double Rp, double f1, double f2) {
  const double df = std::fabs(f1 - f2);
  if (fs <= df || As <= 0 || Rp <= 0) return 0;
  const double ripple = std::pow(10, Rp / 20);
  // For example, Rp = 1 dB gives ripple 1.122 and deltaP 0.0575.
  const double deltaP = (ripple - 1) / (ripple + 1);
  const double deltaS = std::pow(10, -As / 20);
  const double A = -20 * std::log10(std::min(deltaP, deltaS));
  // For example, As = 60 gives deltaS 0.001, so A = 60 and D = 3.625. With fs = 8000 and df = 500
  // the length is trunc(59.49) + 1 = 60.
  const double D = A <= 21 ? 0.9222 : (A - 7.95) / 14.36;
  // A band of zero width (or one so narrow that the length leaves 32 bits) has no filter.
  const double length = std::trunc(fs * D / df + 1 + 0.5) + 1;
  // The negated test also rejects a NaN length.
  if (!(length < 2147483648.0)) return 0;
  return static_cast<int32_t>(length);
}

int32_t order_HPF(double fs, double As, double Rp, double f1, double f2) {
  return order_LPF(fs, As, Rp, f1, f2);
}

double firwin_kaiser(int32_t n, int32_t N, double A) {
  if (N == 1) return 1;
  double beta = 0;
  // A <= 21 keeps beta 0, which makes every weight 1.
  if (A > 50) {
    beta = 0.1102 * (A - 8.7);
  } else if (A > 21) {
    beta = 0.5842 * std::pow(A - 21, 0.4) + 0.07886 * (A - 21);
  }
  // x runs from 1 at n = 0 through 0 at the centre to -1 at n = N-1.
  const double x = 1 - 2.0 * n / (N - 1);
  return besselI0(beta * std::sqrt(1 - x * x)) / besselI0(beta);
}

void impulse_LPF(double* h, int32_t N, int32_t M, double fs, double f1, double f2) {
  for (int32_t i = 0; i < N; ++i) h[i] = lowPassTap(i - M, fs, f1, f2);
}

void impulse_HPF(double* h, int32_t N, int32_t M, double fs, double f1, double f2) {
  for (int32_t i = 0; i < N; ++i) {
    const int32_t m = i - M;
    const double x = kPi * m;
    // The sinc of pi m is 1 at m = 0 and is near 0 at other integers, which gives the unit
    // impulse.
    h[i] = (x == 0 ? 1 : std::sin(x) / x) - lowPassTap(m, fs, f1, f2);
  }
}

}  // namespace kelmiro::sigkernel
