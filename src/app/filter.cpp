#include "app/filter.h"

#include <cmath>
#include <numeric>

#include "app/dsp/effect.h"
#include "app/dsp/emphasize.h"
#include "app/edit_history.h"
#include "sigkernel/firwin.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

bool isKnownKind(const std::string& kind) {
  return kind == "lpf" || kind == "hpf";
}

std::unexpected<Error> unsupportedKind(const std::string& kind) {
  return fail(util::formatMessage("error: %s is not supported pass filter", kind));
}

// The ideal response weighted by the Kaiser window; the window is symmetric, so each value
// serves the pair n and N - 1 - n.
std::vector<double> design(bool isLowPass, int32_t N, double fs, double edge, double cutoff,
                           double stopGainDb) {
  std::vector<double> h(static_cast<size_t>(N));
  (isLowPass ? sigkernel::impulse_LPF : sigkernel::impulse_HPF)(h.data(), N, N / 2, fs, edge,
                                                                cutoff);
  for (int32_t n = 0; n < N - 1 - n; ++n) {
    const double w = sigkernel::firwin_kaiser(n, N, stopGainDb);
    h[static_cast<size_t>(n)] *= w;
    h[static_cast<size_t>(N - 1 - n)] *= w;
  }
  if (N % 2 == 1) h[static_cast<size_t>(N / 2)] *= sigkernel::firwin_kaiser(N / 2, N, stopGainDb);
  return h;
}

}  // namespace

Result<int32_t> CalcFIROrder(const std::string& kind, double fs, double edge, double cutoff,
                             double rippleDb, double stopGainDb) {
  if (!isKnownKind(kind)) return unsupportedKind(kind);
  const auto order = kind == "hpf" ? sigkernel::order_HPF : sigkernel::order_LPF;
  return order(fs, stopGainDb, rippleDb, edge, cutoff);
}

Result<std::vector<double>> CalcFIRCoef(const std::string& kind, int32_t N, double fs, double edge,
                                        double cutoff, double stopGainDb) {
  if (!isKnownKind(kind)) return unsupportedKind(kind);
  if (N < 0) return fail(util::formatMessage("error: invalid value: order %d;", N));
  return design(kind == "lpf", N, fs, edge, cutoff, stopGainDb);
}

Result<std::vector<double>> GetFIRFilterCoefficients(bool isLowPass, double fsHz, double passHz,
                                                     double stopHz, double rippleDb,
                                                     double stopGainDb) {
  const double fs = fsHz / 1000, pass = passHz / 1000, stop = stopHz / 1000;
  const auto order = isLowPass ? sigkernel::order_LPF : sigkernel::order_HPF;
  const int32_t N = order(fs, stopGainDb, rippleDb, stop, pass);
  if (N <= 0) {
    return fail(util::formatMessage("error: invalid value: order of FIR filter is %v", N));
  }
  return design(isLowPass, N, fs, stop, pass, stopGainDb);
}

namespace {

ChannelEffect firFilter(std::vector<double> h) {
  return [h = std::move(h)](samples::SamplesInterface& samples, int64_t start, int64_t end) {
    dsp::FilterFIR(samples, start, end, h);
    return Status{};
  };
}

}  // namespace

Status PassFilter(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double edgeHz,
                  double cutoffHz, double rippleDb, double stopGainDb, const std::string& kind,
                  int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage,
                        [&](const Analysis& analysis) -> Result<ChannelEffect> {
                          const double fs = analysis.customWavFormat.SampleRate / 1000.0;
                          const double edge = edgeHz / 1000, cutoff = cutoffHz / 1000;
                          auto N = CalcFIROrder(kind, fs, edge, cutoff, rippleDb, stopGainDb);
                          if (!N) return std::unexpected(N.error());
                          if (*N <= 0)
                            return fail(util::formatMessage("error: invalid value: order %d;", *N));
                          auto h = CalcFIRCoef(kind, *N, fs, edge, cutoff, stopGainDb);
                          if (!h) return std::unexpected(h.error());
                          return firFilter(std::move(*h));
                        });
}

Status MoveingAverage(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
                      const dsp::WindowType& window, int64_t length, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage,
                        [&](const Analysis&) -> Result<ChannelEffect> {
                          auto h = dsp::CreateWindow(window, length);
                          if (!h) return std::unexpected(h.error());
                          const double sum = std::accumulate(h->begin(), h->end(), 0.0);
                          if (sum == 0 || !std::isfinite(sum)) {
                            return fail(util::formatMessage(
                                "error: invalid value: window %s; length %d;", window, length));
                          }
                          for (double& v : *h) v /= sum;
                          return firFilter(std::move(*h));
                        });
}

Status Emphasis(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, double factor,
                const std::string& kind, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage,
                        [&](samples::SamplesInterface& samples, int64_t start, int64_t end) {
                          return dsp::Emphasize(samples, start, end, kind, factor);
                        });
}

}  // namespace kelmiro::app
