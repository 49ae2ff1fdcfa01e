#include "picola/picola.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/util/text_format.h"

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

// The AMDF of one lag, given up as soon as it reaches limit (the sum only grows). Fixed chunks
// of 64 let the compiler vectorise the differences; a chunk's sum fits 32 bits.
int64_t amdf(const int16_t* x, int64_t lag, int64_t wndlen, int64_t limit) {
  constexpr int64_t kChunk = 64;
  const int16_t* y = x + lag;
  int64_t sum = 0;
  int64_t k = 0;
  for (; k + kChunk <= wndlen && sum < limit; k += kChunk) {
    int32_t part = 0;
    for (int64_t i = 0; i < kChunk; ++i) part += std::abs(int32_t{y[k + i]} - x[k + i]);
    sum += part;
  }
  for (; k < wndlen && sum < limit; ++k) sum += std::abs(int32_t{y[k]} - x[k]);
  return sum;
}

// The AMDF minimum, searched from `first` (a good guess sets a low bar early, so that most
// other lags are given up after a few chunks) and then over the rest. A lag wins with a smaller
// sum, or an equal one when it is shorter, so the answer is that of the search in order.
int64_t searchPitch(int64_t pitmin, int64_t pitmax, int64_t wndlen, std::span<const int16_t> x,
                    int64_t first) {
  if (static_cast<int64_t>(x.size()) < pitmax + wndlen || pitmin < 1 || pitmax < 1 ||
      pitmin >= pitmax) {
    return -1;
  }
  first = std::clamp(first, pitmin, pitmax);
  int64_t bestLag = first;
  int64_t best = amdf(x.data(), first, wndlen, std::numeric_limits<int64_t>::max());
  for (int64_t lag = pitmin; lag <= pitmax; ++lag) {
    if (lag == first) continue;
    const int64_t limit = lag < bestLag ? best + 1 : best;
    const int64_t sum = amdf(x.data(), lag, wndlen, limit);
    if (sum < limit) {
      best = sum;
      bestLag = lag;
    }
  }
  return bestLag;
}

}  // namespace

int64_t amdfPitch(int64_t pitmin, int64_t pitmax, int64_t wndlen, std::span<const int16_t> x) {
  return searchPitch(pitmin, pitmax, wndlen, x, pitmin);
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
    int64_t p = pitmin;
    for (;;) {
      p = searchPitch(pitmin, pitmax, wndlen, x, p);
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
