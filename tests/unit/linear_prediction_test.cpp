/*
 * Tests the linear prediction steps in sigkernel. sig_cor_double pre-emphasises a frame and
 * returns its energy together with the normalised autocorrelation. cor_alp_double turns that
 * autocorrelation into predictor coefficients and returns the prediction error.
 * lagwin_modify_double applies a lag window, and PoleZero turns the coefficients' roots into
 * frequency and bandwidth pairs. The last test runs the chain backwards: known poles give a
 * polynomial, the Yule-Walker equations give its autocorrelation, and the poles found from that
 * must match the ones chosen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sigkernel/analysis.h"
#include "sigkernel/lagwin.h"
#include "sigkernel/pole_zero.h"

namespace kelmiro::sigkernel {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;

// The arguments are input, work buffer, r, emphasis 0.98, order 2 and length 4. Each work sample
// after the first is 1 - 0.98 = 0.02. e is the sum of their squares. r is divided by e, so r[0] is
// exactly 1, and r[1] sums 1 * 0.02 plus two products 0.02 * 0.02.
TEST(SigCorDouble, PreEmphasisesAndNormalises) {
  const std::vector<double> x = {1, 1, 1, 1};
  std::vector<double> work(4), r(3);
  const double energy = sig_cor_double(x.data(), work.data(), r.data(), 0.98, 2, 4);
  const std::vector<double> emphasised = {1, 0.02, 0.02, 0.02};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(work[i], emphasised[i], 1e-15) << i;
  const double e = 1 + 3 * 0.02 * 0.02;
  EXPECT_NEAR(energy, e, 1e-15);
  EXPECT_EQ(r[0], 1);
  EXPECT_NEAR(r[1], (0.02 + 2 * 0.02 * 0.02) / e, 1e-15);
  EXPECT_NEAR(r[2], (0.02 + 0.02 * 0.02) / e, 1e-15);

  // In place: the emphasis runs downwards, so it reads every sample before overwriting it.
  std::vector<double> same = x;
  std::vector<double> r2(3);
  // Working in place gives the same bits, hence exact comparisons.
  EXPECT_EQ(sig_cor_double(same.data(), same.data(), r2.data(), 0.98, 2, 4), energy);
  EXPECT_EQ(same, work);
  EXPECT_EQ(r2, r);
}

TEST(SigCorDouble, GivesZerosForSilenceAndEmptyFrames) {
  const std::vector<double> silence(16, 0.0);
  // r starts at 9, so entries left unwritten would show. Both a silent frame and an empty one (n =
  // 0) return energy 0 and write zeros.
  std::vector<double> work(16), r(5, 9.0);
  EXPECT_EQ(sig_cor_double(silence.data(), work.data(), r.data(), 0.97, 4, 16), 0);
  EXPECT_EQ(r, std::vector<double>(5, 0.0));
  r.assign(5, 9.0);
  EXPECT_EQ(sig_cor_double(silence.data(), work.data(), r.data(), 0, 4, 0), 0);
  EXPECT_EQ(r, std::vector<double>(5, 0.0));

  // The silent frame's zero autocorrelation predicts nothing.
  std::vector<double> alpha(5, 9.0);
  // A zero autocorrelation returns error 1 and the identity predictor.
  EXPECT_EQ(cor_alp_double(r.data(), alpha.data(), 4), 1);
  EXPECT_EQ(alpha, (std::vector<double>{1, 0, 0, 0, 0}));
}

// p is r.size() - 1. For r = {1, 0.5}, the coefficient is -0.5 and the error 1 - 0.25 = 0.75. When
// r2 = r1 squared, the second tap is 0 and the error stays 0.75.
TEST(CorAlpDouble, SolvesTheWorkedExamples) {
  const struct {
    std::vector<double> r;
    std::vector<double> alpha;
    double error;
  } cases[] = {
      {{1, 0.5}, {1, -0.5}, 0.75},
      {{1, 0.5, 0.25}, {1, -0.5, 0}, 0.75},  // a first-order process needs no second tap
      {{1, 1}, {1, 0}, 0},                   // perfectly predictable: no coefficients
      {{1, 1, 1}, {1, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    const int32_t p = static_cast<int32_t>(c.r.size()) - 1;
    std::vector<double> alpha(c.r.size(), 9.0);
    EXPECT_EQ(cor_alp_double(c.r.data(), alpha.data(), p), c.error) << p;
    EXPECT_EQ(alpha, c.alpha);
  }
  // With p = 0, r is not read, alpha0 becomes 1 and the error is 0.
  double alpha0 = 9;
  EXPECT_EQ(cor_alp_double(nullptr, &alpha0, 0), 0);
  EXPECT_EQ(alpha0, 1);
}

TEST(LagwinModifyDouble, AppliesTheBinomialWindowAndLeavesRAloneWithoutABandwidth) {
  const std::vector<double> r = {1, 0.9, 0.7, 0.4, 0.1};
  std::vector<double> same = r;
  // A bandwidth of 0 leaves r bit for bit unchanged.
  lagwin_modify_double(4, same.data(), 0, 10000);
  EXPECT_EQ(same, r);

  // w_k = C(2N, N-k) / C(2N, N) with N from the 3 dB bandwidth.
  const double bw = 300, fs = 10000;
  const int n = static_cast<int>(-std::log(2.0) / (2 * std::log(std::cos(kPi * bw / (2 * fs)))));
  std::vector<double> windowed = r;
  lagwin_modify_double(4, windowed.data(), bw, fs);
  EXPECT_EQ(windowed[0], 1);
  for (int k = 1; k <= 4; ++k) {
    // n!^2 / ((n-k)! (n+k)!), computed through lgamma, equals C(2N, N-k) / C(2N, N).
    const double w =
        std::exp(2 * std::lgamma(n + 1.0) - std::lgamma(n - k + 1.0) - std::lgamma(n + k + 1.0));
    EXPECT_NEAR(windowed[static_cast<size_t>(k)], r[static_cast<size_t>(k)] * w, 1e-12) << k;
  }
}

std::vector<std::pair<double, double>> formants(const std::vector<double>& alpha, double fs,
                                                int32_t* result = nullptr) {
  const int32_t p = static_cast<int32_t>(alpha.size()) - 1;
  // fn and bw start at -1, so any entry PoleZero leaves unwritten would show in the pairs.
  std::vector<double> fn(static_cast<size_t>(p), -1), bw(static_cast<size_t>(p), -1);
  const int32_t got = PoleZero(p, alpha, fn, bw, fs);
  if (result) *result = got;
  std::vector<std::pair<double, double>> pairs;
  for (int32_t i = 0; i < p; ++i)
    pairs.emplace_back(fn[static_cast<size_t>(i)], bw[static_cast<size_t>(i)]);
  return pairs;
}

// The coefficients of prod (1 - pole z^-1), real for conjugate pairs.
std::vector<double> polynomialOf(const std::vector<Complex>& poles) {
  // Each factor multiplies in from the top coefficient down, so c[k - 1] still holds its old value
  // when it is read; poles {0.5} give {1, -0.5}. Only the real parts are kept, which is exact only
  // for real poles or conjugate pairs.
  std::vector<Complex> c = {1};
  for (const Complex& pole : poles) {
    c.push_back(0);
    for (size_t k = c.size() - 1; k > 0; --k) c[k] -= pole * c[k - 1];
  }
  std::vector<double> alpha;
  for (const Complex& v : c) alpha.push_back(v.real());
  return alpha;
}

TEST(PoleZero, FindsTheWorkedFormant) {
  const double fs = 10000;
  // a1 = -2 r cos(theta) with r = 0.9, and 0.81 = r squared: a pole pair 0.9 e^(+-i theta) at 500
  // Hz. Its bandwidth is -fs ln(0.9) / pi = 10000 * 0.10536 / pi, about 335.37, reported once for
  // each root.
  const double a1 = -2 * 0.9 * std::cos(2 * kPi * 500 / fs);
  int32_t result = 0;
  const auto pairs = formants({1, a1, 0.81}, fs, &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(pairs.size(), 2u);
  for (const auto& [f, b] : pairs) {
    EXPECT_NEAR(f, 500, 1e-6);
    EXPECT_NEAR(b, 335.3729374730818, 1e-6);
  }
}

TEST(PoleZero, GivesNoFormantForRootsThatAreNone) {
  const double fs = 10000;
  const std::vector<std::pair<double, double>> none(4, {0, 0});
  const struct {
    std::string what;
    std::vector<double> alpha;
    int32_t result;
    std::vector<std::pair<double, double>> pairs;
  } cases[] = {
      {"every root at 0", {1, 0, 0, 0, 0}, 1, none},
      {"no leading coefficient", {0, 1, 0.5, 0.2, 0.1}, 0, none},
      {"one real root", {1, -0.5}, 1, {{0, 0}}},
      // Real roots converge with a residue of an imaginary part; they are still no formant.
      {"real roots", polynomialOf({0.5, -0.3, -0.8}), 1, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(formants(c.alpha, fs, &result), c.pairs) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }

  // A pair outside the unit circle gives (0, 0) and sorts before the formant inside it.
  const Complex inside = std::polar(0.9, 2 * kPi * 2000 / fs);
  const Complex outside = std::polar(1.1, 2 * kPi * 1000 / fs);
  const auto pairs =
      formants(polynomialOf({inside, std::conj(inside), outside, std::conj(outside)}), fs);
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0], std::make_pair(0.0, 0.0));
  EXPECT_EQ(pairs[1], std::make_pair(0.0, 0.0));
  EXPECT_NEAR(pairs[2].first, 2000, 1e-6);
  EXPECT_NEAR(pairs[3].first, 2000, 1e-6);
}

TEST(PoleZero, RefusesShortListsAsProgrammingErrors) {
  std::vector<double> alpha = {1, 0.1, 0.2}, fn(2), bw(2), shortList(1);
  const auto message = [&](auto call) {
    try {
      call();
    } catch (const std::logic_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // alpha needs p + 1 entries, so p = 3 with three entries is too short. An empty fn is the nil
  // case, and bw needs p entries.
  EXPECT_EQ(message([&] { PoleZero(3, alpha, fn, bw, 8000); }), "p too short");
  EXPECT_EQ(message([&] { PoleZero(2, alpha, {}, bw, 8000); }), "fn or bw is nil");
  EXPECT_EQ(message([&] { PoleZero(2, alpha, fn, shortList, 8000); }), "fn or bw too short");
  EXPECT_EQ(PoleZero(2, alpha, fn, bw, 8000), 1);
}

// The normalised autocorrelation of the all-pole process 1 / A(z): the Yule-Walker equations
// r[i] + sum_m alpha[m] r[|i - m|] = 0 (i = 1 ... p, r[0] = 1) solved for r.
std::vector<double> autocorrelationOf(const std::vector<double>& alpha) {
  const size_t p = alpha.size() - 1;
  // Row i - 1 holds equation i. Columns 0 ... p - 1 hold r[1] ... r[p], and column p holds the
  // right-hand side. The lag-0 term alpha[m] r[0] moves to the right as -alpha[m]. For p = 1 the
  // row is [1 | -alpha1], so r1 = -alpha1.
  std::vector<std::vector<long double>> a(p, std::vector<long double>(p + 1, 0));
  for (size_t i = 1; i <= p; ++i) {
    auto& row = a[i - 1];
    row[i - 1] += 1;
    for (size_t m = 1; m <= p; ++m) {
      const size_t lag = i > m ? i - m : m - i;
      if (lag == 0) {
        row[p] -= alpha[m];
      } else {
        row[lag - 1] += alpha[m];
      }
    }
  }
  // Gauss-Jordan elimination with partial pivoting in long double: column c is cleared from every
  // other row, so the matrix ends diagonal and r[i + 1] = a[i][p] / a[i][i].
  for (size_t c = 0; c < p; ++c) {
    size_t pivot = c;
    for (size_t i = c + 1; i < p; ++i) {
      if (std::fabs(a[i][c]) > std::fabs(a[pivot][c])) pivot = i;
    }
    std::swap(a[c], a[pivot]);
    for (size_t i = 0; i < p; ++i) {
      if (i == c) continue;
      const long double f = a[i][c] / a[c][c];
      for (size_t j = c; j <= p; ++j) a[i][j] -= f * a[c][j];
    }
  }
  std::vector<double> r = {1};
  for (size_t i = 0; i < p; ++i) r.push_back(static_cast<double>(a[i][p] / a[i][i]));
  return r;
}

TEST(LinearPrediction, RecoversThePolesOfRandomStableFilters) {
  const double fs = 10000;
  std::mt19937 random(42);
  std::uniform_real_distribution<double> unit(0, 1);
  // Orders 4 to 32 with seed 42. Pair i's angle falls in the middle 0.6 of its slot of 0.9 pi /
  // pairs, with a radius from 0.5 to 0.9; any real pole lies in [-0.4, 0.4).
  for (int32_t order = 4; order <= 32; ++order) {
    // Conjugate pairs at well separated angles, plus one real pole for an odd order.
    const int pairs = order / 2;
    std::vector<Complex> poles;
    std::vector<std::pair<double, double>> expected;
    for (int i = 0; i < pairs; ++i) {
      const double angle = kPi * (0.05 + 0.9 * (i + 0.2 + 0.6 * unit(random)) / pairs);
      const Complex pole = std::polar(0.5 + 0.4 * unit(random), angle);
      poles.insert(poles.end(), {pole, std::conj(pole)});
    }
    if (order % 2 == 1) poles.push_back(0.8 * unit(random) - 0.4);

    const std::vector<double> alpha = polynomialOf(poles);
    const std::vector<double> r = autocorrelationOf(alpha);
    std::vector<double> predicted(alpha.size());
    // A stable filter leaves a positive prediction error.
    ASSERT_GT(cor_alp_double(r.data(), predicted.data(), order), 0) << order;

    const auto found = formants(predicted, fs);
    // Sorted by frequency: the real pole's (0, 0) first, then each pair twice.
    std::vector<Complex> upper(poles.begin(), poles.begin() + 2 * pairs);
    std::erase_if(upper, [](Complex z) { return z.imag() < 0; });
    std::sort(upper.begin(), upper.end(),
              [](Complex a, Complex b) { return std::arg(a) < std::arg(b); });
    const size_t first = order % 2;
    if (first) {
      EXPECT_EQ(found[0], std::make_pair(0.0, 0.0)) << "order " << order;
    }
    for (size_t i = 0; i < upper.size(); ++i) {
      for (size_t twin = 0; twin < 2; ++twin) {
        const auto [f, b] = found[first + 2 * i + twin];
        // Rebuilds the pole from (f, b): radius e^(-pi b / fs) and angle 2 pi f / fs, the inverse
        // of the bandwidth relation traced in FindsTheWorkedFormant.
        const Complex pole = std::polar(std::exp(-kPi * b / fs), 2 * kPi * f / fs);
        EXPECT_LT(std::abs(pole - upper[i]), 1e-6) << "order " << order << " pole " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kelmiro::sigkernel
