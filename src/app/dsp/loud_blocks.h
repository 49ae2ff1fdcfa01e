#pragma once

#include <cstdint>
#include <functional>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// The loud blocks the F0 and formant analyses read, in order: spans of 25 ms above dataLevel (dB
// up to full scale) with margins of 10 ms, searched in `samples` at `rate` on the scale of
// `bits`. block(blockStart, blockEnd, firstKey) gets each with the key of its first frame on the
// grid of `shift` samples (firstFrameKey, the samples beginning at sample sliceStart of the
// channel at fs); the first error stops the search and is returned.
Status forEachLoudBlock(const samples::SamplesInterface& samples, int bits, double rate,
                        double dataLevel, int64_t sliceStart, double fs, int64_t shift,
                        double shiftMSec,
                        const std::function<Status(int64_t, int64_t, int64_t)>& block);

}  // namespace kelmiro::app::dsp
