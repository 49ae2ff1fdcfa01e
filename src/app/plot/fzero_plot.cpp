/*
 * Turns F0 frames into drawing rows for the F0 stream: CalcFZeroPlots checks the range, filters
 * frames by voicing type and places each at its frame pixel and frequency row. FZeroDrawer feeds
 * it the frame width from its settings; FZeroExporter does nothing.
 */
#include "app/plot/fzero_plot.h"

#include "app/plot/frame_pixel.h"
#include "app/scale/scale.h"

namespace kelmiro::app::plot {

Result<std::vector<stream::AnalysisStream::Row>> CalcFZeroPlots(std::span<const dsp::FZero> frames,
                                                                int64_t firstKey, int64_t startPx,
                                                                int64_t height, double pxPerFrame,
                                                                const FZeroSetting& setting) {
  if (auto checked =
          scale::Hz2RowCheck(setting.DispMinHz, setting.DispMaxHz, setting.IsLogScale, false);
      !checked) {
    return std::unexpected(checked.error());
  }
  std::vector<stream::AnalysisStream::Row> rows;
  rows.reserve(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    const dsp::FZero& frame = frames[i];
    // Types other than 0 and 1 are never filtered.
    if ((frame.UVType == 1 && !setting.ShowVoice) || (frame.UVType == 0 && !setting.ShowUNVoice)) {
      continue;
    }
    // No clipping to the view: x may be negative or beyond the width.
    const int64_t x = framePixel(firstKey + static_cast<int64_t>(i), pxPerFrame, startPx);
    const int64_t y = scale::Hz2Row(frame.Frequency, setting.DispMinHz, setting.DispMaxHz, height,
                                    setting.IsLogScale);
    // The row's third value is the frame's voicing type itself.
    rows.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), frame.UVType});
  }
  return rows;
}

Status FZeroDrawer::UseFZeroData(stream::AnalysisStream& stream, std::span<const dsp::FZero> frames,
                                 int64_t firstKey) {
  auto rows = CalcFZeroPlots(frames, firstKey, startPx, height, setting.ShiftMSec / 1000 * pxPerSec,
                             setting);
  if (!rows) return std::unexpected(rows.error());
  stream.Append(std::move(*rows));
  return {};
}

}  // namespace kelmiro::app::plot
