#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound gain-shaping effects on [startFrm, endFrm) of the chosen channels, each one undoable
// edit under the record's exclusive lock. A bad range fails with "error: invalid value: start %v
// sample; end %v sample;" or "error: out of bounds access" before any change.

// A linear fade from silence: the first sample becomes 0, the last keeps (n-1)/n.
Status FadeIn(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);
// A linear fade to silence: the first sample is kept, the last keeps 1/n.
Status FadeOut(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);

// A head ramp of headMSec from startFactor to topFactor, the body times topFactor and a tail
// ramp of tailMSec from topFactor to endFactor, in the shape "LINEAR", "PARABOLA", "SINE" or
// "SINC" (others are LINEAR). Negative durations fail with "error: invalid value: headMSec %vs;
// tailMSec %vs;".
Status Taper(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
             const std::string& shape, double startFactor, double endFactor, double topFactor,
             double headMSec, double tailMSec, int pan);

}  // namespace kelmiro::app
