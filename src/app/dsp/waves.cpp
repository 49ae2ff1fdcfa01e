/*
 * Generates test signals. CalcSignal reduces each sample index to a phase within one period and
 * passes it to the chosen wave function. It scales the result by the dB amplitude and appends it
 * to a new buffer, at most kEffectBlock values at a time. Pulse is the only wave with state, so
 * each call creates one Pulse that sees the samples in order.
 */
#include "app/dsp/waves.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "app/dsp/effect.h"

namespace kelmiro::app::dsp {
namespace {

using std::numbers::pi;

}  // namespace

Wave waveOf(std::string_view kind) {
  if (kind == "sin") return Wave::Sine;
  if (kind == "pulse") return Wave::Pulse;
  if (kind == "noise") return Wave::Noise;
  if (kind == "rect") return Wave::Rect;
  if (kind == "tri") return Wave::Tri;
  if (kind == "saw") return Wave::Saw;
  return Wave::Pause;
}

double SinWave(double theta) {
  return std::sin(theta);
}

double RectWave(double theta) {
  return std::sin(theta) >= 0 ? 1 : -1;
}

double TriWave(double theta) {
  // asin folds the sine back into [-pi/2, pi/2]; for example theta pi/2 gives 1 and 3 pi/2 gives
  // -1.
  return std::asin(std::sin(theta)) * 2 / pi;
}

double SawWave(double theta) {
  // t is theta reduced into [0, 2 pi); for example theta 3 pi/2 gives t / pi - 2 = -0.5.
  const double t = theta - 2 * pi * std::floor(theta / (2 * pi));
  return t < pi ? t / pi : t / pi - 2;
}

double Noise() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  // Shifting out 11 of the 64 bits leaves 53, which are scaled into [0, 1) and then mapped onto
  // [-1, 1).
  return 2 * (static_cast<double>(generator() >> 11) * 0x1p-53) - 1;
}

double Pulse::operator()(double theta) {
  const double sine = std::sin(theta);
  const bool start = sine == 0 || (previousSine_ < 0 && sine > 0);
  previousSine_ = sine;
  return start ? 1 : 0;
}

Result<samples::SamplesPtr> CalcSignal(bool isFloat, int bits, int64_t count, Wave wave, double fs,
                                       double frequency, double amplitudeDb) {
  auto created = samples::CreateSamples(isFloat, bits, count);
  if (!created) return created;
  samples::SamplesInterface& out = **created;
  Pulse pulse;
  // For example -6 dB gives a factor of about 0.501.
  const double amplitude = std::pow(10, amplitudeDb / 20);
  const double period = fs / frequency;
  auto value = [&](int64_t i) -> double {
    const double at = static_cast<double>(i);
    // With fs 8000 and frequency 1000 the period is 8 samples, so sample 10 lies 2 samples into
    // its period and theta is pi/2.
    const double theta = 2 * pi * (at - period * std::floor(at / period)) / period;
    switch (wave) {
      case Wave::Sine:
        return SinWave(theta);
      case Wave::Pulse:
        return pulse(theta);
      case Wave::Noise:
        return Noise();
      case Wave::Rect:
        return RectWave(theta);
      case Wave::Tri:
        return TriWave(theta);
      case Wave::Saw:
        return SawWave(theta);
      case Wave::Pause:
        break;
    }
    return 0;
  };
  // Holds at most one block, and stays empty for a count of 0 or less.
  std::vector<double> block(static_cast<size_t>(std::clamp<int64_t>(count, 0, kEffectBlock)));
  for (int64_t start = 0; start < count; start += kEffectBlock) {
    const int64_t n = std::min(kEffectBlock, count - start);
    for (int64_t j = 0; j < n; ++j) block[static_cast<size_t>(j)] = value(start + j) * amplitude;
    out.AppendFrom16Bit(std::span(block.data(), static_cast<size_t>(n)));
  }
  return created;
}

}  // namespace kelmiro::app::dsp
