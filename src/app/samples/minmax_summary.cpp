/*
 * Keeps a tree of per-block extremes current by rebuilding only the entries over changed blocks,
 * and answers range queries by climbing it.
 */
#include "app/samples/minmax_summary.h"

namespace kelmiro::app::samples {
namespace {

int64_t ceilDiv(int64_t a, int64_t b) {
  return (a + b - 1) / b;
}

}  // namespace

void MinMaxSummary::update(int64_t length, int64_t changedFrom, int64_t changedTo,
                           const BlockReader& read) {
  int64_t count = ceilDiv(length, kBlock);
  // Changed samples map to blocks. With kBlock 256, samples [300, 700) give first = 300 / 256 = 1
  // and last = ceil(700 / 256) = 3, i.e. blocks 1 and 2.
  int64_t first = std::clamp<int64_t>(changedFrom, 0, length) / kBlock;
  int64_t last = ceilDiv(std::clamp<int64_t>(changedTo, 0, length), kBlock);
  if (length != length_) {
    // Whatever the caller marked, every block from the old end on is new or gone.
    first = std::min(first, std::min(length, length_) / kBlock);
    last = count;
    length_ = length;
  }
  if (levels_.empty()) levels_.emplace_back();
  levels_[0].resize(static_cast<size_t>(count));
  if (first < last) read(first, last, levels_[0].data() + first);

  // Each level above is rebuilt over the parents of the changed entries below it.
  size_t level = 1;
  // Stops at a level of one entry (none when length is 0). The resize below drops levels left over
  // from a longer channel.
  for (; count > 1; ++level) {
    if (levels_.size() <= level) levels_.emplace_back();
    const auto& below = levels_[level - 1];
    auto& here = levels_[level];
    const int64_t belowCount = count;
    count = ceilDiv(count, kFanout);
    first /= kFanout;
    last = ceilDiv(last, kFanout);
    here.resize(static_cast<size_t>(count));
    for (int64_t parent = first; parent < last; ++parent) {
      MinMax16 merged;
      // The last parent may have fewer than kFanout children.
      const int64_t end = std::min(belowCount, (parent + 1) * kFanout);
      for (int64_t child = parent * kFanout; child < end; ++child) {
        merged.merge(below[static_cast<size_t>(child)]);
      }
      here[static_cast<size_t>(parent)] = merged;
    }
  }
  levels_.resize(level);
}

// Blocks [3, 40) merge blocks 3 to 15 and 32 to 39 at level 0. Parent 1, which covers blocks 16 to
// 31, is then merged at level 1.
MinMax16 MinMaxSummary::blocks(int64_t first, int64_t last) const {
  MinMax16 out;
  for (size_t level = 0; first < last; ++level) {
    const auto& entries = levels_[level];
    const auto at = [&](int64_t i) { return entries[static_cast<size_t>(i)]; };
    // The top level has no parents, so what remains is merged entry by entry.
    if (level + 1 == levels_.size()) {
      while (first < last) out.merge(at(first++));
      break;
    }
    // Take the ragged ends here, so that the rest is whole parents one level up.
    while (first < last && first % kFanout != 0) out.merge(at(first++));
    while (first < last && last % kFanout != 0) out.merge(at(--last));
    first /= kFanout;
    last /= kFanout;
  }
  return out;
}

int64_t MinMaxSummary::blockCount() const {
  return levels_.empty() ? 0 : static_cast<int64_t>(levels_[0].size());
}

int64_t MinMaxSummary::memoryBytes() const {
  // Counts capacities rather than sizes, including the level vectors themselves, but not the
  // allocator's own overhead.
  int64_t bytes = static_cast<int64_t>(levels_.capacity() * sizeof(levels_[0]));
  for (const auto& level : levels_) {
    bytes += static_cast<int64_t>(level.capacity() * sizeof(MinMax16));
  }
  return bytes;
}

}  // namespace kelmiro::app::samples
