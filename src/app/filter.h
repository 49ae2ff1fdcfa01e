#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dsp/window.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound filters of [startFrm, endFrm) of the chosen channels, each one undoable edit under the
// record's exclusive lock. Outputs are centred (no delay) and samples outside the range count as
// zero. A bad range fails with "error: invalid value: start %v sample; end %v sample;" or
// "error: out of bounds access", and every design error before any change.

// A Kaiser-windowed low-pass ("lpf") or high-pass ("hpf") filter whose transition band runs
// between edgeHz and cutoffHz (either order). A request no filter fits fails with "error:
// invalid value: order %d;".
Status PassFilter(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double edgeHz,
                  double cutoffHz, double rippleDb, double stopGainDb, const std::string& kind,
                  int pan);

// Smoothing by the named window of `length` samples scaled to a sum of 1. A window whose sum is
// 0 or undefined (too short for its formula, or BARTLETT of 4) cannot be scaled and fails with
// "error: invalid value: window %s; length %d;".
Status MovingAverage(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
                     const dsp::WindowType& window, int64_t length, int pan);

// First-order "pre-emphasis" or "de-emphasis" by factor on the stored values; another kind fails
// with "error: %s is not supported emphasis".
Status Emphasis(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double factor,
                const std::string& kind, int pan);

}  // namespace kelmiro::app
