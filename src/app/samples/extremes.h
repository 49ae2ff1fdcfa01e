#pragma once

#include <cstdint>
#include <span>
#include <utility>

namespace kelmiro::app::samples {

// The lowest and the highest of some stored values (at least one). Building the waveform's
// min/max summary of an hour-long file is mostly this loop, so it is compiled for the vectoriser.
template <class T>
std::pair<T, T> lowestAndHighest(std::span<const T> values);

extern template std::pair<uint8_t, uint8_t> lowestAndHighest(std::span<const uint8_t>);
extern template std::pair<int16_t, int16_t> lowestAndHighest(std::span<const int16_t>);
extern template std::pair<int32_t, int32_t> lowestAndHighest(std::span<const int32_t>);
extern template std::pair<float, float> lowestAndHighest(std::span<const float>);

}  // namespace kelmiro::app::samples
