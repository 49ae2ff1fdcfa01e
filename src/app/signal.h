#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Replaces [startFrm, endFrm) of the chosen channels by durationMSec of a test signal, as one
// undoable edit under the record's exclusive lock: kind "sin", "pulse", "noise", "rect", "tri" or
// "saw" at frequencyHz with a peak of amplitudeDb (90.31 dB is full scale, 20 log10 32768), or a
// pause for "pose" and any other kind. An empty range inserts the signal. A bad range fails with
// "error: invalid value: start %v sample; end %v sample;" or "error: out of bounds access", a
// negative duration, or one that would make the file longer than a WAV file holds, with
// "error: invalid value: duration %v msec;", a periodic wave whose
// frequency is not above 0 with "error: invalid value: frequency %v Hz;".
Status GenerateSignal(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
                      double durationMSec, double amplitudeDb, double frequencyHz,
                      const std::string& kind, int pan);

}  // namespace kelmiro::app
