/*
 * Tests fft, which transforms separate real and imaginary arrays in place and returns the size it
 * transformed, or 0 when it refuses. Its results are checked against a direct DFT summed in long
 * double and, bit for bit, against the reference loops in plainTransform. Further tests cover
 * non-power-of-two sizes, the sign of the exponent, an impulse, sizes 0 and 1, and results that
 * must not change when the size changes or other threads call fft at once. Every test builds its
 * input with randomSignal or by hand and runs fft through transformed.
 */
#include "sigkernel/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace kelmiro::sigkernel {
namespace {

// Real and imaginary parts are kept in separate arrays, the layout fft takes.
struct Signal {
  std::vector<double> re;
  std::vector<double> im;
};

// A fixed seed makes each signal reproducible, so two calls with the same n and seed give
// identical input; values lie in [-1, 1).
Signal randomSignal(int32_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1, 1);
  Signal s{std::vector<double>(static_cast<size_t>(n)),
           std::vector<double>(static_cast<size_t>(n))};
  for (int32_t i = 0; i < n; ++i) {
    s.re[static_cast<size_t>(i)] = value(random);
    s.im[static_cast<size_t>(i)] = value(random);
  }
  return s;
}

// Takes the signal by value, so the caller's input stays untouched. It uses EXPECT rather than
// ASSERT because gtest's ASSERT macros only work in functions returning void.
Signal transformed(Signal s) {
  EXPECT_EQ(fft(s.re.data(), s.im.data(), static_cast<int32_t>(s.re.size())),
            static_cast<int32_t>(s.re.size()));
  return s;
}

// The transform as its algorithm reads, one butterfly at a time in the stated loop order, with
// the table's angles accumulated by addition: the optimised loops must agree bit for bit.
void plainTransform(double* re, double* im, int32_t n) {
  // Both tables hold n / 2 entries, which is enough: the index k * t stays below n / 2, since k <
  // h = n >> (s + 1) and t = 1 << s. For n = 8 and s = 1, k * t is at most 2.
  std::vector<double> sine(static_cast<size_t>(n / 2));
  std::vector<double> cosine(static_cast<size_t>(n / 2));
  // sine stores sin(-theta), so q is the negated sine. The updates then multiply the difference by
  // e^(+i theta), the positive exponent HasAPositiveExponent checks.
  double theta = 0;
  for (int32_t i = 0; i < n / 2; ++i) {
    sine[static_cast<size_t>(i)] = std::sin(-theta);
    cosine[static_cast<size_t>(i)] = std::cos(theta);
    theta += 2.0 * std::numbers::pi / n;
  }
  int32_t m = 0;
  // m is log2 of n, the number of stages; for n = 1024, m = 10.
  for (int32_t v = n; v != 1; v /= 2) ++m;
  for (int32_t s = 0; s < m; ++s) {
    // Stage s works on blocks of b points, pairing points h apart, and steps through the twiddle
    // table with stride t. For n = 8 and s = 0: b = 8, h = 4, t = 1.
    const int32_t b = n >> s, h = b / 2, t = 1 << s;
    for (int32_t k = 0; k < h; ++k) {
      // The condition keeps each whole block inside the array, so g runs from 0 to n / b - 1.
      for (int32_t g = 0; g * b + b - 1 < n; ++g) {
        const int32_t a = g * b + k;
        const double dr = re[a] - re[a + h], di = im[a] - im[a + h];
        re[a] += re[a + h];
        im[a] += im[a + h];
        // The first pair of each block stores the plain difference, with no twiddle multiply.
        if (k == 0) {
          re[a + h] = dr;
          im[a + h] = di;
        } else {
          const double c = cosine[static_cast<size_t>(k * t)], q = sine[static_cast<size_t>(k * t)];
          re[a + h] = c * dr + q * di;
          im[a + h] = c * di - q * dr;
        }
      }
    }
  }
  // The stages leave the output in bit-reversed order, and this walk puts it back in natural
  // order. j counts in reversed bits; for n = 8 it takes the values 0, 4, 2, 6, 1, 5, 3, 7.
  // Swapping only when i < j exchanges each pair once. The last index is its own reverse, so the
  // loop stops before it.
  int32_t j = 0;
  for (int32_t i = 0; i < n - 1; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int32_t d = n / 2;
    // Clears the reversed counter's top set bits, like a carry running downwards, before j += d
    // sets the next bit.
    while (d <= j) {
      j -= d;
      d /= 2;
    }
    j += d;
  }
}

// Each checked bin is compared with the sum of x_j e^(+2 pi i jk / n). The worst error is divided
// by the largest exact magnitude, so one tolerance fits every size.
TEST(Fft, AgreesWithADirectDftForEveryPowerOfTwoUpTo65536) {
  for (int32_t n = 2; n <= 65536; n *= 2) {
    const Signal input = randomSignal(n, static_cast<uint32_t>(n));
    const Signal out = transformed(input);

    // e^(+2 pi i m / n) in long double, indexed by jk mod n.
    std::vector<std::complex<long double>> turn(static_cast<size_t>(n));
    for (int32_t m = 0; m < n; ++m) {
      const long double angle = 2 * std::numbers::pi_v<long double> * m / n;
      turn[static_cast<size_t>(m)] = {std::cos(angle), std::sin(angle)};
    }
    // Every bin up to 256 points; beyond, a spread of bins including both ends and Nyquist.
    std::vector<int32_t> bins;
    // For n = 65536 the stride is 256, which gives bins 0, 256, ..., 65280. Nyquist, n / 2, is
    // already a multiple of the stride.
    const int32_t stride = std::max(1, n / 256);
    for (int32_t k = 0; k < n; k += stride) bins.push_back(k);
    if (stride > 1) bins.insert(bins.end(), {n / 2 + 1, n - 1});

    double worst = 0, largest = 0;
    for (const int32_t k : bins) {
      long double sumRe = 0, sumIm = 0;
      // j is 64-bit because j * k reaches 65535 squared, which overflows int32.
      for (int64_t j = 0; j < n; ++j) {
        const auto& w = turn[static_cast<size_t>(j * k % n)];
        const long double xr = input.re[static_cast<size_t>(j)];
        const long double xi = input.im[static_cast<size_t>(j)];
        sumRe += xr * w.real() - xi * w.imag();
        sumIm += xr * w.imag() + xi * w.real();
      }
      const std::complex<double> exact(static_cast<double>(sumRe), static_cast<double>(sumIm));
      const std::complex<double> got(out.re[static_cast<size_t>(k)],
                                     out.im[static_cast<size_t>(k)]);
      worst = std::max(worst, std::abs(got - exact));
      largest = std::max(largest, std::abs(exact));
    }
    EXPECT_LT(worst / largest, 1e-9) << "n = " << n;
  }
}

// Every size uses seed 7. EXPECT_EQ on two vectors of double compares every element exactly.
TEST(Fft, MatchesThePlainAlgorithmBitForBit) {
  for (int32_t n = 2; n <= 65536; n *= 2) {
    const Signal input = randomSignal(n, 7);
    Signal expected = input;
    plainTransform(expected.re.data(), expected.im.data(), n);
    const Signal got = transformed(input);
    EXPECT_EQ(got.re, expected.re) << "n = " << n;
    EXPECT_EQ(got.im, expected.im) << "n = " << n;
  }
}

TEST(Fft, RefusesSizesThatAreNotPowersOfTwo) {
  // The bit-reversal walk of these sizes would never end; the call must return instead.
  for (const int32_t n : {3, 6, 12, 100, 1000}) {
    const Signal input = randomSignal(n, 3);
    Signal got = input;
    // A refused size returns 0 and leaves both arrays exactly as they were.
    EXPECT_EQ(fft(got.re.data(), got.im.data(), n), 0) << n;
    EXPECT_EQ(got.re, input.re);
    EXPECT_EQ(got.im, input.im);
  }
}

// The input is e^(-2 pi i j / n). With a positive exponent, bin k sums e^(2 pi i j (k - 1) / n),
// which is n at k = 1 and 0 elsewhere; a negative exponent would move the peak to k = 15.
TEST(Fft, HasAPositiveExponent) {
  const int32_t n = 16;
  Signal s{std::vector<double>(n), std::vector<double>(n)};
  for (int32_t j = 0; j < n; ++j) {
    s.re[j] = std::cos(2 * std::numbers::pi * j / n);
    s.im[j] = -std::sin(2 * std::numbers::pi * j / n);
  }
  const Signal out = transformed(s);
  for (int32_t k = 0; k < n; ++k) {
    EXPECT_NEAR(out.re[k], k == 1 ? n : 0, 1e-12) << k;
    EXPECT_NEAR(out.im[k], 0, 1e-12) << k;
  }
}

TEST(Fft, TransformsAnImpulseToOnesAndLeavesTrivialSizesAlone) {
  Signal impulse{std::vector<double>(64), std::vector<double>(64)};
  impulse.re[0] = 1;
  // Every bin of an impulse sums to 1 * 1 exactly, so exact equality holds.
  const Signal out = transformed(impulse);
  EXPECT_EQ(out.re, std::vector<double>(64, 1.0));
  EXPECT_EQ(out.im, std::vector<double>(64, 0.0));

  double re = 3, im = 4;
  EXPECT_EQ(fft(&re, &im, 1), 1);
  EXPECT_EQ(re, 3);
  EXPECT_EQ(im, 4);
  EXPECT_EQ(fft(&re, &im, 0), 0);
  EXPECT_EQ(re, 3);
  EXPECT_EQ(im, 4);
}

// Results of a thread whose table has never been built.
Signal freshTransform(const Signal& input) {
  Signal out;
  // join returns only after the thread has written out, so the value returned is complete.
  std::thread([&] { out = transformed(input); }).join();
  return out;
}

// Going 1024, 512, 1024 in one thread changes the size twice. A table left over from the other
// size would show up as a difference from a fresh thread's result.
TEST(Fft, RebuildsItsTableWhenTheSizeChanges) {
  const Signal big = randomSignal(1024, 1);
  const Signal small = randomSignal(512, 2);
  const Signal bigFirst = transformed(big);
  const Signal smallThen = transformed(small);
  const Signal bigAgain = transformed(big);

  const Signal bigFresh = freshTransform(big);
  const Signal smallFresh = freshTransform(small);
  EXPECT_EQ(bigFirst.re, bigFresh.re);
  EXPECT_EQ(bigFirst.im, bigFresh.im);
  EXPECT_EQ(smallThen.re, smallFresh.re);
  EXPECT_EQ(smallThen.im, smallFresh.im);
  EXPECT_EQ(bigAgain.re, bigFresh.re);
  EXPECT_EQ(bigAgain.im, bigFresh.im);
}

TEST(FftConcurrent, ThreadsOfDifferentSizesGetTheSingleThreadResults) {
  const std::vector<int32_t> sizes = {64, 512, 1024, 2048, 4096, 8192, 128, 256};
  std::vector<Signal> inputs, expected;
  for (const int32_t n : sizes) {
    inputs.push_back(randomSignal(n, static_cast<uint32_t>(n) + 11));
    // The expected results come from one thread, before any other thread starts.
    expected.push_back(transformed(inputs.back()));
  }

  std::vector<int> mismatches(sizes.size() * 2, 0);
  std::vector<std::thread> threads;
  // Sixteen threads each count their mismatches in their own slot, so no counter is shared.
  for (size_t t = 0; t < sizes.size() * 2; ++t) {
    threads.emplace_back([&, t] {
      // Each thread alternates between two sizes, so its table is rebuilt while others work.
      for (int round = 0; round < 40; ++round) {
        // Thread t uses sizes[t % 8] in even rounds and the next size in odd rounds; for t = 7
        // that is 256, then 64.
        const size_t which = (t + static_cast<size_t>(round % 2)) % sizes.size();
        Signal s = inputs[which];
        fft(s.re.data(), s.im.data(), sizes[which]);
        if (s.re != expected[which].re || s.im != expected[which].im) ++mismatches[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(sizes.size() * 2, 0));
}

}  // namespace
}  // namespace kelmiro::sigkernel
