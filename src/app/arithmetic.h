#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound range effects on [startFrm, endFrm) of the chosen channels, each one undoable edit under
// the record's exclusive lock; a bad range fails before any change.

// Time-reverses the range.
Status Reverse(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);
// Silences the range (0, or 128 in unsigned 8-bit files).
Status Silence(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);
// Sets negative samples to 0.
Status Rectify(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);

// Arithmetic on the 16-bit scale: "add" or "sub" an offset, "mult" by or "div" by a factor.
// A negative bound or endFrm < startFrm fails with "error: invalid value: start frame: %v; end
// frame %v;" before the lookup; an unknown name with "error: %s is not supported operation" and
// "div" by 0 with "error: division by zero", both before any change.
Status Operate(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double value,
               const std::string& operation, int pan);

}  // namespace kelmiro::app
