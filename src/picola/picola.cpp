#include "picola/picola.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "sigkernel/vector_clones.h"
#include "util/text_format.h"

namespace kelmiro::picola {
namespace {

// Reads the input in order; places with no input left become zeros.
class Reader {
 public:
  explicit Reader(std::span<const int16_t> input) : input_(input) {}

  // Fills dst, returning how many places got input.
  int64_t read(std::span<int16_t> dst) {
    const size_t n = std::min(dst.size(), input_.size() - pos_);
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(pos_), n, dst.begin());
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(n), dst.end(), int16_t{0});
    pos_ += n;
    return static_cast<int64_t>(n);
  }

 private:
  std::span<const int16_t> input_;
  size_t pos_ = 0;
};

// w * a + (1 - w) * b with w = j / p, truncated toward zero as the engine stores it; a convex
// mix of two 16-bit values stays one.
int16_t crossFade(int16_t a, int16_t b, int64_t j, int64_t p) {
  const double w = static_cast<double>(j) / static_cast<double>(p);
  return static_cast<int16_t>(w * a + (1 - w) * b);
}

// Sixteen 16-bit samples side by side, signed and as bits; eight 32-bit sums, unsigned and
// signed; four of them. The helpers below are inlined into the search, so that they share its
// build for the processor's vector width.
using Shorts = int16_t __attribute__((vector_size(32)));
using ShortBits = uint16_t __attribute__((vector_size(32)));
using Sums = uint32_t __attribute__((vector_size(32)));
using SignedSums = int32_t __attribute__((vector_size(32)));
using FourSums = uint32_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline int64_t total(const Sums& v) {
  FourSums h =
      __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7);
  h += __builtin_shufflevector(h, h, 2, 3, 0, 1);
  h += __builtin_shufflevector(h, h, 1, 0, 3, 2);
  return h[0];
}

// Adds |a - b| of sixteen pairs to part: below 2^16, it is the larger minus the smaller taken
// modulo 2^16, and each 32-bit lane adds its two.
[[gnu::always_inline]] inline void addDifferences(const int16_t* a16, const int16_t* b16,
                                                  Sums& part) {
  Shorts a, b;
  std::memcpy(&a, a16, sizeof a);
  std::memcpy(&b, b16, sizeof b);
  const auto high = reinterpret_cast<ShortBits>(a > b ? a : b);
  const auto low = reinterpret_cast<ShortBits>(a > b ? b : a);
  const auto d = reinterpret_cast<Sums>(high - low);
  part += (d & 0xFFFF) + (d >> 16);
}

// The AMDF of one lag, given up as soon as it reaches limit (the sum only grows).
[[gnu::always_inline]] inline int64_t amdf(const int16_t* x, int64_t lag, int64_t wndlen,
                                           int64_t limit) {
  constexpr int64_t kChunk = 64;
  const int16_t* y = x + lag;
  int64_t sum = 0;
  int64_t k = 0;
  for (; k + kChunk <= wndlen && sum < limit; k += kChunk) {
    Sums part{};
#pragma GCC unroll 4
    for (int64_t i = 0; i < kChunk; i += 16) addDifferences(x + k + i, y + k + i, part);
    sum += total(part);
  }
  if (sum >= limit) return sum;
  Sums part{};
  for (; k + 16 <= wndlen; k += 16) addDifferences(x + k, y + k, part);
  sum += total(part);
  for (; k < wndlen; ++k) sum += std::abs(int32_t{y[k]} - x[k]);
  return sum;
}

// A lower bound of the AMDF: over a block of samples, the sum of |y - x| is at least
// |sum of y - sum of x|. With the block sums at hand it costs a sixteenth of the AMDF and rules
// out most lags before their AMDF is summed.
constexpr int64_t kBoundBlock = 16;

// Sum over j < blocks (a multiple of 8) of |y[j] - x[j]|.
[[gnu::always_inline]] inline int64_t blockBound(const int32_t* y, const int32_t* x,
                                                 int64_t blocks) {
  SignedSums sum{};
  for (int64_t j = 0; j < blocks; j += 8) {
    SignedSums a, b;
    std::memcpy(&a, x + j, sizeof a);
    std::memcpy(&b, y + j, sizeof b);
    const SignedSums d = a - b;
    sum += d > 0 ? d : -d;
  }
  return total(reinterpret_cast<Sums>(sum));
}

// The search over the lags, from `first` (the last period: a good guess sets a low bar early,
// so that most other lags are ruled out by their bound or given up after a chunk or two) and
// then over the rest. A lag wins with a smaller sum, or an equal one when it is shorter, so the
// answer is that of the plain search in order. blockSums holds the sums of the blocks that
// start at j * kBoundBlock + r in row r, `row` apart, so that a lag's blocks lie side by side.
KELMIRO_VECTOR_CLONES
int64_t searchLags(const int16_t* x, const int32_t* blockSums, int64_t row, int64_t blocks,
                   int64_t pitmin, int64_t pitmax, int64_t wndlen, int64_t first) {
  int64_t bestLag = first;
  int64_t best = amdf(x, first, wndlen, std::numeric_limits<int64_t>::max());
  for (int64_t lag = pitmin; lag <= pitmax; ++lag) {
    if (lag == first) continue;
    const int64_t limit = lag < bestLag ? best + 1 : best;
    const int32_t* lagSums = blockSums + (lag % kBoundBlock) * row + lag / kBoundBlock;
    if (blockBound(lagSums, blockSums, blocks) >= limit) continue;
    const int64_t sum = amdf(x, lag, wndlen, limit);
    if (sum < limit) {
      best = sum;
      bestLag = lag;
    }
  }
  return bestLag;
}

// The AMDF minimum of working buffers, with the block sums' memory kept from one to the next.
class PitchSearch {
 public:
  PitchSearch(int64_t pitmin, int64_t pitmax, int64_t wndlen)
      : pitmin_(pitmin), pitmax_(pitmax), wndlen_(wndlen) {}

  // The period of x searched from `first`, or -1 (see amdfPitch).
  int64_t find(std::span<const int16_t> x, int64_t first) {
    const auto length = static_cast<int64_t>(x.size());
    if (length < pitmax_ + wndlen_ || pitmin_ < 1 || pitmax_ < 1 || pitmin_ >= pitmax_) return -1;
    prefix_.resize(static_cast<size_t>(length + 1));
    prefix_[0] = 0;
    for (int64_t i = 0; i < length; ++i) prefix_[i + 1] = prefix_[i] + x[i];
    const int64_t row = length / kBoundBlock;
    blockSums_.resize(static_cast<size_t>(kBoundBlock * row));
    for (int64_t r = 0; r < kBoundBlock; ++r) {
      for (int64_t j = 0; j * kBoundBlock + r + kBoundBlock <= length; ++j) {
        const int64_t a = j * kBoundBlock + r;
        blockSums_[r * row + j] = static_cast<int32_t>(prefix_[a + kBoundBlock] - prefix_[a]);
      }
    }
    // Whole groups of eight blocks within the window (a bound over fewer blocks is still one),
    // at most 2^11 of them: each term is below 2^20, so that the 32-bit sums cannot overflow
    // (a window of 32768 samples, the whole window up to 1.6 MHz).
    const int64_t blocks = std::min<int64_t>(wndlen_ / kBoundBlock / 8 * 8, 1 << 11);
    return searchLags(x.data(), blockSums_.data(), row, blocks, pitmin_, pitmax_, wndlen_,
                      std::clamp(first, pitmin_, pitmax_));
  }

 private:
  int64_t pitmin_;
  int64_t pitmax_;
  int64_t wndlen_;
  std::vector<int64_t> prefix_;
  std::vector<int32_t> blockSums_;
};

}  // namespace

int64_t amdfPitch(int64_t pitmin, int64_t pitmax, int64_t wndlen, std::span<const int16_t> x) {
  return PitchSearch(pitmin, pitmax, wndlen).find(x, pitmin);
}

Status Picola::initializeParams() {
  if (channels != 1) return fail("only supports 1 channel");
  if (audioFormat != 1) {
    return fail(util::formatMessage("only supports PCM, AudioFormat: %d", audioFormat));
  }
  if (!(ratio > 0)) return fail("illegal ratio");
  pitmin = sampleRate / 500;
  pitmax = sampleRate / 50;
  wndlen = sampleRate / 50;
  bufLen = 2 * wndlen;
  if (ratio == 1) {
    rate = 0;
  } else if (ratio > 1) {
    rate = 1 / (ratio - 1);
  } else {
    rate = ratio / (1 - ratio);
  }
  residue = 0;
  return {};
}

Result<IntBuffer> Picola::DoTsm(const Format& format, std::span<const int16_t> samples,
                                int64_t sourceBitDepth) {
  IntBuffer out{format, {}, sourceBitDepth};
  if (auto ready = initializeParams(); !ready) return std::unexpected(ready.error());
  if (ratio == 1) {
    out.data.assign(samples.begin(), samples.end());
    return out;
  }
  std::vector<int16_t> x(static_cast<size_t>(bufLen));
  const std::span<int16_t> buf(x);
  auto append = [&](int64_t n) { out.data.insert(out.data.end(), x.begin(), x.begin() + n); };
  // Moves x left by n and reads n new samples into the freed places; false when the input ran
  // out, with `lacking` the places left without input.
  Reader reader(samples);
  int64_t lacking = bufLen - reader.read(buf);
  auto shiftAndRead = [&](int64_t n) {
    std::copy(x.begin() + n, x.end(), x.begin());
    lacking = n - reader.read(buf.last(static_cast<size_t>(n)));
    return lacking == 0;
  };

  if (static_cast<int64_t>(samples.size()) >= bufLen) {
    // The pitch changes slowly: the last period is where the search starts.
    PitchSearch search(pitmin, pitmax, wndlen);
    int64_t p = pitmin;
    for (;;) {
      p = search.find(x, p);
      if (p < 1) {
        return fail(
            util::formatMessage("pitch <= 0: %d, pitmin: %d, pitmax: %d, wndlen: %d, len: %d", p,
                                pitmin, pitmax, wndlen, bufLen));
      }
      // The copy length follows rate * p on average.
      int64_t copy = static_cast<int64_t>(rate * static_cast<double>(p));
      residue += static_cast<double>(copy) - rate * static_cast<double>(p);
      if (residue >= 0.5) {
        residue -= 1;
        copy -= 1;
      } else if (residue <= -0.5) {
        residue += 1;
        copy += 1;
      }

      if (ratio < 1) {
        // Faster: the first period fades out while the second fades in, and the first goes.
        for (int64_t j = 0; j < p; ++j) x[p + j] = crossFade(x[p + j], x[j], j, p);
        if (!shiftAndRead(p)) break;
      } else {
        // Slower: the first period is output, then followed by a cross-fade back into itself.
        append(p);
        for (int64_t j = 0; j < p; ++j) x[j] = crossFade(x[j], x[p + j], j, p);
      }

      bool complete = true;
      while (complete && copy >= bufLen) {
        append(bufLen);
        lacking = bufLen - reader.read(buf);
        complete = lacking == 0;
        copy -= bufLen;
      }
      if (!complete) break;
      append(copy);
      if (!shiftAndRead(copy)) break;
    }
  }
  append(bufLen - lacking);
  return out;
}

}  // namespace kelmiro::picola
