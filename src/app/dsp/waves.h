#pragma once

#include <cstdint>
#include <string_view>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// The test signals of GenerateSignal. Each wave maps a phase in [0, 2 pi) to a value in [-1, 1].
enum class Wave { Sine, Pulse, Noise, Rect, Tri, Saw, Pause };

// "sin", "pulse", "noise", "rect", "tri", "saw"; "pose" and any other name are a pause.
Wave waveOf(std::string_view kind);

double SinWave(double theta);
// 1 when sin theta >= 0, else -1.
double RectWave(double theta);
// asin(sin theta) * 2 / pi: 0, 1, 0, -1 at the quarter periods.
double TriWave(double theta);
// Rises from 0 to 1 over the first half period, jumps to -1 and rises to 0.
double SawWave(double theta);
// Uniform in [-1, 1) from 53 random bits of a per-thread generator seeded anew on every run;
// the phase is not used.
double Noise();

// A unit pulse at the start of every period: 1 where sin theta is 0, or where the previous
// sample's sine was negative and this one's is positive; otherwise 0.
class Pulse {
 public:
  double operator()(double theta);

 private:
  double previousSine_ = 0;
};

// `count` samples of the wave in a new buffer of the kind (isFloat, bits): with the period
// P = fs / frequency samples, sample i is wave(2 pi (i - P floor(i / P)) / P) times
// 10^(amplitudeDb / 20) on the 16-bit scale. "unsupported format" for a bit depth the buffers do
// not support.
Result<samples::SamplesPtr> CalcSignal(bool isFloat, int bits, int64_t count, Wave wave, double fs,
                                       double frequency, double amplitudeDb);

}  // namespace kelmiro::app::dsp
