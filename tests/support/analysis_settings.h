#pragma once

#include "app/model/setting_records.h"

namespace kelmiro::testing {

// The F0 setting the analyses' tests run with: the view's defaults (85 ... 450 Hz, frames of
// 10 ms, 50 dB) with both voicing types shown on a display of 0 to 500 Hz.
app::FZeroSetting fzeroSetting();

// The formant setting the analyses' tests run with: the view's defaults on a display of 0 to
// 5000 Hz.
app::FormantSetting formantSetting();

}  // namespace kelmiro::testing
