#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// The zero crossing nearest to frame in one channel (pan -1 or 1; 0 on a one-channel file):
// forward within the 10 ms after frame, backward anywhere before it. Pan 0 on a two-channel file
// shows the error box "チャンネルを片側のみにしてください" and fails with "error: the pan is
// centered, so the zero crossing could not be found"; no crossing fails with "error: no
// backward zero crossings found" (both directions); a frame outside the channel with "error:
// out of bounds access". Changes nothing; reads under the record's shared lock.
Result<int64_t> CalcZeroCross(App& app, const std::string& key, int64_t frame, int pan,
                              bool forward);

}  // namespace kelmiro::app
