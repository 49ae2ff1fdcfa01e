/*
 * Computes dB power spectra of windowed frames. CalcSpectrogram splits the frame range into parts
 * through forEachPart. Each part builds its own FrameReader and re/im work lists and calls
 * calcSpectrum for each of its frames. Each frame writes only its own slice of the shared levels
 * and its own entry of maxima, so parts share no written entry. The overall maximum is taken once
 * forEachPart has returned.
 */
#include "app/dsp/spectra.h"

#include <algorithm>
#include <cmath>

#include "sigkernel/fft.h"

namespace kelmiro::app::dsp {
namespace {

// Frames that make it worth a second core.
constexpr int64_t kMinPerPart = 32;

// The level of a bin of no power.
constexpr double kSilentDb = -32768;

}  // namespace

Result<double> calcSpectrum(FrameReader& samples, std::span<double> re, int64_t start,
                            double preEmphasis, std::span<double> im, std::span<double> levels) {
  std::fill(im.begin(), im.end(), 0.0);
  if (auto windowed = samples.frame(start, re); !windowed) return std::unexpected(windowed.error());
  if (preEmphasis != 0) {
    // Runs from the last entry down so each entry subtracts its predecessor before that one is
    // itself filtered; a forward loop would subtract already filtered values.
    for (size_t i = re.size() - 1; i >= 1; --i) re[i] -= re[i - 1] * preEmphasis;
  }
  sigkernel::fft(re.data(), im.data(), static_cast<int32_t>(re.size()));
  double maximum = 0;
  for (size_t k = 0; k < levels.size(); ++k) {
    const double p = re[k] * re[k] + im[k] * im[k];
    // For example re 3 and im 4 give a power of 25, which is 10 log10(25) ≈ 13.98 dB.
    levels[k] = p > 0 ? 10 * std::log10(p) : kSilentDb;
    maximum = std::max(maximum, levels[k]);
  }
  return maximum;
}

Result<Spectra> CalcSpectrogram(const Track& samples, std::span<const double> window,
                                int64_t startFrame, int64_t endFrame, int64_t fftPoints,
                                int64_t windowLength, double preEmphasis, int64_t shift) {
  Spectra spectra;
  spectra.bins = fftPoints / 2;
  const int64_t count = std::max<int64_t>(0, endFrame - startFrame);
  spectra.levels.resize(static_cast<size_t>(count * spectra.bins));
  std::vector<double> maxima(static_cast<size_t>(count), -1);
  auto computed = forEachPart(count, kMinPerPart, [&](int64_t begin, int64_t end) -> Status {
    FrameReader reader(samples, window, shift);
    std::vector<double> re(static_cast<size_t>(fftPoints)), im(static_cast<size_t>(fftPoints));
    for (int64_t i = begin; i < end; ++i) {
      // Centres the window on sample shift * frame: with shift 80, frame 10 and windowLength 512,
      // the frame starts at 800 - 256 = 544.
      const int64_t start = shift * (startFrame + i) - windowLength / 2;
      const auto levels =
          std::span(spectra.levels)
              .subspan(static_cast<size_t>(i * spectra.bins), static_cast<size_t>(spectra.bins));
      auto maximum = calcSpectrum(reader, re, start, preEmphasis, im, levels);
      if (!maximum) return std::unexpected(maximum.error());
      maxima[static_cast<size_t>(i)] = *maximum;
    }
    return {};
  });
  if (!computed) return std::unexpected(computed.error());
  for (const double m : maxima) spectra.maxDb = std::max(spectra.maxDb, m);
  return spectra;
}

}  // namespace kelmiro::app::dsp
