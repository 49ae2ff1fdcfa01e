#include "app/dsp/emphasize.h"

#include <algorithm>
#include <vector>

#include "app/dsp/effect.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

// Stores raw values at [start, start + values.size()) as Set would, without a call per sample.
void writeRaw(samples::SamplesInterface& samples, int64_t start, std::span<const double> values) {
  samples::visitSamples(samples, [&](auto& buffer) {
    auto out = buffer.storage().begin() + static_cast<ptrdiff_t>(start);
    for (const double v : values) *out++ = buffer.toStored(v);
  });
}

// One step of the filter: the output for input x, carrying the state between blocks.
struct PreEmphasis {
  double alpha;
  double previousInput = 0;
  double operator()(double x) {
    const double y = x - alpha * previousInput;
    previousInput = x;
    return y;
  }
};

struct DeEmphasis {
  double alpha;
  double previousOutput = 0;
  double operator()(double x) {
    previousOutput = x + alpha * previousOutput;
    return previousOutput;
  }
};

template <class Filter>
void run(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm, Filter filter) {
  // Unsigned 8-bit storage is offset: its silence 128 must filter as 0, not as a loud DC level.
  const double centre = samples.GetBits() == 8 ? 128 : 0;
  std::vector<double> block(static_cast<size_t>(std::min(kEffectBlock, endFrm - startFrm)));
  for (int64_t start = startFrm; start < endFrm; start += kEffectBlock) {
    const int64_t n = std::min(kEffectBlock, endFrm - start);
    samples.ReadRaw(start, start + n, block.data());
    for (int64_t j = 0; j < n; ++j) {
      double& v = block[static_cast<size_t>(j)];
      v = filter(v - centre) + centre;
    }
    writeRaw(samples, start, std::span(block.data(), static_cast<size_t>(n)));
  }
}

}  // namespace

Status Emphasize(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm,
                 const std::string& kind, double factor) {
  if (kind == "de-emphasis") {
    run(samples, startFrm, endFrm, DeEmphasis{factor});
  } else if (kind == "pre-emphasis") {
    run(samples, startFrm, endFrm, PreEmphasis{factor});
  } else {
    return fail(util::formatMessage("error: %s is not supported emphasis", kind));
  }
  return {};
}

}  // namespace kelmiro::app::dsp
