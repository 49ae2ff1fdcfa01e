#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/dsp/frame_reader.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// The levels in dBFS of count frames starting at start, start + step, ...: the mean square of
// the windowed samples over the whole window length, minus infinity for digital silence.
// Frames are computed on every core when there are enough.
Result<std::vector<double>> CalcPowers(const Track& samples, std::span<const double> window,
                                       int64_t start, int64_t count, int64_t step);

// The level of the frame at start, windowed into work (the window's length); "error: out of
// bounds access" for a start outside the samples.
Result<double> calcPower(FrameReader& samples, int64_t start, std::span<double> work);

}  // namespace kelmiro::app::dsp
