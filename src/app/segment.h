#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "util/result.h"

namespace kelmiro::app {

// The next block of sound at or after frame in one channel (pan -1 or 1; 0 on a one-channel
// file), as [start, end) frames with the setting's margin, or null when there is none: then the
// error box "次のブロックが見つかりませんでした" is shown. Fails with "error: pan is center" for
// both channels of a two-channel file and "error: invalid value: target frame is %d; all frames
// are %d" for a frame outside the file. The thresholds are on the scale where full scale is
// about 90.3 dB.
Result<nlohmann::json> GetForwardBlock(App& app, const std::string& key, int64_t frame,
                                       const segment::SegmentSetting& setting, int pan);
// The last block before frame, likewise.
Result<nlohmann::json> GetBackwardBlock(App& app, const std::string& key, int64_t frame,
                                        const segment::SegmentSetting& setting, int pan);

}  // namespace kelmiro::app
