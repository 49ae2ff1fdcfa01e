#pragma once

#include <cstdint>
#include <functional>

#include "util/result.h"

// Where the frames of the F0 and formant analyses lie: every `shift` samples, each frame named
// by its key, its number from the start of the channel.
namespace kelmiro::app::dsp {

// The frame step in samples, Round(shiftMSec / 1000 * fs); "error: invalid value: shiftMSec %v;"
// when it is not positive (the frame arithmetic divides by it).
Result<int64_t> frameShift(double shiftMSec, double fs);

// The frame grid of a block: frames on multiples of `shift` from A = blockStart - blockStart mod
// shift to E = blockEnd - blockEnd mod shift, each starting half a shift before its position.
struct FrameGrid {
  int64_t first = 0;  // A
  int64_t half = 0;   // shift div 2
  int64_t count = 0;
  FrameGrid(int64_t blockStart, int64_t blockEnd, int64_t shift);
  // Where frame i's samples begin: A - half + i * shift.
  int64_t start(int64_t i, int64_t shift) const { return first - half + i * shift; }
};

// The key of the block's first frame, floor((sliceStart / fs + A / fa) * 1000 / shiftMSec), with
// a frame position that lies exactly on a key (within 1e-9 of a frame) giving that key even
// where the quotient of doubles comes out a hair below it.
int64_t firstFrameKey(int64_t sliceStart, double fs, int64_t gridStart, double fa,
                      double shiftMSec);

// The keys whose frame positions A = key * r lie in the range the seconds [startSec, endSec]
// cover at fs: A from b - b mod r + 2r up to c - c mod r + r.
struct KeyRange {
  int64_t first = 0;
  int64_t last = 0;
};
KeyRange keysOfSeconds(double startSec, double endSec, double fs, int64_t r);

// Calls f(begin, end) over [0, count) in two halves on two threads when count is at least
// 2 * minPerThread, else once; f must touch only the data of its own indices.
void forEachFrameRange(int64_t count, int64_t minPerThread,
                       const std::function<void(int64_t, int64_t)>& f);

}  // namespace kelmiro::app::dsp
