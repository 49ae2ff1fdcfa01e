#include "sigkernel/fft.h"

#include <bit>
#include <cmath>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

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
  // The swaps of the bit-reversal permutation, in the order the permutation makes them.
  std::vector<std::pair<int32_t, int32_t>> swaps;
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

  t.swaps.clear();
  int32_t j = 0;
  for (int32_t i = 0; i < n - 1; ++i) {
    if (i < j) t.swaps.emplace_back(i, j);
    int32_t d = n / 2;
    while (d <= j) {
      j -= d;
      d /= 2;
    }
    j += d;
  }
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

// One decimation-in-frequency stage of span b: x[a] <- x[a] + x[a+h],
// x[a+h] <- (x[a] - x[a+h]) e^(i theta_k). The twiddle of k = 0 is 1 and is not multiplied.
// Long spans walk each group's k contiguously; short spans hold a twiddle while walking the
// groups. Every butterfly computes the same operations either way.
void stage(double* re, double* im, int32_t n, int32_t b, const double* __restrict c,
           const double* __restrict q) {
  const int32_t h = b / 2;
  if (h >= 4) {
    for (int32_t g = 0; g < n; g += b) {
      double* __restrict ar = re + g;
      double* __restrict ai = im + g;
      double* __restrict br = re + g + h;
      double* __restrict bi = im + g + h;
      const double dr0 = ar[0] - br[0];
      const double di0 = ai[0] - bi[0];
      ar[0] += br[0];
      ai[0] += bi[0];
      br[0] = dr0;
      bi[0] = di0;
      for (int32_t k = 1; k < h; ++k) {
        const double dr = ar[k] - br[k];
        const double di = ai[k] - bi[k];
        ar[k] += br[k];
        ai[k] += bi[k];
        br[k] = c[k] * dr + q[k] * di;
        bi[k] = c[k] * di - q[k] * dr;
      }
    }
    return;
  }
  for (int32_t g = 0; g < n; g += b) {
    const double dr = re[g] - re[g + h];
    const double di = im[g] - im[g + h];
    re[g] += re[g + h];
    im[g] += im[g + h];
    re[g + h] = dr;
    im[g + h] = di;
  }
  for (int32_t k = 1; k < h; ++k) {
    const double ck = c[k];
    const double qk = q[k];
    for (int32_t g = 0; g < n; g += b) {
      const int32_t a = g + k;
      const double dr = re[a] - re[a + h];
      const double di = im[a] - im[a + h];
      re[a] += re[a + h];
      im[a] += im[a + h];
      re[a + h] = ck * dr + qk * di;
      im[a + h] = ck * di - qk * dr;
    }
  }
}

}  // namespace

int32_t fft(double* re, double* im, int32_t n) {
  if (n <= 1) return n;
  if (!std::has_single_bit(static_cast<uint32_t>(n)) || !prepareTable(n)) return 0;

  for (int32_t s = 0; s < table.stages; ++s) {
    const size_t offset = static_cast<size_t>(table.stageOffset[static_cast<size_t>(s)]);
    stage(re, im, n, n >> s, table.cosine.data() + offset, table.sine.data() + offset);
  }
  for (const auto& [i, j] : table.swaps) {
    std::swap(re[i], re[j]);
    std::swap(im[i], im[j]);
  }
  return n;
}

}  // namespace kelmiro::sigkernel
