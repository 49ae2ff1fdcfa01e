#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/model/setting_records.h"
#include "app/stream/analysis_stream.h"
#include "util/result.h"

// The formant frames of a view as rows of the formant stream.
namespace kelmiro::app::plot {

// Drawing rows [x, y, formant index] of the cached frames firstKey ... firstKey + count - 1,
// frame key k at pixel Round(k * pxPerFrame) - startPx, the first DispNumOfFormant formants that
// lie within the drawing's range. Where a pixel column holds several frames, each formant is
// their mean (missing ones count as 0). The drawing range's check is returned.
Result<std::vector<stream::AnalysisStream::Row>> CalcFormantPlots(const dsp::FormantCache& cache,
                                                                  int64_t firstKey, int64_t count,
                                                                  double pxPerFrame,
                                                                  int64_t startPx, int64_t height,
                                                                  const FormantSetting& setting);

// What becomes of each analysed block's frames, read from the cache.
class FormantInterface {
 public:
  virtual ~FormantInterface() = default;
  virtual Status UseFormantData(stream::AnalysisStream& stream, const dsp::FormantCache& cache,
                                int64_t firstKey, int64_t count) = 0;
};

// Appends the frames' drawing rows to the stream.
class FormantDrawer final : public FormantInterface {
 public:
  FormantDrawer(int64_t startPx, int64_t totalWidth, int64_t width, int64_t height,
                FormantSetting setting, double pxPerSec)
      : startPx(startPx),
        totalWidth(totalWidth),
        width(width),
        height(height),
        setting(std::move(setting)),
        pxPerSec(pxPerSec) {}
  Status UseFormantData(stream::AnalysisStream& stream, const dsp::FormantCache& cache,
                        int64_t firstKey, int64_t count) override;

  int64_t startPx;
  int64_t totalWidth;
  int64_t width;
  int64_t height;
  FormantSetting setting;
  double pxPerSec;  // pixels of the virtual width per second of audio
};

// Only fills the cache (the file export).
class FormantExporter final : public FormantInterface {
 public:
  Status UseFormantData(stream::AnalysisStream&, const dsp::FormantCache&, int64_t,
                        int64_t) override {
    return {};
  }
};

}  // namespace kelmiro::app::plot
