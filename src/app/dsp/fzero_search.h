#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/samples/samples.h"
#include "util/result.h"

// F0 by correlation search: the low-pass it runs on, the lag range and the search itself. Plain
// functions on the caller's data; the caller holds the record's lock and the cache's lock.
namespace kelmiro::app::dsp {

// The zero-phase low-pass the F0 search runs on: samples [from, to) on the 16-bit scale through
// the Kaiser FIR with its pass edge at edgeHz and its stop edge 100 Hz above (3 dB ripple, 60 dB
// attenuation), y[i] = sum over j of h[j] x[i + L/2 - j] with x zero outside the range, stored
// in a new 16-bit buffer. The design's error is returned.
Result<samples::SamplesPtr> createLP16bitsSamps(const samples::SamplesInterface& samples,
                                                int64_t from, int64_t to, double fs, double edgeHz);

struct Correlation {
  double correlation = 0;
  double level = 0;  // 10 log10(Sxy / n), or 0 when Sxy <= 0
};

// The sample correlation coefficient of x[0 .. n-1] and the last n values of y; (0, 0) for
// n <= 0, correlation 0 when either side has no variance.
Correlation corrcoef(int64_t n, std::span<const double> x, std::span<const double> y);

// The best lag of minLag ... maxLag-1 by correlation of the segment with itself delayed, plus a
// bonus of 0.00008 * fs / lag that resolves a lag and its multiples to the shortest; voiced
// (type 1) when the best score exceeds 0.7, else unvoiced (0) with that lag's frequency.
FZero CalcFZero(std::span<const double> segment, int64_t minLag, int64_t maxLag, double fs);

// The frames of the block [blockStart, blockEnd) on the grid of `shift` samples, frame i at key
// firstKey + i: cached frames as they are, the others searched on the 2 * maxLag samples from
// half a shift before their grid position (zeros before the first sample) and stored in the
// cache. Large blocks are searched on two threads; the result does not depend on it.
std::vector<FZero> CalcFZeros(const samples::SamplesInterface& samples, int64_t blockStart,
                              int64_t blockEnd, int64_t firstKey, int64_t shift, int64_t minLag,
                              int64_t maxLag, std::map<int64_t, FZero>& cache, double fs);

// The lag range of the search: Round(fs / anaMaxHz) ... Round(fs / anaMinHz); "error: invalid
// value: anaMinHz %d; anaMaxHz %d;" unless both are positive.
struct LagRange {
  int64_t minLag = 0;
  int64_t maxLag = 0;
};
Result<LagRange> lagRange(int64_t anaMinHz, int64_t anaMaxHz, double fs);

}  // namespace kelmiro::app::dsp
