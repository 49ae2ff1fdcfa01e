#include "app/dsp/effect.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

#include "app/dsp/real_fft.h"
#include "sigkernel/vector_clones.h"

namespace kelmiro::app::dsp {
namespace {

// Outputs of the FIR computed four side by side, 32 at a time. Each keeps its own sum in tap
// order, so the result is that of the plain formula bit for bit, while one load of a tap serves
// them all, and eight independent sums keep the adder busy while each waits for its last step.
using Lanes = double __attribute__((vector_size(32)));
constexpr int64_t kOutputsAtOnce = 32;

// out[i] = sum over k of h[k] * in[i + L - 1 - k], for i < count; in holds count + L - 1 values.
KELMIRO_VECTOR_CLONES
void convolve(const double* in, const double* h, int64_t L, double* out, int64_t count) {
  int64_t i = 0;
  for (; i + kOutputsAtOnce <= count; i += kOutputsAtOnce) {
    Lanes s0{}, s1{}, s2{}, s3{}, s4{}, s5{}, s6{}, s7{};
    const double* last = in + i + L - 1;
    for (int64_t k = 0; k < L; ++k) {
      const double t = h[k];
      const Lanes tap = {t, t, t, t};
      Lanes x0, x1, x2, x3, x4, x5, x6, x7;
      const double* x = last - k;
      std::memcpy(&x0, x, sizeof x0);
      std::memcpy(&x1, x + 4, sizeof x1);
      std::memcpy(&x2, x + 8, sizeof x2);
      std::memcpy(&x3, x + 12, sizeof x3);
      std::memcpy(&x4, x + 16, sizeof x4);
      std::memcpy(&x5, x + 20, sizeof x5);
      std::memcpy(&x6, x + 24, sizeof x6);
      std::memcpy(&x7, x + 28, sizeof x7);
      s0 += tap * x0;
      s1 += tap * x1;
      s2 += tap * x2;
      s3 += tap * x3;
      s4 += tap * x4;
      s5 += tap * x5;
      s6 += tap * x6;
      s7 += tap * x7;
    }
    double* o = out + i;
    for (const Lanes* s : {&s0, &s1, &s2, &s3, &s4, &s5, &s6, &s7}) {
      std::memcpy(o, s, sizeof *s);
      o += 4;
    }
  }
  for (; i < count; ++i) {
    double acc = 0;
    const double* last = in + i + L - 1;
    for (int64_t k = 0; k < L; ++k) acc += h[k] * last[-k];
    out[i] = acc;
  }
}

// Computes the outputs out[0 .. count) of one block from its window in[0 .. count + L - 1).
using BlockFilter = std::function<void(const double* in, double* out, int64_t count)>;

// The block walk of the centred FIR over [startFrm, endFrm): each block's window holds the
// inputs its outputs need, zero outside the range, and `use` gets the block only once every
// input that later outputs need from its positions has been read, so that it may store in place.
// Memory stays at a block plus the filter's length whatever the range.
void filterBlocks(const samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                  int64_t L, const BlockFilter& compute,
                  const std::function<void(int64_t, std::span<const double>)>& use) {
  const int64_t n = endFrm - startFrm;
  if (n == 0) return;
  // Output i needs the inputs i + L/2 - (L - 1) ... i + L/2. The window holds them for one block
  // of outputs, with `lead` zeros (or earlier inputs) before the block's first sample.
  const int64_t lead = L == 0 ? 0 : L - 1 - L / 2;
  const int64_t block = std::min(kEffectBlock, n);
  std::vector<double> window(static_cast<size_t>(block + std::max<int64_t>(L - 1, 0)));
  std::vector<double> out(static_cast<size_t>(block));
  // Fills dst with the inputs [first, first + count) of the range, zero outside it.
  auto fill = [&](int64_t first, int64_t count, double* dst) {
    const int64_t from = std::clamp<int64_t>(first, 0, n);
    const int64_t to = std::clamp<int64_t>(first + count, 0, n);
    std::fill_n(dst, count, 0.0);
    if (to > from) samples.ReadAs16Bit(startFrm + from, startFrm + to, dst + (from - first));
  };
  fill(-lead, static_cast<int64_t>(window.size()), window.data());
  for (int64_t i0 = 0; i0 < n; i0 += block) {
    const int64_t count = std::min(block, n - i0);
    compute(window.data(), out.data(), count);
    // The next block's window before this block's outputs may overwrite inputs it still needs.
    if (i0 + block < n) {
      const auto keep = static_cast<ptrdiff_t>(window.size()) - static_cast<ptrdiff_t>(block);
      std::copy(window.end() - keep, window.end(), window.begin());
      fill(i0 + block - lead + keep, block, window.data() + keep);
    }
    use(i0, std::span(out.data(), static_cast<size_t>(count)));
  }
}

// Whether the values are whole numbers small enough that sums of any number of them that fits
// in memory stay exact in 64 bits.
bool wholeNumbers(const double* values, int64_t count) {
  constexpr double kLimit = 0x1p31;
  for (int64_t i = 0; i < count; ++i) {
    const double v = values[i];
    if (!(std::abs(v) <= kLimit) || v != std::trunc(v)) return false;
  }
  return true;
}

// The FIR of L equal taps (a moving average) over one block, storing what the direct sum in tap
// order stores. The samples read on the 16-bit scale are whole numbers, so the window's sum S is
// exact in 64 bits and running it costs two steps an output; tap * S differs from the direct
// sum by no more than the direct sum's rounding, (L + 1) ulps of tap * sum |x|, bounded here with
// a margin. Where the stored values of the two ends of that interval differ (a sum that lands on
// an integer, about one output in L for 16-bit samples), the output is the direct sum itself.
// `stored` maps a value on the 16-bit scale to what the buffer keeps; it never decreases.
template <class Stored>
void movingAverage(const double* in, std::span<const double> h, double* out, int64_t count,
                   Stored stored) {
  const int64_t L = static_cast<int64_t>(h.size());
  if (!wholeNumbers(in, count + L - 1)) {
    convolve(in, h.data(), L, out, count);
    return;
  }
  const double tap = h[0];
  const double margin = 2 * static_cast<double>(L + 1) * 0x1p-53 * std::abs(tap);
  const auto sameStored = [&](double a, double b) {
    const auto x = stored(a), y = stored(b);
    return std::memcmp(&x, &y, sizeof x) == 0;
  };
  int64_t sum = 0;
  int64_t magnitude = 0;  // sum of |x|, for the bound
  for (int64_t k = 0; k < L - 1; ++k) {
    sum += static_cast<int64_t>(in[k]);
    magnitude += static_cast<int64_t>(std::abs(in[k]));
  }
  for (int64_t i = 0; i < count; ++i) {
    const double entering = in[i + L - 1];
    sum += static_cast<int64_t>(entering);
    magnitude += static_cast<int64_t>(std::abs(entering));
    // + 0.0: a zero sum gives +0, as the direct sum of zero products does.
    const double estimate = tap * static_cast<double>(sum) + 0.0;
    const double bound = margin * static_cast<double>(magnitude);
    if (sameStored(estimate - bound, estimate + bound)) {
      out[i] = estimate;
    } else {
      convolve(in + i, h.data(), L, out + i, 1);
    }
    sum -= static_cast<int64_t>(in[i]);
    magnitude -= static_cast<int64_t>(std::abs(in[i]));
  }
}

}  // namespace

void Fade(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, bool fadeIn) {
  const int64_t n = endFrm - startFrm;
  const double step = 1.0 / static_cast<double>(n);
  transform16Bit(samples, startFrm, endFrm, [&](int64_t offset, std::span<double> values) {
    for (size_t j = 0; j < values.size(); ++j) {
      const double ramp = static_cast<double>(offset + static_cast<int64_t>(j)) * step;
      values[j] *= fadeIn ? ramp : 1 - ramp;
    }
  });
}

void Silence(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm) {
  // 0 on the 16-bit scale is stored as every kind's silence level, as SetFromNormalized(0) does.
  const std::vector<double> zeros(static_cast<size_t>(std::min(kEffectBlock, endFrm - startFrm)));
  for (int64_t start = startFrm; start < endFrm; start += kEffectBlock) {
    const auto n = static_cast<size_t>(std::min(kEffectBlock, endFrm - start));
    samples.WriteFrom16Bit(start, std::span(zeros.data(), n));
  }
}

Status Normalize(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                 double percent) {
  const double positiveFull = 32767 * percent / 100;
  const double negativeFull = 32768 * percent / 100;
  double ratio = 0;
  std::vector<double> block(static_cast<size_t>(std::min(kEffectBlock, endFrm - startFrm)));
  for (int64_t start = startFrm; start < endFrm; start += kEffectBlock) {
    const int64_t n = std::min(kEffectBlock, endFrm - start);
    samples.ReadAs16Bit(start, start + n, block.data());
    for (int64_t j = 0; j < n; ++j) {
      const double v = block[static_cast<size_t>(j)];
      const double r = std::abs(v) / (v >= 0 ? positiveFull : negativeFull);
      if (r > ratio) ratio = r;
    }
  }
  if (ratio == 0) return fail("error: division by zero");
  Multiply(samples, startFrm, endFrm, 1 / ratio);
  return {};
}

void Rectify(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm) {
  const std::vector<double> zeros(static_cast<size_t>(std::min(kEffectBlock, endFrm - startFrm)));
  std::vector<double> block(zeros.size());
  for (int64_t start = startFrm; start < endFrm; start += kEffectBlock) {
    const int64_t n = std::min(kEffectBlock, endFrm - start);
    samples.ReadAs16Bit(start, start + n, block.data());
    // Only runs of negative samples are written, so the others keep their stored values.
    for (int64_t j = 0; j < n;) {
      if (block[static_cast<size_t>(j)] >= 0) {
        ++j;
        continue;
      }
      int64_t run = j;
      while (run < n && block[static_cast<size_t>(run)] < 0) ++run;
      samples.WriteFrom16Bit(start + j, std::span(zeros.data(), static_cast<size_t>(run - j)));
      j = run;
    }
  }
}

void Add(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, double offset) {
  transform16Bit(samples, startFrm, endFrm, [&](int64_t, std::span<double> values) {
    for (double& v : values) v += offset;
  });
}

void Multiply(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, double factor) {
  transform16Bit(samples, startFrm, endFrm, [&](int64_t, std::span<double> values) {
    for (double& v : values) v *= factor;
  });
}

void FilterFIR(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
               std::span<const double> h) {
  const auto write = [&](int64_t offset, std::span<const double> out) {
    samples.WriteFrom16Bit(startFrm + offset, out);
  };
  const bool equalTaps = !h.empty() && std::all_of(h.begin(), h.end(), [&](double tap) {
    return std::bit_cast<uint64_t>(tap) == std::bit_cast<uint64_t>(h[0]);
  });
  if (!equalTaps) {
    filterFIRBlocks(samples, startFrm, endFrm, h, write);
    return;
  }
  samples::visitSamples(samples, [&](auto& buffer) {
    const auto stored = [&](double x) { return buffer.toStored(buffer.rawFrom16Bit(x)); };
    filterBlocks(
        samples, startFrm, endFrm, static_cast<int64_t>(h.size()),
        [&](const double* in, double* out, int64_t count) {
          movingAverage(in, h, out, count, stored);
        },
        write);
  });
}

void filterFIRBlocks(const samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                     std::span<const double> h,
                     const std::function<void(int64_t, std::span<const double>)>& use) {
  filterBlocks(
      samples, startFrm, endFrm, static_cast<int64_t>(h.size()),
      [&](const double* in, double* out, int64_t count) {
        convolve(in, h.data(), static_cast<int64_t>(h.size()), out, count);
      },
      use);
}

void filterFIRBlocksForFloor(const samples::SamplesInterface& samples, int64_t startFrm,
                             int64_t endFrm, std::span<const double> h,
                             const std::function<void(int64_t, std::span<const double>)>& use) {
  // Below about 64 taps the direct sums cost less than the transforms.
  constexpr int64_t kFftFromTaps = 64;
  const int64_t n = endFrm - startFrm;
  const auto L = static_cast<int64_t>(h.size());
  if (L < kFftFromTaps || n < L) {
    filterFIRBlocks(samples, startFrm, endFrm, h, use);
    return;
  }
  // Each block's transform of N inputs gives N - L + 1 outputs, over three quarters of them.
  const auto N = static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(4 * L)));
  const int64_t perBlock = N - L + 1;
  const int64_t lead = L - 1 - L / 2;
  RealFft fft(N);
  const auto bins = static_cast<size_t>(N / 2 + 1);
  std::vector<double> window(static_cast<size_t>(N), 0.0), hRe(bins), hIm(bins), re(bins), im(bins),
      y(static_cast<size_t>(N)), out(static_cast<size_t>(perBlock));
  std::copy(h.begin(), h.end(), window.begin());
  fft.forward(window.data(), hRe.data(), hIm.data());

  // The error of each output, before its floor: the forward transform, the product and the
  // inverse transform's rounding, (2e + 3u) |w| |h| + e |y| in Euclidean norms (e the
  // transform's relative error), doubled for room; and the direct sum's own, L ulps of
  // sum |h| max |w|, doubled too.
  constexpr double u = 0x1p-53;
  const double e = fft.relativeError();
  const double hNorm = std::sqrt(std::inner_product(h.begin(), h.end(), h.begin(), 0.0));
  const double hAbsSum =
      std::accumulate(h.begin(), h.end(), 0.0, [](double a, double b) { return a + std::abs(b); });
  std::vector<int64_t> nonzeroBefore(static_cast<size_t>(N + 1));

  for (int64_t i0 = 0; i0 < n; i0 += perBlock) {
    const int64_t count = std::min(perBlock, n - i0);
    // The window: inputs i0 - lead ... of the range, zero outside it and after the block's.
    const int64_t first = i0 - lead;
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(first + count + L - 1, n);
    std::fill(window.begin(), window.end(), 0.0);
    samples.ReadAs16Bit(startFrm + from, startFrm + to, window.data() + (from - first));

    fft.forward(window.data(), re.data(), im.data());
    for (size_t k = 0; k < bins; ++k) {
      const double r = re[k] * hRe[k] - im[k] * hIm[k];
      im[k] = re[k] * hIm[k] + im[k] * hRe[k];
      re[k] = r;
    }
    fft.inverse(re.data(), im.data(), y.data());

    double windowNorm = 0, windowMax = 0, outputNorm = 0;
    for (int64_t t = 0; t < N; ++t) {
      const double w = window[static_cast<size_t>(t)];
      windowNorm += w * w;
      windowMax = std::max(windowMax, std::abs(w));
      y[static_cast<size_t>(t)] /= static_cast<double>(N);
      outputNorm += y[static_cast<size_t>(t)] * y[static_cast<size_t>(t)];
      nonzeroBefore[static_cast<size_t>(t + 1)] = nonzeroBefore[static_cast<size_t>(t)] + (w != 0);
    }
    const double bound =
        2 * ((2 * e + 3 * u) * std::sqrt(windowNorm) * hNorm + e * std::sqrt(outputNorm)) +
        2 * static_cast<double>(L) * u * hAbsSum * windowMax;

    // Output j of the block is y[j + L - 1], from window[j ... j + L - 1].
    for (int64_t j = 0; j < count; ++j) {
      double& o = out[static_cast<size_t>(j)];
      const double v = y[static_cast<size_t>(j + L - 1)];
      if (nonzeroBefore[static_cast<size_t>(j + L)] == nonzeroBefore[static_cast<size_t>(j)]) {
        o = 0;
      } else if (std::floor(v - bound) == std::floor(v + bound)) {
        o = v;
      } else {
        convolve(window.data() + j, h.data(), L, &o, 1);
      }
    }
    use(i0, std::span(out.data(), static_cast<size_t>(count)));
  }
}

}  // namespace kelmiro::app::dsp
