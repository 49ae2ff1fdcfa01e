#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/model/setting_records.h"
#include "app/samples/samples.h"
#include "app/stream/analysis_stream.h"
#include "util/result.h"

// Formants by linear prediction: the frames of a block, one frame's formants and the drawing
// rows. Plain functions on the caller's data; the caller holds the record's lock and the
// cache's lock.
namespace kelmiro::app::dsp {

using FormantCache = std::map<int64_t, FormantSet>;

// Work lists of one frame's analysis for order p, made once per block and reused.
struct FormantWork {
  explicit FormantWork(int64_t order, size_t frameLength);
  std::vector<double> frame;     // the windowed frame
  std::vector<double> emphased;  // the frame after pre-emphasis
  std::vector<double> alpha;     // p + 1
  std::vector<double> r;         // p + 1
  std::vector<double> F;         // p + 1
  std::vector<double> B;         // p + 1
};

// One frame's formants: pre-emphasis and normalised autocorrelation of the windowed frame in
// work.frame, the lag window of bandwidth lagWindowHz (0: none), the prediction coefficients and
// the roots of their polynomial. Of the roots' sorted (frequency, bandwidth) pairs every second
// is taken (a conjugate pair gives two equal entries) when above 1 Hz with a bandwidth between
// 1 Hz and maxBandwidth; the accepted formants come first in the p div 2 entries, zeros after.
// A frame that the prediction cannot model (error 0) has no formants.
FormantSet calcFormantSet(FormantWork& work, double fa, double maxBandwidth, double preEmphasis,
                          double lagWindowHz, int64_t order);

// The frames of the block [blockStart, blockEnd) on the grid of `shift` samples (the F0
// analysis's grid), frame i at key firstKey + i, each windowed from half a shift before its
// position. Frames the cache lacks are analysed and stored; large blocks are analysed on two
// threads with the same result. Returns the block's frame count; a windowing error is returned
// with the frames before the failing one stored.
Result<int64_t> CalcFormantSets(const samples::SamplesInterface& samples, int64_t blockStart,
                                int64_t blockEnd, int64_t firstKey, int64_t shift,
                                std::span<const double> window, double fa, double maxBandwidth,
                                double preEmphasis, int64_t order, FormantCache& cache);

// Drawing rows [x, y, formant index] of the cached frames firstKey ... firstKey + count - 1,
// frame key k at pixel Round(k * pxPerFrame) - startPx, the first DispNumOfFormant formants that
// lie within the drawing's range. Where a pixel column holds several frames, each formant is
// their mean (missing ones count as 0). The drawing range's check is returned.
Result<std::vector<stream::AnalysisStream::Row>> CalcFormantPlots(const FormantCache& cache,
                                                                  int64_t firstKey, int64_t count,
                                                                  double pxPerFrame,
                                                                  int64_t startPx, int64_t height,
                                                                  const FormantSetting& setting);

// What becomes of each analysed block's frames, read from the cache.
class FormantInterface {
 public:
  virtual ~FormantInterface() = default;
  virtual Status UseFormantData(stream::AnalysisStream& stream, const FormantCache& cache,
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
  Status UseFormantData(stream::AnalysisStream& stream, const FormantCache& cache, int64_t firstKey,
                        int64_t count) override;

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
  Status UseFormantData(stream::AnalysisStream&, const FormantCache&, int64_t, int64_t) override {
    return {};
  }
};

}  // namespace kelmiro::app::dsp
