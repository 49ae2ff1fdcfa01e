#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// A window name as the settings hold it: "HAMMING", "HANNING", "BLACKMAN", "BARTLETT", "SINC" or
// "RECTANGULAR". Its JSON form is the name as a string. Other names may arrive from settings
// files; CreateWindow refuses them.
using WindowType = std::string;

// The analysis window of that name with n weights. Fails with "error: unknown function name: %s"
// for a name the kernel library does not know, and with "error: invalid value: window %s;
// length %d;" for a length the window's formula cannot take (below 2, below 3 for BARTLETT,
// below 1 for RECTANGULAR) or beyond the library's 32-bit lengths.
Result<std::vector<double>> CreateWindow(const WindowType& name, int64_t n);

// One windowed frame: out[i] = sample(start + i) * w[i] on the 16-bit scale for
// i < min(|w|, |out|), zero before the first and after the last sample, the rest of out zero.
// Fails for start beyond the last sample, or further before the first than out is long (out is
// then partly written). The caller holds the buffer's lock.
Status Windowing16bitsValue(const samples::SamplesInterface& samples, int64_t start,
                            std::span<const double> w, std::span<double> out);

}  // namespace kelmiro::app::dsp
