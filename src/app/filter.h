#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/dsp/window.h"
#include "util/result.h"

namespace kelmiro::app {

// Kaiser-windowed FIR designs for the pass filter, the sampling-rate converter and the F0
// analysis's low-pass. Stateless; any thread may call them.

// Filter length for kind "lpf" or "hpf" (frequencies in kHz; edge and cutoff are the two ends
// of the transition band, in either order). 0 for an invalid request, which the caller reports.
// Other kinds fail with "error: %s is not supported pass filter".
Result<int32_t> CalcFIROrder(const std::string& kind, double fs, double edge, double cutoff,
                             double rippleDb, double stopGainDb);

// The N coefficients of that filter, each ideal tap weighted by the Kaiser window for an
// attenuation of stopGainDb. A negative N fails with "error: invalid value: order %d;".
Result<std::vector<double>> CalcFIRCoef(const std::string& kind, int32_t N, double fs, double edge,
                                        double cutoff, double stopGainDb);

// A low-pass (or high-pass) design from frequencies in Hz; its length is the list's size.
// Fails with "error: invalid value: order of FIR filter is %v" when no filter fits the request.
Result<std::vector<double>> GetFIRFilterCoefficients(bool isLowPass, double fsHz, double passHz,
                                                     double stopHz, double rippleDb,
                                                     double stopGainDb);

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
Status MoveingAverage(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
                      const dsp::WindowType& window, int64_t length, int pan);

// First-order "pre-emphasis" or "de-emphasis" by factor on the stored values; another kind fails
// with "error: %s is not supported emphasis".
Status Emphasis(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double factor,
                const std::string& kind, int pan);

}  // namespace kelmiro::app
