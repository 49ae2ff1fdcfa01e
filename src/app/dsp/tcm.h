#pragma once

#include <cstdint>
#include <vector>

#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app::dsp {

// Changes the duration of one channel's 16-bit-scale values by 1 / speed without changing the
// pitch (2 plays twice as fast), with a fresh PICOLA engine at the format's sampling rate.
// An empty list or a speed of exactly 1 comes back as it is. Speeds must lie in (0, 100].
Result<std::vector<int16_t>> ConvertForTCM(std::vector<int16_t> values, double speed,
                                           const util::CustomWavFormat& format);

}  // namespace kelmiro::app::dsp
