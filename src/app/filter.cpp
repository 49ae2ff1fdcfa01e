/*
 * PassFilter and MovingAverage design their coefficients inside a factory, under the record's lock
 * and with its sample rate. They hand the result to firFilter, whose effect applies the same
 * coefficients to each targeted channel. Emphasis has no design step and passes its effect
 * straight to runRangeEffect.
 */
#include "app/filter.h"

#include <cmath>
#include <numeric>

#include "app/dsp/effect.h"
#include "app/dsp/emphasize.h"
#include "app/dsp/fir_design.h"
#include "app/edit_history.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

ChannelEffect firFilter(std::vector<double> h) {
  // The coefficients move into the closure, so both channels of one edit are filtered with one
  // set.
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
                          // Rate and edges all go to kHz together, so their ratios are unchanged:
                          // 44100 Hz and a 1000 Hz edge become 44.1 and 1.0.
                          const double fs = analysis.customWavFormat.SampleRate / 1000.0;
                          const double edge = edgeHz / 1000, cutoff = cutoffHz / 1000;
                          auto N = dsp::CalcFIROrder(kind, fs, edge, cutoff, rippleDb, stopGainDb);
                          if (!N) return std::unexpected(N.error());
                          // A design giving a zero or negative order is refused before any
                          // coefficients are computed.
                          if (*N <= 0)
                            return fail(util::formatMessage("error: invalid value: order %d;", *N));
                          auto h = dsp::CalcFIRCoef(kind, *N, fs, edge, cutoff, stopGainDb);
                          if (!h) return std::unexpected(h.error());
                          return firFilter(std::move(*h));
                        });
}

Status MovingAverage(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
                     const dsp::WindowType& window, int64_t length, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage,
                        [&](const Analysis&) -> Result<ChannelEffect> {
                          auto h = dsp::CreateWindow(window, length);
                          if (!h) return std::unexpected(h.error());
                          // Scaling by the sum gives the filter a gain of 1 at DC: a window of
                          // four ones becomes four values of 0.25.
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
