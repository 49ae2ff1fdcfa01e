#include "sigkernel/fft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "sigkernel/vector_clones.h"

namespace kelmiro::sigkernel {
namespace {

// The sine and cosine table of one transform size, with everything else that depends only on
// the size precomputed so that a transform allocates nothing and reads its twiddles in order.
struct FftTable {
  int32_t size = 0;  // n the table was built for; 0 before the first call
  int32_t stages = 0;
  // Stage s uses the table entries k * 2^s for k < h_s (h_s the stage's half span). They are
  // stored contiguously from stageOffset[s], stage 0 being the table itself: entry i of the
  // table is cos(theta_i) and sin(-theta_i), theta_i accumulated by adding 2 pi / n.
  std::vector<double> cosine;
  std::vector<double> sine;
  std::vector<int32_t> stageOffset;
  // reversed[i] is i with its bits reversed; the permutation gathers through it into scratch,
  // reading in any order rather than swapping pairs with dependent loads and stores.
  std::vector<int32_t> reversed;
  std::vector<double> scratch;
};

// One table per thread: concurrent analyses of different sizes never rebuild each other's
// table, and the transform takes no lock.
thread_local FftTable table;

// n is a power of two, at least 2.
void buildTable(FftTable& t, int32_t n) {
  t.stages = std::countr_zero(static_cast<uint32_t>(n));

  int32_t total = 0;
  t.stageOffset.resize(static_cast<size_t>(t.stages));
  for (int32_t s = 0; s < t.stages; ++s) {
    t.stageOffset[static_cast<size_t>(s)] = total;
    total += n >> (s + 1);
  }
  t.cosine.resize(static_cast<size_t>(total));
  t.sine.resize(static_cast<size_t>(total));

  const int32_t half = n / 2;
  const double step = 2.0 * std::numbers::pi / n;
  double theta = 0;
  for (int32_t i = 0; i < half; ++i) {
    t.sine[static_cast<size_t>(i)] = std::sin(-theta);
    t.cosine[static_cast<size_t>(i)] = std::cos(theta);
    theta += step;
  }
  for (int32_t s = 1; s < t.stages; ++s) {
    const size_t offset = static_cast<size_t>(t.stageOffset[static_cast<size_t>(s)]);
    const int32_t h = n >> (s + 1);
    for (int32_t k = 0; k < h; ++k) {
      t.cosine[offset + static_cast<size_t>(k)] = t.cosine[static_cast<size_t>(k << s)];
      t.sine[offset + static_cast<size_t>(k)] = t.sine[static_cast<size_t>(k << s)];
    }
  }

  t.reversed.resize(static_cast<size_t>(n));
  t.scratch.resize(static_cast<size_t>(n));
  int32_t j = 0;
  for (int32_t i = 0; i < n - 1; ++i) {
    t.reversed[static_cast<size_t>(i)] = j;
    int32_t d = n / 2;
    while (d <= j) {
      j -= d;
      d /= 2;
    }
    j += d;
  }
  t.reversed[static_cast<size_t>(n - 1)] = n - 1;
}

// Makes the calling thread's table fit n; false when it cannot be allocated (no table is kept).
bool prepareTable(int32_t n) {
  if (table.size == n) return true;
  try {
    buildTable(table, n);
  } catch (const std::bad_alloc&) {
    table = FftTable{};
    return false;
  }
  table.size = n;
  return true;
}

// The decimation-in-frequency butterfly: x[a] <- x[a] + x[b], x[b] <- x[a] - x[b], then for
// k > 0 x[b] is turned by e^(i theta_k) (c = cos theta_k, q = sin(-theta_k)). The twiddle of
// k = 0 is 1 and is not multiplied.
inline void butterfly(double& ar, double& ai, double& br, double& bi) {
  const double dr = ar - br;
  const double di = ai - bi;
  ar += br;
  ai += bi;
  br = dr;
  bi = di;
}

inline void butterfly(double& ar, double& ai, double& br, double& bi, double c, double q) {
  const double dr = ar - br;
  const double di = ai - bi;
  ar += br;
  ai += bi;
  br = c * dr + q * di;
  bi = c * di - q * dr;
}

// The first stage alone, when the stage count is odd: one group, a = x[0 .. n/2),
// b = x[n/2 .. n). Restrict-qualified parameters let the compiler vectorise the walk over k.
KELMIRO_VECTOR_CLONES void radix2(double* __restrict ar, double* __restrict ai,
                                  double* __restrict br, double* __restrict bi,
                                  const double* __restrict c, const double* __restrict q,
                                  int32_t h) {
  butterfly(ar[0], ai[0], br[0], bi[0]);
  for (int32_t k = 1; k < h; ++k) {
    double xr = ar[k], xi = ai[k], yr = br[k], yi = bi[k];
    butterfly(xr, xi, yr, yi, c[k], q[k]);
    ar[k] = xr;
    ai[k] = xi;
    br[k] = yr;
    bi[k] = yi;
  }
}

// Two consecutive stages, spans b and b/2, over one group of b in one pass: the butterflies of
// both stages on the quarter points k, k + b/4, k + b/2, k + 3b/4 (parts p0 ... p3 of the
// group). Each butterfly reads what the earlier stage wrote, so the results are those of two
// passes, with half the memory traffic. c1, q1 are the first stage's twiddles for the first
// quarter, c1b, q1b for the second; c2, q2 the second stage's.
[[gnu::always_inline]] inline void radix4Group(
    double* __restrict r0, double* __restrict r1, double* __restrict r2, double* __restrict r3,
    double* __restrict i0, double* __restrict i1, double* __restrict i2, double* __restrict i3,
    const double* __restrict c1, const double* __restrict q1, const double* __restrict c1b,
    const double* __restrict q1b, const double* __restrict c2, const double* __restrict q2,
    int32_t quarter) {
  butterfly(r0[0], i0[0], r2[0], i2[0]);
  butterfly(r1[0], i1[0], r3[0], i3[0], c1b[0], q1b[0]);
  butterfly(r0[0], i0[0], r1[0], i1[0]);
  butterfly(r2[0], i2[0], r3[0], i3[0]);
  for (int32_t k = 1; k < quarter; ++k) {
    double x0r = r0[k], x0i = i0[k], x1r = r1[k], x1i = i1[k];
    double x2r = r2[k], x2i = i2[k], x3r = r3[k], x3i = i3[k];
    butterfly(x0r, x0i, x2r, x2i, c1[k], q1[k]);
    butterfly(x1r, x1i, x3r, x3i, c1b[k], q1b[k]);
    butterfly(x0r, x0i, x1r, x1i, c2[k], q2[k]);
    butterfly(x2r, x2i, x3r, x3i, c2[k], q2[k]);
    r0[k] = x0r;
    i0[k] = x0i;
    r1[k] = x1r;
    i1[k] = x1i;
    r2[k] = x2r;
    i2[k] = x2i;
    r3[k] = x3r;
    i3[k] = x3i;
  }
}

KELMIRO_VECTOR_CLONES void radix4(double* re, double* im, int32_t n, int32_t b, const double* c1,
                                  const double* q1, const double* c2, const double* q2) {
  const int32_t quarter = b / 4;
  if (quarter == 1) {
    // The last two stages: only k = 0, one twiddle for the whole pass.
    const double c = c1[1], q = q1[1];
    for (int32_t g = 0; g < n; g += 4) {
      double* r = re + g;
      double* i = im + g;
      butterfly(r[0], i[0], r[2], i[2]);
      butterfly(r[1], i[1], r[3], i[3], c, q);
      butterfly(r[0], i[0], r[1], i[1]);
      butterfly(r[2], i[2], r[3], i[3]);
    }
    return;
  }
  const auto pass = [&](int32_t span) {
    for (int32_t g = 0; g < n; g += b) {
      double* r = re + g;
      double* i = im + g;
      radix4Group(r, r + span, r + 2 * span, r + 3 * span, i, i + span, i + 2 * span, i + 3 * span,
                  c1, q1, c1 + span, q1 + span, c2, q2, span);
    }
  };
  // A constant quarter unrolls the short walk over k of the next-to-last pass.
  if (quarter == 4) {
    pass(4);
  } else {
    pass(quarter);
  }
}

// x[i] <- x[reversed[i]] for every i.
KELMIRO_VECTOR_CLONES void permute(double* __restrict x, const int32_t* __restrict reversed,
                                   double* __restrict scratch, int32_t n) {
  for (int32_t i = 0; i < n; ++i) scratch[i] = x[reversed[i]];
  std::copy_n(scratch, n, x);
}

}  // namespace

int32_t fft(double* re, double* im, int32_t n) {
  if (n <= 1) return n;
  if (!std::has_single_bit(static_cast<uint32_t>(n)) || !prepareTable(n)) return 0;

  const auto cosine = [](int32_t s) {
    return table.cosine.data() + table.stageOffset[static_cast<size_t>(s)];
  };
  const auto sine = [](int32_t s) {
    return table.sine.data() + table.stageOffset[static_cast<size_t>(s)];
  };
  int32_t s = 0;
  if (table.stages % 2 == 1) {
    radix2(re, im, re + n / 2, im + n / 2, cosine(0), sine(0), n / 2);
    s = 1;
  }
  for (; s < table.stages; s += 2) {
    radix4(re, im, n, n >> s, cosine(s), sine(s), cosine(s + 1), sine(s + 1));
  }
  permute(re, table.reversed.data(), table.scratch.data(), n);
  permute(im, table.reversed.data(), table.scratch.data(), n);
  return n;
}

}  // namespace kelmiro::sigkernel
