#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/analysis_track.h"
#include "app/app.h"
#include "app/dsp/frame_records.h"
#include "app/model/setting_records.h"
#include "app/plot/fzero_plot.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operations of the F0 analysis. Each holds the record's lock shared and the channel's
// cacheMutex for its whole run, so a request computes each frame once and a cache clear or an
// import waits for the request that fills the cache instead of mixing frames of two settings.

// Analyses the loud blocks of pixels [startPx, endPx) of a drawing totalWidth pixels wide (one
// channel; pan 0 only on a one-channel file) and fills "/stream/fzero" with the rows [x, y,
// voicing type]; returns the stream's size.
Result<std::array<int64_t, 2>> GetFZeros(App& app, const std::string& key, int64_t startPx,
                                         int64_t endPx, int64_t totalWidth, int64_t height,
                                         const FZeroSetting& setting, int pan);

// Searches the cached frames of [startSec, endSec] again, in the setting's AnaMinHz ... AnaMaxHz,
// on the channel's samples as they are (no low-pass). Frames that are not cached, or lie beyond
// the channel (possible after an import), are left alone.
Status UpdateFZeroFrequency(App& app, const std::string& key, double startSec, double endSec,
                            const FZeroSetting& setting, int pan);

// Sets the voicing type of the cached frames of [startSec, endSec]; creates no frames.
Status UpdateFZeroUVType(App& app, const std::string& key, double startSec, double endSec,
                         int32_t type, const FZeroSetting& setting, int pan);

// Analyses the loud blocks of `samples` (which begin at sample sliceStart of the channel) into
// the cache and hands each block's frames to the consumer. The caller holds the record's lock
// and the cache's channel's cacheMutex.
Status processFZero(stream::AnalysisStream& stream, const Analysis& analysis,
                    const samples::SamplesInterface& samples, int64_t sliceStart,
                    std::map<int64_t, dsp::FZero>& cache, plot::FZeroInterface& consumer,
                    const FZeroSetting& setting);

}  // namespace kelmiro::app
