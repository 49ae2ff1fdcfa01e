#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/model/setting_records.h"
#include "util/result.h"

// A short-time spectrum and its envelope as points of a drawing.
namespace kelmiro::app::plot {

// Values per point of a short-time spectrum plot: x, y and the kind (0 spectrum, 1 envelope).
inline constexpr int64_t kSTSCoordSize = 3;

// The plot of the spectrum and the envelope in a width x height drawing of the view setting's
// ranges, as (x, y, kind) triples of 16-bit values. Levels above DispMaxDb are clipped to the
// top edge; levels below DispMinDb lie below the bottom edge, and a level of minus infinity or
// an undefined envelope value (digital silence) at row 32767, the last one a 16-bit row can
// name.
Result<std::vector<int16_t>> CalcSpectrumAndCepstrumPlots(std::span<const double> spectrum,
                                                          std::span<const double> envelope,
                                                          int64_t fftPoints, int64_t width,
                                                          int64_t height, double fs,
                                                          const STSViewSetting& view);

}  // namespace kelmiro::app::plot
