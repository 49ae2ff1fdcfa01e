#pragma once

#include <cstdint>
#include <vector>

#include "app/samples/samples.h"
#include "util/result.h"

// A waveform tile's polyline from a channel's samples.
namespace kelmiro::app::plot {

// How a pixel column's maximum and minimum are found: from the buffer's min/max summary (what
// the route uses), or by visiting every sample (the reference, for tests and benchmarks). Both
// give the same points.
enum class ColumnScan { Summary, EverySample };

// The points of pixels [startPx, endPx) of a buffer at `samplesPerPx` samples per pixel:
// each column's maximum and minimum when a pixel covers a sample or more, otherwise rows
// interpolated between neighbouring samples.
Result<std::vector<int16_t>> calcWaveformCoords(const samples::SamplesInterface& buffer,
                                                int64_t startPx, int64_t endPx, int64_t height,
                                                double samplesPerPx,
                                                ColumnScan scan = ColumnScan::Summary);

// The pixel row of a sample value of `bits` bits, 0 at the top (full positive scale).
Result<int16_t> getY(int64_t height, int bits, double value);
Result<int16_t> calcY(int64_t height, int bits, bool isUnsigned, double value);

}  // namespace kelmiro::app::plot
