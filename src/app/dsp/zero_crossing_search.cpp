/*
 * Finds the sample nearest a reference point at a sign change, in a list of values or in a window
 * of a sample buffer. Both entry points feed one search template through an index-to-value
 * callable. For buffers that callable is BlockValues, which caches one block of 16-bit-scale
 * samples and reloads around whichever index is asked for. Its indices, and so its results, are
 * relative to first.
 */
#include "app/dsp/zero_crossing_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelmiro::app::dsp {
namespace {

// Samples of a window read one block at a time, since a backward search may cross a whole
// channel of an hour-long file.
class BlockValues {
 public:
  BlockValues(const samples::SamplesInterface& samples, int64_t first, int64_t size)
      : samples_(samples), first_(first), size_(size) {}

  double operator()(int64_t i) {
    if (i < lo_ || i >= hi_) load(i);
    return block_[static_cast<size_t>(i - lo_)];
  }

 private:
  static constexpr int64_t kBlock = 1 << 16;

  // A block starting at i when reading forward, ending at i when reading backward.
  void load(int64_t i) {
    // lo_ and hi_ start at 0, so the first call always loads. A backward step from lo 100000 to
    // 99999 loads 34464 ... 99999.
    lo_ = i < lo_ ? std::max<int64_t>(0, i - kBlock + 1) : i;
    hi_ = std::min(size_, lo_ + kBlock);
    block_.resize(static_cast<size_t>(hi_ - lo_));
    samples_.ReadAs16Bit(first_ + lo_, first_ + hi_, block_.data());
  }

  const samples::SamplesInterface& samples_;
  int64_t first_;
  int64_t size_;
  int64_t lo_ = 0;
  int64_t hi_ = 0;
  std::vector<double> block_;
};

template <class Values>
std::optional<int64_t> search(Values&& value, int64_t size, int64_t ref) {
  // A zero at ref counts as non-positive, so crossings are then looked for at positive values.
  const bool positive = value(ref) > 0;
  auto opposite = [positive](double v) { return positive ? v < 0 : v > 0; };
  std::optional<int64_t> backward;
  for (int64_t k = ref - 1; k >= 0; --k) {
    if (!opposite(value(k))) continue;
    // Of the two samples around the sign change, the one of smaller magnitude is taken; on a tie
    // it is the one nearer ref, as in the forward loop.
    backward = std::abs(value(k)) < std::abs(value(k + 1)) ? k : k + 1;
    break;
  }
  std::optional<int64_t> forward;
  for (int64_t k = ref + 1; k < size; ++k) {
    if (!opposite(value(k))) continue;
    forward = std::abs(value(k - 1)) > std::abs(value(k)) ? k : k - 1;
    break;
  }
  // Equal distances go forward. For values 3, -1, 2, 5 and ref 3, only the backward search finds a
  // change, and it returns index 1.
  if (backward && forward) return ref - *backward < *forward - ref ? backward : forward;
  return forward ? forward : backward;
}

}  // namespace

std::optional<int64_t> searchZeroCross(std::span<const double> values, int64_t ref) {
  return search([&](int64_t i) { return values[static_cast<size_t>(i)]; },
                static_cast<int64_t>(values.size()), ref);
}

std::optional<int64_t> nearestZeroCrossing(const samples::SamplesInterface& samples, int64_t first,
                                           int64_t size, int64_t ref) {
  return search(BlockValues(samples, first, size), size, ref);
}

}  // namespace kelmiro::app::dsp
