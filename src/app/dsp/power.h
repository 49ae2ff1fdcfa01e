#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/dsp/frame_reader.h"
#include "app/model/setting_records.h"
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

// The polyline of the levels in a drawing of height rows whose top is MaxDecibel and whose
// bottom is 0 dB on the scale where full scale is 90.3 dB: one point per frame with both edges
// interpolated when a frame is wider than a pixel, else one point per pixel column holding the
// mean level of its frames. Silent frames drop to the bottom edge. x counts pixels from the
// visible range's left edge, where the first frame starts at offsetPx (0 or negative).
// Refuses a MaxDecibel that is not above the bottom edge.
Result<std::vector<std::vector<int32_t>>> CalcPowerPlots(std::span<const double> levels,
                                                         int64_t height, double pxPerFrame,
                                                         const PowerSetting& setting, int64_t width,
                                                         double offsetPx);

}  // namespace kelmiro::app::dsp
