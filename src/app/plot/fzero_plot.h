#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/model/setting_records.h"
#include "app/stream/analysis_stream.h"
#include "util/result.h"

// The F0 frames of a view as rows of the F0 stream.
namespace kelmiro::app::plot {

// Drawing rows [x, y, type] of the frames, frame i at key firstKey + i and at pixel
// Round(key * pxPerFrame) - startPx; types 1 and 0 only when ShowVoice and ShowUNVoice say so.
// The drawing range's check (Hz2RowCheck) is returned.
Result<std::vector<stream::AnalysisStream::Row>> CalcFZeroPlots(std::span<const dsp::FZero> frames,
                                                                int64_t firstKey, int64_t startPx,
                                                                int64_t height, double pxPerFrame,
                                                                const FZeroSetting& setting);

// What becomes of the frames of each analysed block.
class FZeroInterface {
 public:
  virtual ~FZeroInterface() = default;
  virtual Status UseFZeroData(stream::AnalysisStream& stream, std::span<const dsp::FZero> frames,
                              int64_t firstKey) = 0;
};

// Appends the frames' drawing rows to the stream.
class FZeroDrawer final : public FZeroInterface {
 public:
  FZeroDrawer(int64_t startPx, int64_t endPx, int64_t totalWidth, int64_t height,
              FZeroSetting setting, double pxPerSec)
      : startPx(startPx),
        endPx(endPx),
        totalWidth(totalWidth),
        height(height),
        setting(std::move(setting)),
        pxPerSec(pxPerSec) {}
  Status UseFZeroData(stream::AnalysisStream& stream, std::span<const dsp::FZero> frames,
                      int64_t firstKey) override;

  int64_t startPx;
  int64_t endPx;
  int64_t totalWidth;
  int64_t height;
  FZeroSetting setting;
  double pxPerSec;  // pixels of the virtual width per second of audio
};

// Only fills the cache (the file export).
class FZeroExporter final : public FZeroInterface {
 public:
  Status UseFZeroData(stream::AnalysisStream&, std::span<const dsp::FZero>, int64_t) override {
    return {};
  }
};

}  // namespace kelmiro::app::plot
