#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "util/result.h"

namespace kelmiro::app {

// The power contour of the visible pixels [startPx, endPx) of a virtual width standing for the
// whole file, as [x, y] points of a drawing `height` rows high, into the power stream
// ("/stream/power"). Returns the stream's size: [points, 2], or [0, 0] for fewer than two
// frames. A failure leaves the stream as it was. Reads the record under its shared lock.
Result<std::array<int64_t, 2>> GetPowers(App& app, const std::string& key, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const PowerSetting& setting, int pan);

}  // namespace kelmiro::app
