#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Scales [startFrm, endFrm) of each chosen channel so that its largest peak reaches `percent` %
// of full scale, as one undoable edit. A silent range fails with "error: division by zero" (on
// the right channel after the left one changed, the left keeps its change and nothing is
// recorded); a bad range with "error: invalid value: start frame %d; end frame %d;" or "error:
// out of bounds access".
Status Normalize(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double percent,
                 int pan);

}  // namespace kelmiro::app
