#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/samples/samples.h"

namespace kelmiro::app::dsp {

// The crossing nearest to values[ref] among the first sign changes before and after it (zeros
// are passed over): of the two samples around a change, the one nearer zero, or on a tie the one
// nearer ref; of two crossings, the nearer, or on a tie the forward one.
std::optional<int64_t> searchZeroCross(std::span<const double> values, int64_t ref);

// The same search on samples [first, first + size) of a channel on the 16-bit scale, ref counted
// from first; the samples are read a block at a time. The caller holds the buffer's lock.
std::optional<int64_t> nearestZeroCrossing(const samples::SamplesInterface& samples, int64_t first,
                                           int64_t size, int64_t ref);

}  // namespace kelmiro::app::dsp
