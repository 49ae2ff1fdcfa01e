/*
 * Computes one frame's log power spectrum and, on request, its cepstrally smoothed envelope, then
 * turns both into plot coordinates. CalcSpectrumAndCepstrum windows the frame into re, applies
 * pre-emphasis, transforms, and takes the levels of the lower half of the bins through
 * calcLogPwSpc. For the envelope it transforms the mirrored log spectrum, keeps the low
 * quefrencies and transforms back. CalcSpectrumAndCepstrumPlots maps bins and levels onto pixels
 * as triples of x, row and curve flag (0 for spectrum, 1 for envelope).
 */
#include "app/dsp/short_time_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/dsp/window.h"
#include "app/scale/scale.h"
#include "sigkernel/fft.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

using util::formatMessage;
using util::roundHalfAway;

// A whole-number double as an integer, saturated where a setting's absurd value would
// overflow.
int64_t saturate(double v) {
  // NaN has no place in the clamp's order, so it is mapped to 0 before the cast.
  if (std::isnan(v)) return 0;
  // The bounds lie just inside the int64 range of about 9.22e18, so the cast cannot overflow.
  return static_cast<int64_t>(std::clamp(v, -9.2e18, 9.2e18));
}

int16_t to16(double v) {
  // Truncates toward zero after clamping: 40000 becomes 32767 and -3.7 becomes -3.
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

}  // namespace

Result<std::vector<double>> calcLogPwSpc(std::span<const double> re, std::span<const double> im,
                                         int64_t count) {
  // A negative count passes this check and yields an empty list.
  if (re.size() != im.size() || static_cast<int64_t>(re.size()) < count) {
    return fail(
        formatMessage("error: invalid value: re length %d; im length %d;", re.size(), im.size()));
  }
  std::vector<double> levels(static_cast<size_t>(std::max<int64_t>(0, count)));
  for (size_t i = 0; i < levels.size(); ++i) {
    const double p = re[i] * re[i] + im[i] * im[i];
    // Power re² + im²: re 3 and im 4 give 25, about 13.98 dB; zero power gives minus infinity.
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
  // The transforms run in place on re and im, so each must hold exactly fftPoints entries.
  if (static_cast<int64_t>(re.size()) != n || static_cast<int64_t>(im.size()) != n) {
    return fail(formatMessage("error: invalid value: re length %d; im length %d; fftPoints %d",
                              re.size(), im.size(), n));
  }
  if (auto windowed = Windowing16bitsValue(samples, start, window, re); !windowed) {
    return std::unexpected(windowed.error());
  }
  if (preEmphasis != 0) {
    // Runs from the last sample down, so each step subtracts a predecessor that has not yet been
    // emphasised itself.
    for (int64_t i = n - 1; i >= 1; --i)
      re[static_cast<size_t>(i)] -= re[static_cast<size_t>(i - 1)] * preEmphasis;
  }
  const int32_t points = static_cast<int32_t>(n);
  sigkernel::fft(re.data(), im.data(), points);
  // Lifter width in samples, rounded half away from zero: 1.5 ms at 16000 Hz gives 24.
  const int64_t lifter = saturate(roundHalfAway(quefrencyWidthMSec * fs / 1000));
  // Bins 0 to n/2 - 1 only; bin n/2 is not returned.
  auto spectrum = calcLogPwSpc(re, im, n / 2);
  if (!spectrum) return std::unexpected(spectrum.error());
  SpectrumAndEnvelope out{std::move(*spectrum), {}};
  if (!showEnvelope) return out;

  // The log spectrum mirrored about the middle of the list (entry n - 1 - i holds entry i).
  for (int64_t i = 0; i < n / 2; ++i) {
    // With n 8 the list reads l0 l1 l2 l3 l3 l2 l1 l0, and every imaginary part is 0.
    const double level = out.spectrum[static_cast<size_t>(i)];
    re[static_cast<size_t>(i)] = level;
    re[static_cast<size_t>(n - 1 - i)] = level;
    im[static_cast<size_t>(i)] = 0;
    im[static_cast<size_t>(n - 1 - i)] = 0;
  }
  sigkernel::fft(re.data(), im.data(), points);
  // Only the low quefrencies stay, scaled by 1 / n; their mirror images go too.
  const int64_t kept = std::clamp<int64_t>(lifter, 0, n);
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
  // The envelope holds all n real parts, while the spectrum holds n/2 levels.
  out.envelope.assign(re.begin(), re.end());
  return out;
}

Result<std::vector<int16_t>> CalcSpectrumAndCepstrumPlots(std::span<const double> spectrum,
                                                          std::span<const double> envelope,
                                                          int64_t fftPoints, int64_t width,
                                                          int64_t height, double fs,
                                                          const STSViewSetting& view) {
  double lo = view.DispMinHz;
  // A log axis cannot start at 0 Hz, so a non-positive minimum becomes 1 Hz.
  if (view.IsLogScale && lo <= 0) lo = 1;
  if (lo >= view.DispMaxHz) {
    return fail(formatMessage("error: invalid value: minHz %v; maxHz %v;", lo, view.DispMaxHz));
  }
  if (view.DispMinDb >= view.DispMaxDb) {
    return fail(
        formatMessage("error: invalid value: minDb %v; maxDb %v;", view.DispMinDb, view.DispMaxDb));
  }
  const double half = static_cast<double>(fftPoints) * 0.5;
  const double nyquist = fs * 0.5;
  // Hz to bin is Hz / (fs / 2) * n / 2: with fs 16000 and n 512, 1000 Hz gives bin 64.
  int64_t lowBin = saturate(roundHalfAway(lo / nyquist * half));
  // A low frequency can still round to bin 0, which a log axis cannot place.
  if (view.IsLogScale && lowBin <= 0) lowBin = 1;
  const int64_t highBin = saturate(roundHalfAway(view.DispMaxHz / nyquist * half));
  const scale::Scale x{width, lowBin, highBin, view.IsLogScale};
  // The dB axis is rounded to whole decibels, and levels are truncated toward zero before placing,
  // so -12.7 dB sits at -12.
  const scale::Scale y{height, saturate(roundHalfAway(view.DispMinDb)),
                       saturate(roundHalfAway(view.DispMaxDb)), false};
  const double h = static_cast<double>(height);
  const auto rowOf = [&](double level) -> int16_t {
    // Silence has no level: below the bottom edge, as far as a 16-bit row goes.
    if (!std::isfinite(level)) return 32767;
    // The row is height less the level's pixel on y, floored at 0 and clamped to 16 bits.
    return to16(std::max(0.0, h - static_cast<double>(y.Val2Px(saturate(std::trunc(level))))));
  };

  std::vector<int16_t> coords;
  // Bins stop before highBin or at the spectrum's end, whichever comes first.
  const int64_t end = std::min(static_cast<int64_t>(spectrum.size()), highBin);
  // A range reaching below 0 Hz starts its points at bin 0: there is no bin below it.
  for (int64_t k = std::max<int64_t>(lowBin, 0); k < end; ++k) {
    const int16_t px = to16(static_cast<double>(x.Val2Px(k)));
    coords.insert(coords.end(), {px, rowOf(spectrum[static_cast<size_t>(k)]), 0});
    // An envelope point is added only where the envelope covers bin k; with no envelope, only
    // spectrum triples come out.
    if (k < static_cast<int64_t>(envelope.size())) {
      coords.insert(coords.end(), {px, rowOf(envelope[static_cast<size_t>(k)]), 1});
    }
  }
  return coords;
}

}  // namespace kelmiro::app::dsp
