#pragma once

#include <cstdint>
#include <string_view>

#include "app/samples/samples.h"

namespace kelmiro::app::dsp {

// The gain curves of a taper's head and tail: each goes from the edge factor at the range's edge
// to the top factor where the body begins. Unknown names are LINEAR.
enum class TaperShape { Linear, Parabola, Sine, Sinc };
TaperShape taperShapeOf(std::string_view name);

// The gain of ramp sample i (0 <= i < count) from edge to top:
//   LINEAR   edge + (top - edge) * i / count;
//   PARABOLA top + (edge - top) * ((i - count) / count)^2, level at the top;
//   SINE     edge + (top - edge) * sin(pi/2 * i / count), a quarter period;
//   SINC     edge + (top - edge) * sin(pi - x) / (pi - x), x = pi * i / count.
double taperGain(TaperShape shape, int64_t i, int64_t count, double edge, double top);

// Shapes the checked range [startFrm, endFrm) of n samples: the first min(n, headCount) samples
// by the head ramp from startFactor, the last min(n, tailCount) by the mirrored tail ramp from
// endFactor (its edge on the last sample), the samples between times topFactor. A ramp gain of 0
// or less silences its sample; where head and tail overlap both apply. The body is left as it is
// when topFactor is 1, so a default taper keeps the body's full precision.
void Taper(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, int64_t headCount,
           int64_t tailCount, TaperShape shape, double startFactor, double endFactor,
           double topFactor);

}  // namespace kelmiro::app::dsp
