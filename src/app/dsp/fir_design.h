#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/result.h"

namespace kelmiro::app::dsp {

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

}  // namespace kelmiro::app::dsp
