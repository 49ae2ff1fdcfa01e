/*
 * Turns cached formant frames into drawing rows for the formant stream. CalcFormantPlots checks
 * the frequency range, then either emits each frame's formants at the frame's own pixel or, when a
 * frame is at most one pixel wide, averages each formant index over the frames sharing a pixel
 * column. FormantDrawer derives the frame width from its settings and appends the rows;
 * FormantExporter leaves the stream untouched.
 */
#include "app/plot/formant_plot.h"

#include <algorithm>
#include <optional>

#include "app/plot/frame_pixel.h"
#include "app/scale/scale.h"

namespace kelmiro::app::plot {

namespace {

// The formants of one frame that a drawing considers: at most DispNumOfFormant of them.
std::span<const double> shownFormants(const dsp::FormantSet* set, size_t shown) {
  // A key absent from the cache yields no formants, but in the averaging path it still counts as a
  // frame.
  if (set == nullptr) return {};
  return std::span(set->Frequency).first(std::min(shown, set->Frequency.size()));
}

}  // namespace

Result<std::vector<stream::AnalysisStream::Row>> CalcFormantPlots(const dsp::FormantCache& cache,
                                                                  int64_t firstKey, int64_t count,
                                                                  double pxPerFrame,
                                                                  int64_t startPx, int64_t height,
                                                                  const FormantSetting& setting) {
  if (auto checked =
          scale::Hz2RowCheck(setting.DispMinHz, setting.DispMaxHz, setting.IsLogScale, true);
      !checked) {
    return std::unexpected(checked.error());
  }
  // A negative DispNumOfFormant shows nothing instead of wrapping to a huge size_t.
  const size_t shown = static_cast<size_t>(std::max<int64_t>(setting.DispNumOfFormant, 0));
  const auto xOf = [&](int64_t key) { return framePixel(key, pxPerFrame, startPx); };
  std::vector<stream::AnalysisStream::Row> rows;
  const auto add = [&](int64_t x, double f, size_t k) {
    // Zero frequencies and those outside the display range are dropped, which also drops a column
    // mean that comes out as 0.
    if (f == 0 || f < setting.DispMinHz || f > setting.DispMaxHz) return;
    const int64_t y =
        scale::Hz2Row(f, setting.DispMinHz, setting.DispMaxHz, height, setting.IsLogScale);
    rows.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(k)});
  };
  const auto setOf = [&](int64_t key) -> const dsp::FormantSet* {
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : &found->second;
  };

  if (pxPerFrame > 1) {
    for (int64_t j = 0; j < count; ++j) {
      const auto formants = shownFormants(setOf(firstKey + j), shown);
      for (size_t k = 0; k < formants.size(); ++k) add(xOf(firstKey + j), formants[k], k);
    }
    return rows;
  }

  // A pixel column holds one frame or more: each formant is drawn at its mean over the column.
  // The sums grow to the most formants a frame holds: sized by dispNumOfFormant alone, a huge
  // count would allocate and clear that many for every column.
  std::optional<int64_t> column;
  std::vector<double> sums;
  int64_t frames = 0;
  const auto close = [&] {
    // Missing formants count as 0 in the mean: frames [500, 1500] and [600] in one column give
    // sums [1100, 1500] over 2 frames, drawn at 550 and 750.
    for (size_t k = 0; k < sums.size(); ++k) add(*column, sums[k] / static_cast<double>(frames), k);
  };
  for (int64_t j = 0; j < count; ++j) {
    const int64_t x = xOf(firstKey + j);
    const auto formants = shownFormants(setOf(firstKey + j), shown);
    if (column && x != *column) {
      close();
      // The sums are cleared but keep their size; a later column with fewer formants emits the
      // extra indices as means of 0, which the zero test drops.
      std::fill(sums.begin(), sums.end(), 0.0);
      frames = 0;
    }
    if (sums.size() < formants.size()) sums.resize(formants.size(), 0.0);
    for (size_t k = 0; k < formants.size(); ++k) sums[k] += formants[k];
    ++frames;
    column = x;
  }
  // The last column has no following frame to close it.
  if (column) close();
  return rows;
}

Status FormantDrawer::UseFormantData(stream::AnalysisStream& stream, const dsp::FormantCache& cache,
                                     int64_t firstKey, int64_t count) {
  // ShiftMSec / 1000 * pxPerSec is the frame width in pixels, which chooses between the per-frame
  // and the per-column paths.
  auto rows = CalcFormantPlots(cache, firstKey, count, setting.ShiftMSec / 1000 * pxPerSec, startPx,
                               height, setting);
  if (!rows) return std::unexpected(rows.error());
  stream.Append(std::move(*rows));
  return {};
}

}  // namespace kelmiro::app::plot
