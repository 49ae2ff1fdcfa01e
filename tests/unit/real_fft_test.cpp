// The real transform's rounding stays within the bound its exact callers rely on.
#include "app/dsp/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace kelmiro::app::dsp {
namespace {

TEST(RealFft, StaysWithinItsErrorBoundOfTheExactTransformBothWays) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  for (int64_t n = 4; n <= 4096; n *= 2) {
    SCOPED_TRACE(n);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = sample(random);
    RealFft fft(n);
    const auto bins = static_cast<size_t>(n / 2 + 1);
    std::vector<double> re(bins), im(bins), back(static_cast<size_t>(n));
    fft.forward(x.data(), re.data(), im.data());

    // The half spectrum against a long double sum; by Parseval its full norm is n |x|^2.
    std::vector<long double> c(static_cast<size_t>(n)), s(c.size());
    for (int64_t j = 0; j < n; ++j) {
      const long double angle = 2 * std::numbers::pi_v<long double> * j / n;
      c[static_cast<size_t>(j)] = std::cos(angle);
      s[static_cast<size_t>(j)] = -std::sin(angle);
    }
    long double error = 0, energy = 0;
    for (int64_t k = 0; k < n; ++k) {
      long double exactRe = 0, exactIm = 0;
      for (int64_t j = 0; j < n; ++j) {
        const auto t = static_cast<size_t>(j * k % n);
        exactRe += x[static_cast<size_t>(j)] * c[t];
        exactIm += x[static_cast<size_t>(j)] * s[t];
      }
      // Bins above n/2 are the conjugates of the ones returned.
      const auto half = static_cast<size_t>(k <= n / 2 ? k : n - k);
      const long double gotIm = k <= n / 2 ? im[half] : -im[half];
      error += std::pow(re[half] - exactRe, 2) + std::pow(gotIm - exactIm, 2);
      energy += exactRe * exactRe + exactIm * exactIm;
    }
    EXPECT_LE(std::sqrt(error), fft.relativeError() * std::sqrt(energy));

    // Back again: n times the input, within the forward's and the inverse's bounds.
    fft.inverse(re.data(), im.data(), back.data());
    long double backError = 0, input = 0;
    for (size_t j = 0; j < x.size(); ++j) {
      backError += std::pow(back[j] - static_cast<long double>(n) * x[j], 2);
      input += x[j] * x[j];
    }
    EXPECT_LE(std::sqrt(backError), 3 * fft.relativeError() * n * std::sqrt(input));
    // Far inside the bound in practice: integers come back to within a thousandth.
    for (size_t j = 0; j < x.size(); ++j) {
      ASSERT_NEAR(back[j] / static_cast<double>(n), x[j], 1e-3) << j;
    }
  }
}

}  // namespace
}  // namespace kelmiro::app::dsp
