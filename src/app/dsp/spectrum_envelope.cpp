/*
 * Computes one frame's log power spectrum and, on request, a cepstrally smoothed envelope, all
 * inside the caller's re and im work lists. calcLogPwSpc turns the first half of the transformed
 * frame into dB levels. CalcSpectrumAndCepstrum then writes those levels back into re and
 * transforms them to the cepstrum. It keeps only the low quefrencies and transforms again, so re
 * is overwritten at each stage and holds the envelope at the end.
 */
#include "app/dsp/spectrum_envelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/dsp/window.h"
#include "sigkernel/fft.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
using util::formatMessage;
using util::roundHalfAway;
using util::saturateToInt64;

Result<std::vector<double>> calcLogPwSpc(std::span<const double> re, std::span<const double> im,
                                         int64_t count) {
  if (re.size() != im.size() || static_cast<int64_t>(re.size()) < count) {
    return fail(
        formatMessage("error: invalid value: re length %d; im length %d;", re.size(), im.size()));
  }
  // A negative count yields an empty list.
  std::vector<double> levels(static_cast<size_t>(std::max<int64_t>(0, count)));
  for (size_t i = 0; i < levels.size(); ++i) {
    const double p = re[i] * re[i] + im[i] * im[i];
    levels[i] = p > 0 ? 10 * std::log10(p) : -std::numeric_limits<double>::infinity();
  }
  return levels;
}

Result<SpectrumAndEnvelope> CalcSpectrumAndCepstrum(const samples::SamplesInterface& samples,
                                                    std::span<const double> window,
                                                    std::span<double> re, int64_t start, double fs,
                                                    double quefrencyWidthMSec, double preEmphasis,
                                                    std::span<double> im, int64_t fftPoints,
                                                    bool showEnvelope) {
  const int64_t n = fftPoints;
  if (static_cast<int64_t>(re.size()) != n || static_cast<int64_t>(im.size()) != n) {
    return fail(formatMessage("error: invalid value: re length %d; im length %d; fftPoints %d",
                              re.size(), im.size(), n));
  }
  if (auto windowed = Windowing16bitsValue(samples, start, window, re); !windowed) {
    return std::unexpected(windowed.error());
  }
  if (preEmphasis != 0) {
    // Descending order keeps each subtraction on the unfiltered predecessor.
    for (int64_t i = n - 1; i >= 1; --i)
      re[static_cast<size_t>(i)] -= re[static_cast<size_t>(i - 1)] * preEmphasis;
  }
  const int32_t points = static_cast<int32_t>(n);
  sigkernel::fft(re.data(), im.data(), points);
  // For example 1 ms at 16000 Hz keeps 16 quefrency entries.
  const int64_t lifter = saturateToInt64(roundHalfAway(quefrencyWidthMSec * fs / 1000));
  auto spectrum = calcLogPwSpc(re, im, n / 2);
  if (!spectrum) return std::unexpected(spectrum.error());
  SpectrumAndEnvelope out{std::move(*spectrum), {}};
  if (!showEnvelope) return out;

  // The log spectrum mirrored about the middle of the list (entry n - 1 - i holds entry i).
  for (int64_t i = 0; i < n / 2; ++i) {
    const double level = out.spectrum[static_cast<size_t>(i)];
    re[static_cast<size_t>(i)] = level;
    re[static_cast<size_t>(n - 1 - i)] = level;
    im[static_cast<size_t>(i)] = 0;
    im[static_cast<size_t>(n - 1 - i)] = 0;
  }
  sigkernel::fft(re.data(), im.data(), points);
  // Only the low quefrencies stay, scaled by 1 / n; their mirror images go too.
  const int64_t kept = std::clamp<int64_t>(lifter, 0, n);
  // Two forward transforms multiply by n, so this single division brings the third transform's
  // output back to the dB scale of the spectrum.
  const double scale = static_cast<double>(n);
  for (int64_t j = 0; j < n; ++j) {
    if (j < kept) {
      re[static_cast<size_t>(j)] /= scale;
      im[static_cast<size_t>(j)] /= scale;
    } else {
      re[static_cast<size_t>(j)] = 0;
      im[static_cast<size_t>(j)] = 0;
    }
  }
  sigkernel::fft(re.data(), im.data(), points);
  // Only the real part becomes the envelope; what is left in im is dropped.
  out.envelope.assign(re.begin(), re.end());
  return out;
}

}  // namespace kelmiro::app::dsp
