/*
 * Scans a span once for its smallest and largest value. It is instantiated here for the four
 * stored sample types, so callers link to this one compiled copy.
 */
#include "app/samples/extremes.h"

#include <algorithm>

namespace kelmiro::app::samples {

template <class T>
std::pair<T, T> lowestAndHighest(std::span<const T> values) {
  // values[0] seeds both; an empty span must not be passed.
  T low = values[0];
  T high = values[0];
  for (const T v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  return {low, high};
}

template std::pair<uint8_t, uint8_t> lowestAndHighest(std::span<const uint8_t>);
template std::pair<int16_t, int16_t> lowestAndHighest(std::span<const int16_t>);
template std::pair<int32_t, int32_t> lowestAndHighest(std::span<const int32_t>);
template std::pair<float, float> lowestAndHighest(std::span<const float>);

}  // namespace kelmiro::app::samples
