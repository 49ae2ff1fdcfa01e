#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

struct SpectrumAndEnvelope {
  std::vector<double> spectrum;  // fftPoints / 2 levels in dB on the raw 16-bit scale
  std::vector<double> envelope;  // fftPoints values in dB; empty without showEnvelope
};

// The power spectrum of the frame at start and, with showEnvelope, its cepstrally smoothed
// envelope (the first Round(quefrencyWidthMSec * fs / 1000) quefrency entries kept). re and im
// are work lists of fftPoints each; a window longer than fftPoints is cut to it.
Result<SpectrumAndEnvelope> CalcSpectrumAndCepstrum(const samples::SamplesInterface& samples,
                                                    std::span<const double> window,
                                                    std::span<double> re, int64_t start, double fs,
                                                    double quefrencyWidthMSec, double preEmphasis,
                                                    std::span<double> im, int64_t fftPoints,
                                                    bool showEnvelope);

// 10 log10(re^2 + im^2) of the first count entries; minus infinity for a power of 0.
Result<std::vector<double>> calcLogPwSpc(std::span<const double> re, std::span<const double> im,
                                         int64_t count);

}  // namespace kelmiro::app::dsp
