#pragma once

#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Builds the playable 16-bit PCM WAV blob of seconds [startSec, endSec) of an open file,
// time-scaled to speed with the pitch kept (2 plays twice as fast), stores it in the blob store
// and returns its identifier; the view fetches "/blob/<identifier>" once. A start beyond the
// end gives the last frame. Fails with "error: invalid value: start %vs; end %vs;" for negative
// or reversed times, with "error: invalid value: left sample length: %d; right sample length:
// %d;" for channels of different lengths, and with the time-scale change's refusals. Reads
// under the record's shared lock.
Result<std::string> UpdateBlob(App& app, const std::string& key, double startSec, double endSec,
                               double speed);

}  // namespace kelmiro::app
