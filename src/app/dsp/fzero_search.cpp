#include "app/dsp/fzero_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/dsp/effect.h"
#include "app/dsp/fir_design.h"
#include "app/dsp/frame_grid.h"
#include "app/dsp/real_fft.h"
#include "sigkernel/vector_clones.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

// Four doubles side by side: the compiler keeps them in one vector register (two without AVX2).
using Lanes = double __attribute__((vector_size(32)));

// Sum of x[i] * y[i] for i < n. The F0 search feeds it whole numbers (the low-passed 16-bit
// buffer), whose products and sums are exact in doubles, so the order of the additions does
// not change the result.
KELMIRO_VECTOR_CLONES
double dot(const double* x, const double* y, int64_t n) {
  Lanes s0{}, s1{}, s2{}, s3{};
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Lanes a[4], b[4];
    std::memcpy(a, x + i, sizeof a);
    std::memcpy(b, y + i, sizeof b);
    s0 += a[0] * b[0];
    s1 += a[1] * b[1];
    s2 += a[2] * b[2];
    s3 += a[3] * b[3];
  }
  const Lanes s = (s0 + s1) + (s2 + s3);
  double sum = (s[0] + s[1]) + (s[2] + s[3]);
  for (; i < n; ++i) sum += x[i] * y[i];
  return sum;
}

struct Sums {
  double x = 0, y = 0, xx = 0, yy = 0, xy = 0;
};

Correlation correlationOf(int64_t count, const Sums& s) {
  const double n = static_cast<double>(count);
  const double mx = s.x / n, my = s.y / n;
  const double vx = (s.xx - mx * mx * n) / (n - 1);
  const double vy = (s.yy - my * my * n) / (n - 1);
  const double sx = vx > 0 ? std::sqrt(vx) : 0;
  const double sy = vy > 0 ? std::sqrt(vy) : 0;
  Correlation out;
  if (sx * sy != 0) out.correlation = (s.xy - my * s.x) / (sx * sy * (n - 1));
  if (s.xy > 0) out.level = 10 * std::log10(s.xy / n);
  return out;
}

// products[lag] = sum over i < len - lag of x[i] x[i + lag], for lag < min(maxLag, len), the
// cross products of the correlation search. The search's segments hold whole numbers (the
// low-passed 16-bit samples), whose products and sums are exact in doubles, so the search's
// results do not depend on how they are summed. They are the segment's autocorrelation, which an
// FFT gives in far fewer steps: rounded to the nearest integer it is exact once its error bound
// is below 1/2, which holds for 16-bit samples up to segments of several thousand. Otherwise,
// and for values that are not whole, they are summed directly.
std::vector<double> lagProducts(std::span<const double> x, int64_t maxLag) {
  const auto len = static_cast<int64_t>(x.size());
  const int64_t lags = std::clamp<int64_t>(maxLag, 0, len);
  std::vector<double> products(static_cast<size_t>(std::max<int64_t>(maxLag, 0)), 0.0);
  const auto direct = [&] {
    for (int64_t lag = 0; lag < lags; ++lag)
      products[lag] = dot(x.data(), x.data() + lag, len - lag);
    return products;
  };
  for (const double v : x) {
    // In range first: only then is the conversion to an integer defined.
    if (!(std::abs(v) <= 0x1p31) || static_cast<double>(static_cast<int64_t>(v)) != v) {
      return direct();
    }
  }
  const double energy = dot(x.data(), x.data(), len);
  if (lags == 0) return products;
  // Without wrapping around, lags below maxLag need len + maxLag - 1 points.
  const auto n = static_cast<int64_t>(
      std::bit_ceil(static_cast<uint64_t>(std::max<int64_t>(len + lags - 1, 4))));
  thread_local std::unique_ptr<RealFft> fft;
  if (!fft || fft->size() != n) fft = std::make_unique<RealFft>(n);
  const auto bins = static_cast<size_t>(n / 2 + 1);
  std::vector<double> padded(static_cast<size_t>(n), 0.0), re(bins), im(bins);
  std::copy(x.begin(), x.end(), padded.begin());
  fft->forward(padded.data(), re.data(), im.data());
  for (size_t k = 0; k < bins; ++k) {
    re[k] = re[k] * re[k] + im[k] * im[k];
    im[k] = 0;
  }
  fft->inverse(re.data(), im.data(), padded.data());
  // The error of each value: the forward transform and the squares, (2e + 3u) |x|^2, and the
  // inverse's, e times the Euclidean norm of the result (e the transform's relative error).
  // n is a power of two, so scaling by its inverse is exact, as dividing by it is.
  const double inverse = 1.0 / static_cast<double>(n);
  for (double& v : padded) v *= inverse;
  const double norm = dot(padded.data(), padded.data(), n);
  const double e = fft->relativeError();
  if ((2 * e + 3 * 0x1p-53) * energy + e * std::sqrt(norm) >= 0.5) return direct();
  for (int64_t lag = 0; lag < lags; ++lag) products[lag] = std::nearbyint(padded[lag]);
  return products;
}

}  // namespace

Result<samples::SamplesPtr> createLP16bitsSamps(const samples::SamplesInterface& samples,
                                                int64_t from, int64_t to, double fs,
                                                double edgeHz) {
  auto h = GetFIRFilterCoefficients(true, fs, edgeHz, edgeHz + 100, 3, 60);
  if (!h) return std::unexpected(h.error());
  auto out = kelmiro::app::samples::CreateSamples(false, 16, to - from);
  if (!out) return std::unexpected(out.error());
  filterFIRBlocksForFloor(samples, from, to, *h, [&](int64_t, std::span<const double> values) {
    (*out)->AppendFrom16Bit(values);
  });
  return std::move(*out);
}

Correlation corrcoef(int64_t n, std::span<const double> x, std::span<const double> y) {
  if (n <= 0) return {};
  const double* yn = y.data() + (y.size() - static_cast<size_t>(n));
  Sums s;
  for (int64_t i = 0; i < n; ++i) {
    s.x += x[i];
    s.y += yn[i];
    s.xx += x[i] * x[i];
    s.yy += yn[i] * yn[i];
  }
  s.xy = dot(x.data(), yn, n);
  return correlationOf(n, s);
}

FZero CalcFZero(std::span<const double> segment, int64_t minLag, int64_t maxLag, double fs) {
  const int64_t len = static_cast<int64_t>(segment.size());
  // Prefix sums of the values and their squares: each lag's sums over the segment's head and
  // tail are then two lookups, and only the cross products cost a pass.
  std::vector<double> sum(static_cast<size_t>(len + 1), 0.0), squares(sum.size(), 0.0);
  for (int64_t i = 0; i < len; ++i) {
    sum[i + 1] = sum[i] + segment[i];
    squares[i + 1] = squares[i] + segment[i] * segment[i];
  }
  const std::vector<double> products = lagProducts(segment, maxLag);
  double best = -10;
  double frequency = 0;
  for (int64_t lag = minLag; lag < maxLag; ++lag) {
    const int64_t n = len - lag;
    double correlation = 0;
    if (n > 0) {
      const Sums s{.x = sum[n],
                   .y = sum[len] - sum[lag],
                   .xx = squares[n],
                   .yy = squares[len] - squares[lag],
                   .xy = products[static_cast<size_t>(lag)]};
      correlation = correlationOf(n, s).correlation;
    }
    const double score = correlation + 0.00008 * fs / static_cast<double>(lag);
    if (score > best) {
      best = score;
      frequency = fs / static_cast<double>(lag);
    }
  }
  return FZero{.Frequency = frequency, .UVType = best > 0.7 ? 1 : 0};
}

Result<LagRange> lagRange(int64_t anaMinHz, int64_t anaMaxHz, double fs) {
  if (anaMinHz <= 0 || anaMaxHz <= 0) {
    return fail(
        util::formatMessage("error: invalid value: anaMinHz %d; anaMaxHz %d;", anaMinHz, anaMaxHz));
  }
  const auto lag = [fs](int64_t hz) {
    return static_cast<int64_t>(util::roundHalfAway(fs / static_cast<double>(hz)));
  };
  return LagRange{lag(anaMaxHz), lag(anaMinHz)};
}

std::vector<FZero> CalcFZeros(const samples::SamplesInterface& samples, int64_t blockStart,
                              int64_t blockEnd, int64_t firstKey, int64_t shift, int64_t minLag,
                              int64_t maxLag, std::map<int64_t, FZero>& cache, double fs) {
  const FrameGrid grid(blockStart, blockEnd, shift);
  const int64_t length = samples.GetLen();
  std::vector<FZero> frames(static_cast<size_t>(grid.count));
  std::vector<int64_t> missing;
  for (int64_t i = 0; i < grid.count; ++i) {
    const auto cached = cache.find(firstKey + i);
    if (cached != cache.end()) {
      frames[i] = cached->second;
    } else {
      missing.push_back(i);
    }
  }
  if (missing.empty()) return frames;

  // Frame i's segment is [f, end) of the channel with zeros before its first sample: 2 * maxLag
  // samples, fewer at the channel's end. The block's samples are read once, zeros in front.
  auto segmentEnd = [&](int64_t f) {
    int64_t end = std::min(f + 2 * maxLag, length);
    if (f < 0) end = std::max<int64_t>(end, 0);
    return std::max(end, f);
  };
  const int64_t lo = grid.start(0, shift);
  const int64_t hi = segmentEnd(grid.start(grid.count - 1, shift));
  std::vector<double> values(static_cast<size_t>(hi - lo), 0.0);
  const int64_t readFrom = std::max<int64_t>(lo, 0);
  if (hi > readFrom) samples.ReadAs16Bit(readFrom, hi, values.data() + (readFrom - lo));

  std::vector<FZero> found(missing.size());
  forEachFrameRange(static_cast<int64_t>(missing.size()), 16, [&](int64_t begin, int64_t end) {
    for (int64_t m = begin; m < end; ++m) {
      const int64_t f = grid.start(missing[m], shift);
      const std::span<const double> segment(values.data() + (f - lo),
                                            static_cast<size_t>(segmentEnd(f) - f));
      found[m] = CalcFZero(segment, minLag, maxLag, fs);
    }
  });
  for (size_t m = 0; m < missing.size(); ++m) {
    frames[missing[m]] = found[m];
    cache[firstKey + missing[m]] = found[m];
  }
  return frames;
}

}  // namespace kelmiro::app::dsp
