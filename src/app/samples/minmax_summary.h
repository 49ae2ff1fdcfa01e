#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace kelmiro::app::samples {

// The lowest and highest of some samples on the 16-bit scale. The default, low above high,
// stands for no samples and changes nothing when merged.
struct MinMax16 {
  int16_t low = std::numeric_limits<int16_t>::max();
  int16_t high = std::numeric_limits<int16_t>::min();

  void merge(MinMax16 other) {
    low = std::min(low, other.low);
    high = std::max(high, other.high);
  }
  bool empty() const { return low > high; }
  bool operator==(const MinMax16&) const = default;
};

// The lowest and highest sample of one channel per block of kBlock samples, and of every kFanout
// blocks above those, so that any run of whole blocks is answered in at most
// 2 × (kFanout − 1) steps per level. It costs 4 bytes per block and 1/15 more for the levels
// above: 1.7 % of 8-bit samples, 0.8 % of 16-bit ones.
// Not synchronised: the owning buffer serialises updates and orders them before readers.
class MinMaxSummary {
 public:
  static constexpr int64_t kBlock = 256;
  static constexpr int64_t kFanout = 16;

  // Fills out[0 .. last − first) with the extremes of blocks first ... last − 1 of the channel;
  // the channel's last block may be shorter than kBlock.
  using BlockReader = std::function<void(int64_t first, int64_t last, MinMax16* out)>;

  // Brings the summary up to a channel now `length` samples long whose samples in
  // [changedFrom, changedTo) changed or moved since the last update (changedTo may lie past the
  // end); the other blocks are kept. A change of length renews everything from the old end on.
  void update(int64_t length, int64_t changedFrom, int64_t changedTo, const BlockReader& read);

  // The extremes of whole blocks [first, last), first < last <= blockCount().
  MinMax16 blocks(int64_t first, int64_t last) const;

  int64_t blockCount() const;
  // The memory held, in bytes.
  int64_t memoryBytes() const;

 private:
  int64_t length_ = 0;
  // levels_[0] holds one entry per block; levels_[k] one per kFanout entries of levels_[k − 1],
  // up to a level of a single entry.
  std::vector<std::vector<MinMax16>> levels_;
};

}  // namespace kelmiro::app::samples
