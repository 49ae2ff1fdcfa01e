#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// The range effects on one channel's samples [startFrm, endFrm), a range the caller has checked
// (0 <= startFrm <= endFrm <= length). Arithmetic is on the 16-bit scale and does not clip;
// each range is read and written in blocks, never through a virtual call per sample. The caller
// holds the record's lock exclusively.

// Samples read, changed and written back at a time.
inline constexpr int64_t kEffectBlock = 1 << 16;

// Reads [startFrm, endFrm) on the 16-bit scale block by block; f(offset, values) gets each block
// with the offset of its first sample from startFrm, changes the values in place, and they are
// stored back with the store-from-16-bit rule. One block of the range is in memory at a time.
template <class F>
void transform16Bit(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, F&& f) {
  std::vector<double> block(static_cast<size_t>(std::min(kEffectBlock, endFrm - startFrm)));
  for (int64_t start = startFrm; start < endFrm; start += kEffectBlock) {
    const std::span<double> values(block.data(),
                                   static_cast<size_t>(std::min(kEffectBlock, endFrm - start)));
    samples.ReadAs16Bit(start, start + static_cast<int64_t>(values.size()), values.data());
    f(start - startFrm, values);
    samples.WriteFrom16Bit(start, values);
  }
}

// A linear fade over the n samples: in, sample i times i/n (the first becomes 0); out, times
// 1 - i/n (the first unchanged, the last keeps 1/n).
void Fade(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, bool fadeIn);

// Every sample becomes its kind's silence level (0, or 128 for unsigned 8-bit).
void Silence(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm);

// Scales the range so that its largest peak, measured against 32767 for positive and 32768 for
// negative samples, reaches `percent` % of full scale. "error: division by zero" with nothing
// changed when the range is silent.
Status Normalize(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                 double percent);

// Negative samples become 0; the others are not touched (so they keep their full precision).
void Rectify(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm);

// Every sample plus an offset, or times a factor, on the 16-bit scale.
void Add(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, double offset);
void Multiply(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, double factor);

// The centred direct-form FIR filter of the range: y[i] = sum over k of h[k] * s[i + L/2 - k],
// with samples outside the range counted as zero, every output computed from the unchanged
// input. Memory stays at a block plus the filter's length whatever the range. Equal taps (a
// moving average) run as a moving sum, which stores exactly what the direct sum stores.
void FilterFIR(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
               std::span<const double> h);

// The outputs of that filter, each summed in tap order, handed to use(offset, values) a block at
// a time in order, offset counted from startFrm. A block is handed over only once every input
// that later outputs need from its positions has been read, so `use` may store it in place.
void filterFIRBlocks(const samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                     std::span<const double> h,
                     const std::function<void(int64_t, std::span<const double>)>& use);

// The outputs of filterFIRBlocks for a consumer that keeps only their floor (a 16-bit buffer),
// by FFT overlap-save when the filter is long: each value handed to `use` has the floor of the
// direct sum in tap order. The transform moves a value by less than a bound worked out for each
// block from its rounding errors; an output whose floor that leaves in doubt is summed directly,
// and one whose inputs are all zero is 0, as the direct sum makes it. `use` must not change the
// samples.
void filterFIRBlocksForFloor(const samples::SamplesInterface& samples, int64_t startFrm,
                             int64_t endFrm, std::span<const double> h,
                             const std::function<void(int64_t, std::span<const double>)>& use);

}  // namespace kelmiro::app::dsp
