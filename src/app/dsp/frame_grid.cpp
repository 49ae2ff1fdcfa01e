/*
 * Holds the frame arithmetic the F0 and formant analyses share: the step in samples, a block's
 * frame positions and count, the first frame's key, the keys a span of seconds covers, and a split
 * of frame work over two threads.
 */
#include "app/dsp/frame_grid.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {

Result<int64_t> frameShift(double shiftMSec, double fs) {
  const double shift = util::roundHalfAway(shiftMSec / 1000 * fs);
  // Written as a negation so that a NaN step is refused too.
  if (!(shift >= 1)) {
    return fail(util::formatMessage("error: invalid value: shiftMSec %v;", shiftMSec));
  }
  return static_cast<int64_t>(shift);
}

FrameGrid::FrameGrid(int64_t blockStart, int64_t blockEnd, int64_t shift)
    : first(blockStart - blockStart % shift), half(shift / 2) {
  const int64_t last = blockEnd - blockEnd % shift;
  // The count includes both grid ends. With blockStart 1000, blockEnd 1500 and shift 160, first is
  // 960, last is 1440 and half is 80, so (1520 - 880) / 160 = 4 frames, at 960, 1120, 1280 and
  // 1440.
  count = std::max<int64_t>(0, ((last + half) - (first - half)) / shift);
}

int64_t firstFrameKey(int64_t sliceStart, double fs, int64_t gridStart, double fa,
                      double shiftMSec) {
  const double frames =
      (static_cast<double>(sliceStart) / fs + static_cast<double>(gridStart) / fa) / shiftMSec *
      1000;
  // The 1e-9 lifts a quotient that lands a hair below an exact key onto that key.
  return static_cast<int64_t>(std::floor(frames + 1e-9));
}

KeyRange keysOfSeconds(double startSec, double endSec, double fs, int64_t r) {
  // Clamped: a time far past either end (1e308 s) still covers every frame on that side.
  const int64_t b = util::roundFrames(startSec * fs), c = util::roundFrames(endSec * fs);
  return {(b - b % r) / r + 2, (c - c % r) / r + 1};
}

void forEachFrameRange(int64_t count, int64_t minPerThread,
                       const std::function<void(int64_t, int64_t)>& f) {
  if (count < 2 * minPerThread || std::thread::hardware_concurrency() < 2) {
    f(0, count);
    return;
  }
  const int64_t middle = count / 2;
  // The jthread joins when it leaves scope, so both halves are done before return.
  std::jthread second([&] { f(middle, count); });
  f(0, middle);
}

}  // namespace kelmiro::app::dsp
