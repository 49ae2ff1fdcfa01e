#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/dsp/frame_records.h"
#include "app/model/setting_records.h"
#include "app/plot/formant_plot.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operation of the formant analysis. Like the F0 analysis it holds the record's lock
// shared and the channel's cacheMutex for its whole run.

// Analyses the loud blocks of pixels [startPx, endPx) of a drawing totalWidth pixels wide (one
// channel; pan 0 only on a one-channel file), at 11025 Hz when the file's rate is higher, and
// fills "/stream/formant" with the rows [x, y, formant index]; returns the stream's size.
Result<std::array<int64_t, 2>> GetFormants(App& app, const std::string& key, int64_t startPx,
                                           int64_t endPx, int64_t totalWidth, int64_t height,
                                           const FormantSetting& setting, int pan);

// The channel whose formant cache pan -1 or 1 names (the F0 cache's channel).
Result<ChannelData*> getFSetCache(Analysis& analysis, int pan);

// Analyses the loud blocks of `samples` (which begin at sample sliceStart of the channel) into
// the cache and hands each block to the consumer. The caller holds the record's lock and the
// cache's channel's cacheMutex.
Status processFormant(stream::AnalysisStream& stream, const Analysis& analysis,
                      const samples::SamplesInterface& samples, int64_t sliceStart,
                      dsp::FormantCache& cache, plot::FormantInterface& consumer,
                      const FormantSetting& setting);

}  // namespace kelmiro::app
