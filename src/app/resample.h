#pragma once

#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Converts every channel of an open file to targetRate with the converter's low-pass (its
// passband edge passFraction of the lower rate's Nyquist frequency, ripple and attenuation in
// dB). The file changes only when every channel converted. The edit history goes with the old
// rate: its entries hold samples and frames of the old rate, so none could be undone in place.
Status ConvertSamplingRate(App& app, const std::string& key, int64_t targetRate,
                           double passFraction, double rippleDb, double stopGainDb);

}  // namespace kelmiro::app
