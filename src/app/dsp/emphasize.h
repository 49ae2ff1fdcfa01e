#pragma once

#include <cstdint>
#include <string>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// A first-order emphasis filter over the checked range [startFrm, endFrm), in place, on the
// stored values (not the 16-bit scale), with alpha = factor:
//   "pre-emphasis": y[i] = x[i] - alpha * x[i-1], x[-1] = 0 (the sample before the range unused);
//   "de-emphasis":  y[i] = x[i] + alpha * y[i-1], y[-1] = 0, from the unrounded y[i-1].
// Each output is stored as Set stores it (floor for the integer kinds). Unsigned 8-bit samples
// are filtered around their silence level 128, so silence stays silence. Another kind fails with
// "error: %s is not supported emphasis" before any change. The caller holds the record's lock.
Status Emphasize(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                 const std::string& kind, double factor);

}  // namespace kelmiro::app::dsp
