#include "sigkernel/pole_zero.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

#include "sigkernel/contract.h"

namespace kelmiro::sigkernel {
namespace {

using Complex = std::complex<double>;

constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 1e-10;
constexpr int kMaxSteps = 32766;

// P(z) = alpha[0] z^m + ... + alpha[m] by Horner's rule, for m >= 2.
Complex polynomial(const double* alpha, int32_t m, Complex z) {
  Complex s = alpha[0] * z;
  for (int32_t k = 1; k < m; ++k) s = (s + alpha[k]) * z;
  return s + alpha[m];
}

// One Weierstrass step: every next estimate from the same current ones.
void step(const double* alpha, int32_t m, const std::vector<Complex>& z,
          std::vector<Complex>& next) {
  for (int32_t i = 0; i < m; ++i) {
    Complex d = 1;
    for (int32_t j = 0; j < m; ++j) {
      if (j != i) d *= z[static_cast<size_t>(i)] - z[static_cast<size_t>(j)];
    }
    const Complex value = polynomial(alpha, m, z[static_cast<size_t>(i)]);
    next[static_cast<size_t>(i)] =
        z[static_cast<size_t>(i)] - (std::abs(d) == 0 ? value : value / d);
  }
}

// The roots of the prediction polynomial into roots[0 .. m-1] (the rest stay 0); false when
// there are none to find or the iteration does not settle.
bool findRoots(int32_t p, const double* alpha, std::vector<Complex>& roots) {
  if (std::fabs(alpha[0]) < 1e-10 || p <= 0) return false;
  int32_t m = p;
  while (m > 1 && alpha[m] == 0) --m;
  if (m == 1 && alpha[1] == 0) m = p;

  std::vector<Complex> z(static_cast<size_t>(p));
  if (m == 1) {
    roots[0] = Complex(-alpha[1] / alpha[0], 0);
    return true;
  }

  // Start on a circle that holds every root, turned off the real axis.
  double radius = std::fabs(alpha[1] / alpha[0]);
  for (int32_t k = 2; k <= m; ++k) {
    const double v = std::fabs(alpha[k] / alpha[0]);
    if (v >= 1e-10 && std::pow(v, 1.0 / k) > radius) radius = std::pow(v, 1.0 / k);
  }
  radius *= m;
  for (int32_t i = 0; i < m; ++i) {
    const double theta = (i + 0.25) * 2 * kPi / m;
    z[static_cast<size_t>(i)] = radius * Complex(std::cos(theta), std::sin(theta));
  }

  step(alpha, m, z, roots);
  for (int remaining = kMaxSteps;;) {
    bool moved = false;
    for (int32_t i = 0; i < m; ++i) {
      if (std::abs(z[static_cast<size_t>(i)] - roots[static_cast<size_t>(i)]) > kTolerance) {
        moved = true;
      }
    }
    std::copy_n(roots.begin(), m, z.begin());
    if (!moved) return true;
    if (--remaining == 0) return false;
    step(alpha, m, z, roots);
  }
}

// (frequency, bandwidth) of a root inside the unit circle and off the real axis; else (0, 0).
std::pair<double, double> formantOf(Complex root, double fs) {
  const double x = root.real();
  // The iteration starts off the real axis, so a real root keeps an imaginary residue far below
  // the tolerance it converged to; taken at face value, a negative real root would pass for a
  // formant just below Nyquist. Within the tolerance the root is real.
  const double y = std::fabs(root.imag()) < kTolerance ? 0 : root.imag();
  const double q = x * x + y * y;
  if (!(q > 0 && q < 1) || (x == 0 && y == 0)) return {0, 0};
  double theta;
  if (x > 0) {
    theta = std::fabs(std::atan(y / x));
  } else if (x < 0 && y > 0) {
    theta = std::fabs(kPi - std::atan(std::fabs(y / x)));
  } else if (x < 0 && y < 0) {
    theta = std::fabs(std::atan(y / x) - kPi);
  } else if (x < 0) {
    return {0, 0};
  } else {
    theta = kPi / 2;
  }
  const double frequency = theta * fs / (2 * kPi);
  if (!(frequency > 0 && frequency < fs / 2)) return {0, 0};
  return {frequency, -(fs / (2 * kPi)) * std::log(q)};
}

}  // namespace

int32_t pole_zero(double fs, int32_t p, const double* alpha, double* fn, double* bw) {
  std::vector<Complex> roots(static_cast<size_t>(std::max(p, 0)));
  if (!findRoots(p, alpha, roots)) {
    std::fill_n(fn, std::max(p, 0), 0.0);
    std::fill_n(bw, std::max(p, 0), 0.0);
    return 0;
  }
  std::vector<std::pair<double, double>> pairs;
  pairs.reserve(roots.size());
  for (const Complex& root : roots) pairs.push_back(formantOf(root, fs));
  std::sort(pairs.begin(), pairs.end());
  for (size_t i = 0; i < pairs.size(); ++i) {
    fn[i] = pairs[i].first;
    bw[i] = pairs[i].second;
  }
  return 1;
}

int32_t PoleZero(int32_t p, std::span<const double> alpha, std::span<double> fn,
                 std::span<double> bw, double fs) {
  const size_t needed = static_cast<size_t>(std::max(p, 0));
  require(alpha.size() >= needed + 1, "p too short");
  require(fn.data() != nullptr && bw.data() != nullptr, "fn or bw is nil");
  require(fn.size() >= needed && bw.size() >= needed, "fn or bw too short");
  return pole_zero(fs, p, alpha.data(), fn.data(), bw.data());
}

}  // namespace kelmiro::sigkernel
