#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "util/result.h"

namespace kelmiro::app {

// The spectrogram of the visible pixels [startPx, endPx) of a virtual width standing for the
// whole file: one image column per analysis frame, into the narrow-band stream
// ("/stream/nspc") when setting.IsNarrow, else the wide-band one ("/stream/wspc"). Returns the
// stream's size: [columns, rows]. A failure leaves the stream as it was. Reads the record under
// its shared lock.
Result<std::array<int64_t, 2>> GetSpectrogram(App& app, const std::string& key, int64_t startPx,
                                              int64_t endPx, int64_t totalWidth,
                                              const SpectrogramSetting& setting, int pan);

}  // namespace kelmiro::app
