#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/model/setting_records.h"
#include "util/result.h"

namespace kelmiro::app::plot {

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

}  // namespace kelmiro::app::plot
