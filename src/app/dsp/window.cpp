/*
 * Builds named analysis windows through the kernel library and multiplies a window into one frame
 * of a sample buffer. The frame is padded with zeros wherever it runs past either end of the
 * buffer or beyond the window.
 */
#include "app/dsp/window.h"

#include <algorithm>
#include <cstdint>

#include "sigkernel/winfun.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

// The shortest window each formula can compute: the tapered windows divide by n - 1, Bartlett
// by (n - 1) div 2.
int64_t shortestLength(int32_t type) {
  switch (type) {
    case sigkernel::kWinRectangular:
      return 1;
    case sigkernel::kWinBartlett:
      return 3;
    default:
      return 2;
  }
}

}  // namespace

Result<std::vector<double>> CreateWindow(const WindowType& name, int64_t n) {
  const int32_t type = sigkernel::GetType(name);
  // A name other than RECTANGULAR that maps to the rectangular type is treated as unknown.
  if (name != "RECTANGULAR" && type == sigkernel::kWinRectangular) {
    return fail(util::formatMessage("error: unknown function name: %s", name));
  }
  if (n < shortestLength(type) || n > INT32_MAX) {
    return fail(util::formatMessage("error: invalid value: window %s; length %d;", name, n));
  }
  std::vector<double> window(static_cast<size_t>(n));
  sigkernel::GenerateDouble(window, name);
  return window;
}

Status Windowing16bitsValue(const samples::SamplesInterface& samples, int64_t start,
                            std::span<const double> w, std::span<double> out) {
  const int64_t length = samples.GetLen();
  const int64_t outLength = static_cast<int64_t>(out.size());
  const int64_t used = std::min(static_cast<int64_t>(w.size()), outLength);
  // An empty buffer fails for every start, since length - 1 is then -1.
  if (start > length - 1) {
    return fail(
        util::formatMessage("error: invalid value: startFrm %d; length %d;", start, length));
  }
  int64_t first = 0;
  if (start < 0) {
    first = -start;
    if (first > outLength) {
      return fail(
          util::formatMessage("error: invalid value: startFrm %d; length %d;", start, outLength));
    }
    std::fill_n(out.begin(), first, 0.0);
  }
  // Samples start + first ... start + last - 1 exist; the rest of the frame is silence.
  const int64_t last = std::max(first, std::min(used, length - start));
  if (last > first) {
    samples.ReadAs16Bit(start + first, start + last, out.data() + first);
    for (int64_t i = first; i < last; ++i) out[static_cast<size_t>(i)] *= w[static_cast<size_t>(i)];
  }
  std::fill(out.begin() + last, out.end(), 0.0);
  return {};
}

}  // namespace kelmiro::app::dsp
