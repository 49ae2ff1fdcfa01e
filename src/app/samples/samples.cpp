/*
 * Stores one channel in one of four element types and converts it to and from a common 16-bit
 * scale. A buffer either owns its vector or is a slice reading a window of a root buffer, which
 * must stay alive while the slice reads through it. The first write through own turns a slice into
 * a copy. Every write passes through own, which marks the changed range. summary() folds those
 * ranges into the MinMaxSummary the next time it is read, under summaryMutex_, and MinMaxAs16Bit
 * answers range queries from it.
 */
#include "app/samples/samples.h"

#include "app/samples/extremes.h"
#include "util/rounding.h"
#include "util/text_format.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>

namespace kelmiro::app::samples {
namespace {

using util::roundHalfAway;

// Conversions between kinds go through this many 16-bit-scale values at a time.
constexpr int64_t kConvertBlock = 4096;

// A change "to the end": inserting and deleting move every later sample.
constexpr int64_t kToEnd = std::numeric_limits<int64_t>::max();

template <class Storage>
auto at(Storage& data, int64_t i) {
  return data.begin() + static_cast<std::ptrdiff_t>(i);
}

// The size of a large page, and the alignment that lets a buffer start on one.
constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

// Requests of at least kLargePage bytes are aligned to it; madvise's result is ignored.
void* allocateSampleRoom(size_t bytes) {
  if (bytes < kLargePage) return ::operator new(bytes);
  void* room = ::operator new (bytes, std::align_val_t{kLargePage});
  // Only a hint: without large pages the buffer works the same, in small pages.
  (void)::madvise(room, bytes, MADV_HUGEPAGE);
  return room;
}

// bytes must equal the size given to allocateSampleRoom, since it selects the matching delete.
void releaseSampleRoom(void* room, size_t bytes) noexcept {
  if (bytes < kLargePage) {
    ::operator delete(room);
  } else {
    ::operator delete (room, std::align_val_t{kLargePage});
  }
}

// min_ and max_ bound what toStored writes; 24 bits gives -8388608 to 8388607. fullScale_ and
// negativeScale_ map wider integers to the 16-bit scale: 24 bits gives 8388607 on the positive
// side and a divisor of 256 on the negative.
template <class T>
Samples<T>::Samples(int bits, bool isFloat) : bits_(bits), isFloat_(isFloat) {
  if constexpr (std::is_same_v<T, float>) {
    min_ = -std::numeric_limits<float>::max();
    max_ = std::numeric_limits<float>::max();
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    min_ = 0;
    max_ = 255;
  } else {
    min_ = -std::ldexp(1.0, bits - 1);
    max_ = std::ldexp(1.0, bits - 1) - 1;
  }
  fullScale_ = std::ldexp(1.0, bits - 1) - 1;
  negativeScale_ = std::ldexp(1.0, bits - 16);
}

template <class T>
std::span<const T> Samples<T>::view() const {
  // Slice always points at a root buffer with the offsets added, so this recursion is one level
  // deep.
  if (source_) {
    return source_->view().subspan(static_cast<size_t>(offset_), static_cast<size_t>(length_));
  }
  return data_;
}

template <class T>
typename Samples<T>::Storage& Samples<T>::storage() {
  return own(0, kToEnd);
}

template <class T>
typename Samples<T>::Storage& Samples<T>::own(int64_t from, int64_t to) {
  // The copied window is a new buffer with no summary of its own, so everything counts as changed.
  if (source_) {
    const auto shown = view();
    data_.assign(shown.begin(), shown.end());
    source_ = nullptr;
    from = 0;
    to = kToEnd;
  }
  // While the summary is stale, ranges accumulate. Set at 10 followed by Delete from 500 gives
  // [10, kToEnd).
  if (!summaryStale_.load(std::memory_order_relaxed)) {
    changedFrom_ = from;
    changedTo_ = to;
    summaryStale_.store(true, std::memory_order_relaxed);
  } else {
    changedFrom_ = std::min(changedFrom_, from);
    changedTo_ = std::max(changedTo_, to);
  }
  return data_;
}

template <class T>
T Samples<T>::toStored(double raw) const {
  // NaN stores the type's silence: 128 for 8-bit, 0 otherwise.
  if (std::isnan(raw)) return std::is_same_v<T, uint8_t> ? T(128) : T(0);
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(std::clamp(raw, min_, max_));
  } else {
    // Integers are floored, then clamped. In 16 bits, 40000.7 stores 32767 and -3.2 stores -4.
    return static_cast<T>(std::clamp(std::floor(raw), min_, max_));
  }
}

template <class T>
double Samples<T>::to16Bit(T stored) const {
  const double v = stored;
  if constexpr (std::is_same_v<T, float>) {
    return roundHalfAway(std::clamp(v >= 0 ? v * 32767 : v * 32768, -32768.0, 32767.0));
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return 256 * (v - 128);
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return v;
  } else {
    return v > 0 ? roundHalfAway(v * 32767 / fullScale_) : roundHalfAway(v / negativeScale_);
  }
}

template <class T>
double Samples<T>::rawFrom16Bit(double x) const {
  if constexpr (std::is_same_v<T, float>) {
    return x / 32768;
  } else if constexpr (std::is_same_v<T, uint8_t>) {
    return x / 256 + 128;
  } else if constexpr (std::is_same_v<T, int16_t>) {
    return x;
  } else {
    return x >= 0 ? x * fullScale_ / 32767 : x * negativeScale_;
  }
}

template <class T>
void Samples<T>::AppendFrom16Bit(std::span<const double> values) {
  InsertFrom16Bit(GetLen(), values);
}

template <class T>
SamplesPtr Samples<T>::Clone() const {
  return CloneRange(0, GetLen());
}

template <class T>
SamplesPtr Samples<T>::CloneRange(int64_t a, int64_t b) const {
  // The copy always owns its samples, even when this buffer is a slice.
  auto copy = std::make_unique<Samples>(bits_, isFloat_);
  const auto part = view().subspan(static_cast<size_t>(a), static_cast<size_t>(b - a));
  copy->own(0, kToEnd).assign(part.begin(), part.end());
  return copy;
}

template <class T>
void Samples<T>::Delete(int64_t a, int64_t b) {
  if (a == b) return;
  // Every sample from a on moves, so the marked change runs to the end.
  auto& data = own(a, kToEnd);
  data.erase(at(data, a), at(data, b));
}

template <class T>
void Samples<T>::InsertFrom16Bit(int64_t i, std::span<const double> values) {
  auto& data = own(i, kToEnd);
  // Zeros are inserted first, then overwritten in place by the converted values.
  data.insert(at(data, i), values.size(), T{});
  WriteFrom16Bit(i, values);
}

template <class T>
void Samples<T>::InsertSamples(int64_t i, const SamplesInterface& other) {
  const auto* same = dynamic_cast<const Samples*>(&other);
  if (same && same->bits_ == bits_ && same->isFloat_ == isFloat_) {
    // Raw copy. The other buffer may be this one or a view of it: copy before the gap moves it.
    std::span<const T> from = same->view();
    std::vector<T> detached;
    if (same == this || same->source_ == this) {
      detached.assign(from.begin(), from.end());
      from = detached;
    }
    auto& data = own(i, kToEnd);
    data.insert(at(data, i), from.begin(), from.end());
    return;
  }
  // Other kinds pass through the 16-bit scale in blocks. For example, 10000 samples are read as
  // 4096, 4096 and 1808.
  const int64_t count = other.GetLen();
  auto& data = own(i, kToEnd);
  data.insert(at(data, i), static_cast<size_t>(count), T{});
  std::array<double, kConvertBlock> block;
  for (int64_t k = 0; k < count; k += kConvertBlock) {
    const int64_t n = std::min(kConvertBlock, count - k);
    other.ReadAs16Bit(k, k + n, block.data());
    WriteFrom16Bit(i + k, std::span(block.data(), static_cast<size_t>(n)));
  }
}

template <class T>
void Samples<T>::OperateAdd(int64_t i, double x) {
  SetFrom16Bit(i, GetAs16Bit(i) + x);
}

template <class T>
void Samples<T>::OperateMult(int64_t i, double x) {
  SetFrom16Bit(i, GetAs16Bit(i) * x);
}

template <class T>
void Samples<T>::Reverse(int64_t a, int64_t b) {
  auto& data = own(a, b);
  std::reverse(at(data, a), at(data, b));
}

template <class T>
void Samples<T>::Set(int64_t i, double x) {
  own(i, i + 1)[static_cast<size_t>(i)] = toStored(x);
}

template <class T>
void Samples<T>::SetFrom16Bit(int64_t i, double x) {
  own(i, i + 1)[static_cast<size_t>(i)] = toStored(rawFrom16Bit(x));
}

template <class T>
void Samples<T>::SetFromNormalized(int64_t i, double x) {
  // x is clamped to -1 to 1. For 8 bits it is scaled by 127 around 128, so -1 stores 1 and 1
  // stores 255. Other integers scale by fullScale_, and floats store x unchanged.
  double raw = x;
  if constexpr (std::is_same_v<T, uint8_t>) {
    raw = roundHalfAway(127 * std::clamp(x, -1.0, 1.0) + 128);
  } else if constexpr (!std::is_same_v<T, float>) {
    raw = roundHalfAway(fullScale_ * std::clamp(x, -1.0, 1.0));
  }
  own(i, i + 1)[static_cast<size_t>(i)] = toStored(raw);
}

template <class T>
SamplesPtr Samples<T>::Slice(int64_t a, int64_t b) const {
  auto slice = std::make_unique<Samples>(bits_, isFloat_);
  // A slice of a slice points at the root.
  slice->source_ = source_ ? source_ : this;
  slice->offset_ = offset_ + a;
  slice->length_ = b - a;
  return slice;
}

template <class T>
void Samples<T>::ReadAs16Bit(int64_t a, int64_t b, double* out) const {
  const auto data = view();
  for (int64_t k = a; k < b; ++k) *out++ = to16Bit(data[static_cast<size_t>(k)]);
}

template <class T>
void Samples<T>::ReadRaw(int64_t a, int64_t b, double* out) const {
  const auto data = view();
  for (int64_t k = a; k < b; ++k) *out++ = static_cast<double>(data[static_cast<size_t>(k)]);
}

template <class T>
void Samples<T>::WriteFrom16Bit(int64_t a, std::span<const double> values) {
  auto out = at(own(a, a + static_cast<int64_t>(values.size())), a);
  for (const double x : values) *out++ = toStored(rawFrom16Bit(x));
}

template <class T>
MinMax16 Samples<T>::scan(int64_t a, int64_t b) const {
  // The conversion to the 16-bit scale never decreases, so the extremes of the stored values
  // are the extremes on the 16-bit scale.
  const auto [low, high] =
      lowestAndHighest(view().subspan(static_cast<size_t>(a), static_cast<size_t>(b - a)));
  return {static_cast<int16_t>(to16Bit(low)), static_cast<int16_t>(to16Bit(high))};
}

template <class T>
const MinMaxSummary& Samples<T>::summary() const {
  // Double-checked locking. The acquire load skips the lock once the summary is fresh. The second
  // check under the lock keeps two readers from both rebuilding. The release store publishes the
  // rebuilt levels.
  if (summaryStale_.load(std::memory_order_acquire)) {
    std::lock_guard lock(summaryMutex_);
    if (summaryStale_.load(std::memory_order_relaxed)) {
      constexpr int64_t block = MinMaxSummary::kBlock;
      const int64_t length = GetLen();
      summary_.update(length, changedFrom_, changedTo_,
                      [&](int64_t first, int64_t last, MinMax16* out) {
                        for (int64_t k = first; k < last; ++k) {
                          *out++ = scan(k * block, std::min(length, (k + 1) * block));
                        }
                      });
      summaryStale_.store(false, std::memory_order_release);
    }
  }
  return summary_;
}

template <class T>
void Samples<T>::adoptSummary(std::span<const MinMax16> blocks) {
  // Takes precomputed block extremes instead of scanning. blocks must hold ceil(length / 256)
  // entries for the current length.
  std::lock_guard lock(summaryMutex_);
  const int64_t length = GetLen();
  summary_.update(length, 0, length, [&](int64_t first, int64_t last, MinMax16* out) {
    std::copy(blocks.begin() + first, blocks.begin() + last, out);
  });
  summaryStale_.store(false, std::memory_order_release);
}

template <class T>
MinMax16 Samples<T>::MinMaxAs16Bit(int64_t a, int64_t b) const {
  // A slice answers from its root's summary, with its offset added.
  if (source_) return source_->MinMaxAs16Bit(offset_ + a, offset_ + b);
  constexpr int64_t block = MinMaxSummary::kBlock;
  // For a = 100, b = 1000, blocks 1 and 2 (samples 256 to 767) come from the summary, and samples
  // 100 to 255 and 768 to 999 are scanned.
  const int64_t firstWhole = (a + block - 1) / block;
  const int64_t endWhole = b / block;
  // Short ranges are read directly: no more samples than the ragged ends would be.
  if (endWhole - firstWhole < 2) return scan(a, b);
  MinMax16 out = summary().blocks(firstWhole, endWhole);
  if (a < firstWhole * block) out.merge(scan(a, firstWhole * block));
  if (endWhole * block < b) out.merge(scan(endWhole * block, b));
  return out;
}

// The four element types CreateSamples builds.
template class Samples<uint8_t>;
template class Samples<int16_t>;
template class Samples<int32_t>;
template class Samples<float>;

Result<SamplesPtr> CreateSamples(bool isFloat, int bits, int64_t capacity) {
  SamplesPtr created;
  // 24-bit samples are held in int32_t. 32 bits means float or int32_t, depending on isFloat. Any
  // other depth fails, and a negative capacity reserves nothing.
  switch (bits) {
    case 8:
      created = std::make_unique<Samples<uint8_t>>(8, false);
      break;
    case 16:
      created = std::make_unique<Samples<int16_t>>(16, false);
      break;
    case 24:
      created = std::make_unique<Samples<int32_t>>(24, false);
      break;
    case 32:
      if (isFloat) {
        created = std::make_unique<Samples<float>>(32, true);
      } else {
        created = std::make_unique<Samples<int32_t>>(32, false);
      }
      break;
    default:
      return fail("unsupported format");
  }
  visitSamples(*created, [&](auto& buffer) {
    buffer.storage().reserve(static_cast<size_t>(std::max<int64_t>(capacity, 0)));
  });
  return created;
}

}  // namespace kelmiro::app::samples
