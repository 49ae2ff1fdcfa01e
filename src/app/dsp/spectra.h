#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/dsp/frame_reader.h"
#include "util/result.h"

namespace kelmiro::app::dsp {

// Power spectra of consecutive frames: levels in dB on the raw 16-bit scale (no division by the
// transform size or the window's energy), -32768 for a bin of no power.
struct Spectra {
  int64_t bins = 0;            // levels per frame: half the transform size
  std::vector<double> levels;  // frame after frame
  double maxDb = -1;           // the largest frame maximum; -1 for no frame

  int64_t frames() const { return bins > 0 ? static_cast<int64_t>(levels.size()) / bins : 0; }
  std::span<const double> frame(int64_t i) const {
    return std::span(levels).subspan(static_cast<size_t>(i * bins), static_cast<size_t>(bins));
  }
};

// The spectra of frames startFrame ... endFrame - 1, frame k's window centred on sample
// k * shift (a window longer than fftPoints is cut to fftPoints samples but still positioned by
// windowLength). Pre-emphasis, when not 0, follows the windowing over the whole transform
// length. Frames are computed on every core when there are enough. fftPoints is a power of two.
Result<Spectra> CalcSpectrogram(const Track& samples, std::span<const double> window,
                                int64_t startFrame, int64_t endFrame, int64_t fftPoints,
                                int64_t windowLength, double preEmphasis, int64_t shift);

// One frame's levels into `levels` (fftPoints / 2 of them) from the frame at start, using re and
// im (fftPoints each) as work lists; returns the largest level, not below 0.
Result<double> calcSpectrum(FrameReader& samples, std::span<double> re, int64_t start,
                            double preEmphasis, std::span<double> im, std::span<double> levels);

}  // namespace kelmiro::app::dsp
