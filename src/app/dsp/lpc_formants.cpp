/*
 * Finds the formants of each frame of a block that the cache lacks. CalcFormantSets lists the
 * missing grid frames, windows each into a FormantWork and passes it to calcFormantSet.
 * calcFormantSet runs autocorrelation, the lag window, the prediction coefficients and their
 * roots, then keeps the plausible pairs. Results are gathered per frame and only then written to
 * the cache, in frame order.
 */
#include "app/dsp/lpc_formants.h"

#include <algorithm>

#include "app/dsp/frame_grid.h"
#include "app/dsp/window.h"
#include "sigkernel/analysis.h"
#include "sigkernel/lagwin.h"
#include "sigkernel/pole_zero.h"

namespace kelmiro::app::dsp {

FormantWork::FormantWork(int64_t order, size_t frameLength)
    : frame(frameLength),
      emphasized(frameLength),
      alpha(static_cast<size_t>(order + 1)),
      r(alpha.size()),
      F(alpha.size()),
      B(alpha.size()) {}

FormantSet calcFormantSet(FormantWork& work, double fa, double maxBandwidth, double preEmphasis,
                          double lagWindowHz, int64_t order) {
  const auto p = static_cast<int32_t>(order);
  sigkernel::sig_cor_double(work.frame.data(), work.emphasized.data(), work.r.data(), preEmphasis,
                            p, static_cast<int32_t>(work.frame.size()));
  sigkernel::lagwin_modify_double(p, work.r.data(), lagWindowHz, fa);
  const double error = sigkernel::cor_alp_double(work.r.data(), work.alpha.data(), p);
  // Clearing F and B first means a frame with error 0 leaves every entry at 0, so the filter below
  // keeps none.
  std::fill(work.F.begin(), work.F.end(), 0.0);
  std::fill(work.B.begin(), work.B.end(), 0.0);
  if (error != 0) {
    // Only the first p entries are filled; entry p stays 0 and never passes the filter.
    sigkernel::PoleZero(p, work.alpha, std::span(work.F).first(static_cast<size_t>(p)),
                        std::span(work.B).first(static_cast<size_t>(p)), fa);
  }
  const size_t half = static_cast<size_t>(p / 2);
  size_t kept = 0;
  // Compacting in place is possible because kept never exceeds j / 2, so no entry is overwritten
  // before it is read.
  for (size_t j = 0; j <= static_cast<size_t>(p); j += 2) {
    if (work.F[j] > 1 && work.B[j] > 1 && work.B[j] < maxBandwidth) {
      work.F[kept] = work.F[j];
      work.B[kept] = work.B[j];
      ++kept;
    }
  }
  // Pads the p div 2 returned entries with zeros; with p 10 and 3 accepted, entries 3 and 4 become
  // 0.
  for (size_t i = kept; i < half; ++i) work.F[i] = work.B[i] = 0;
  // ALP carries all p + 1 prediction coefficients, and Value the prediction error.
  return FormantSet{.Frequency = {work.F.begin(), work.F.begin() + static_cast<ptrdiff_t>(half)},
                    .BND = {work.B.begin(), work.B.begin() + static_cast<ptrdiff_t>(half)},
                    .ALP = work.alpha,
                    .Value = error};
}

Result<int64_t> CalcFormantSets(const samples::SamplesInterface& samples, int64_t blockStart,
                                int64_t blockEnd, int64_t firstKey, int64_t shift,
                                std::span<const double> window, double fa, double maxBandwidth,
                                double preEmphasis, int64_t order, FormantCache& cache) {
  const FrameGrid grid(blockStart, blockEnd, shift);
  std::vector<int64_t> missing;
  for (int64_t i = 0; i < grid.count; ++i) {
    if (!cache.contains(firstKey + i)) missing.push_back(i);
  }
  // One slot per missing frame, so the threads write disjoint entries and the pass below can store
  // in order.
  std::vector<Result<FormantSet>> found(missing.size());
  forEachFrameRange(static_cast<int64_t>(missing.size()), 16, [&](int64_t begin, int64_t end) {
    // Each range gets its own work buffers, since every frame overwrites them.
    FormantWork work(order, window.size());
    for (int64_t m = begin; m < end; ++m) {
      auto windowed =
          Windowing16bitsValue(samples, grid.start(missing[m], shift), window, work.frame);
      if (!windowed) {
        found[m] = std::unexpected(windowed.error());
        continue;
      }
      // A lag window of 0 passes the autocorrelation on unchanged.
      found[m] = calcFormantSet(work, fa, maxBandwidth, preEmphasis, 0, order);
    }
  });
  // Stored in frame order up to a failing frame, as one pass over the frames would.
  for (size_t m = 0; m < missing.size(); ++m) {
    if (!found[m]) return std::unexpected(found[m].error());
    cache[firstKey + missing[m]] = std::move(*found[m]);
  }
  // The count includes frames that were already cached.
  return grid.count;
}

}  // namespace kelmiro::app::dsp
