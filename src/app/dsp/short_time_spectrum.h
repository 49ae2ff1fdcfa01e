#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/model/setting_records.h"
#include "app/samples/samples.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// Values per point of a short-time spectrum plot: x, y and the kind (0 spectrum, 1 envelope).
inline constexpr int64_t kSTSCoordSize = 3;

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

// The plot of the spectrum and the envelope in a width x height drawing of the view setting's
// ranges, as (x, y, kind) triples of 16-bit values. Levels above DispMaxDb are clipped to the
// top edge; levels below DispMinDb lie below the bottom edge, and a level of minus infinity or
// an undefined envelope value (digital silence) at row 32767, the last one a 16-bit row can
// name.
Result<std::vector<int16_t>> CalcSpectrumAndCepstrumPlots(std::span<const double> spectrum,
                                                          std::span<const double> envelope,
                                                          int64_t fftPoints, int64_t width,
                                                          int64_t height, double fs,
                                                          const STSViewSetting& view);

}  // namespace kelmiro::app::dsp
