#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "util/result.h"

namespace kelmiro::picola {

// What a sample list is: its channel count and sampling rate.
struct Format {
  int64_t NumChannels = 1;
  int64_t SampleRate = 0;
};

// The result of a run: the format as passed in, the samples, and the source bit depth (carried
// along, not used).
struct IntBuffer {
  Format format;
  std::vector<int16_t> data;
  int64_t sourceBitDepth = 0;
};

// Time-scale modification by PICOLA (pointer-interval-controlled overlap-add): the local pitch
// period is found by the average magnitude difference function, one period is removed (or
// inserted) by cross-fading two adjacent periods, and then a stretch of samples is copied
// unchanged whose length sets the speed. The pitch is kept. Samples are integers on the
// 16-bit scale; one channel. One engine serves one run on one thread.
struct Picola {
  double ratio = 1;          // output duration / input duration; must be > 0
  int64_t sampleRate = 0;    // Hz
  int64_t channels = 1;      // must be 1
  uint16_t audioFormat = 1;  // must be 1 (integer PCM)

  // Set by initializeParams.
  int64_t pitmin = 0;  // shortest period searched (500 Hz)
  int64_t pitmax = 0;  // longest period searched (50 Hz)
  int64_t wndlen = 0;  // AMDF window
  int64_t bufLen = 0;  // working buffer, 2 * wndlen
  double rate = 0;     // copied samples per period of pitch
  double residue = 0;  // rounding residue of the copy lengths, carried between cycles

  // Checks the setup ("only supports 1 channel", "only supports PCM, AudioFormat: %d",
  // "illegal ratio") and derives the fields above.
  Status initializeParams();

  // Runs the engine over the whole list. An input shorter than the working buffer comes back
  // unchanged; so does every input at ratio 1.
  Result<IntBuffer> DoTsm(const Format& format, std::span<const int16_t> samples,
                          int64_t sourceBitDepth);
};

// The lag in [pitmin, pitmax] with the smallest sum of |x[k + lag] - x[k]| over k < wndlen (the
// shorter lag on a tie), or -1 when x is shorter than pitmax + wndlen or the lags make no range.
int64_t amdfPitch(int64_t pitmin, int64_t pitmax, int64_t wndlen, std::span<const int16_t> x);

}  // namespace kelmiro::picola
