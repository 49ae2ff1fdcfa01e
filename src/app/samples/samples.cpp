#include "app/samples/samples.h"

#include "app/util/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace kelmiro::app::samples {
namespace {

using kelmiro::util::roundHalfAway;

// Conversions between kinds go through this many 16-bit-scale values at a time.
constexpr int64_t kConvertBlock = 4096;

template <class T>
auto at(std::vector<T>& data, int64_t i) {
  return data.begin() + static_cast<std::ptrdiff_t>(i);
}

}  // namespace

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
  if (source_) {
    return source_->view().subspan(static_cast<size_t>(offset_), static_cast<size_t>(length_));
  }
  return data_;
}

template <class T>
std::vector<T>& Samples<T>::storage() {
  if (source_) {
    const auto shown = view();
    data_.assign(shown.begin(), shown.end());
    source_ = nullptr;
  }
  return data_;
}

template <class T>
T Samples<T>::toStored(double raw) const {
  if (std::isnan(raw)) return std::is_same_v<T, uint8_t> ? T(128) : T(0);
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(std::clamp(raw, min_, max_));
  } else {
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
  auto copy = std::make_unique<Samples>(bits_, isFloat_);
  const auto part = view().subspan(static_cast<size_t>(a), static_cast<size_t>(b - a));
  copy->data_.assign(part.begin(), part.end());
  return copy;
}

template <class T>
void Samples<T>::Delete(int64_t a, int64_t b) {
  auto& data = storage();
  data.erase(at(data, a), at(data, b));
}

template <class T>
void Samples<T>::InsertFrom16Bit(int64_t i, std::span<const double> values) {
  auto& data = storage();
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
    auto& data = storage();
    data.insert(at(data, i), from.begin(), from.end());
    return;
  }
  const int64_t count = other.GetLen();
  auto& data = storage();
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
  auto& data = storage();
  std::reverse(at(data, a), at(data, b));
}

template <class T>
void Samples<T>::Set(int64_t i, double x) {
  storage()[static_cast<size_t>(i)] = toStored(x);
}

template <class T>
void Samples<T>::SetFrom16Bit(int64_t i, double x) {
  storage()[static_cast<size_t>(i)] = toStored(rawFrom16Bit(x));
}

template <class T>
void Samples<T>::SetFromNormalized(int64_t i, double x) {
  double raw = x;
  if constexpr (std::is_same_v<T, uint8_t>) {
    raw = roundHalfAway(127 * std::clamp(x, -1.0, 1.0) + 128);
  } else if constexpr (!std::is_same_v<T, float>) {
    raw = roundHalfAway(fullScale_ * std::clamp(x, -1.0, 1.0));
  }
  storage()[static_cast<size_t>(i)] = toStored(raw);
}

template <class T>
SamplesPtr Samples<T>::Slice(int64_t a, int64_t b) const {
  auto slice = std::make_unique<Samples>(bits_, isFloat_);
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
  auto out = at(storage(), a);
  for (const double x : values) *out++ = toStored(rawFrom16Bit(x));
}

template class Samples<uint8_t>;
template class Samples<int16_t>;
template class Samples<int32_t>;
template class Samples<float>;

Result<SamplesPtr> CreateSamples(bool isFloat, int bits, int64_t capacity) {
  SamplesPtr created;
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
