#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "app/dsp/frame_records.h"
#include "app/model/setting_records.h"
#include "app/samples/samples.h"
#include "app/stream/analysis_stream.h"
#include "util/result.h"

// F0 by correlation search: the frame grid, the search itself and the drawing rows. Plain
// functions on the caller's data; the caller holds the record's lock and the cache's lock.
namespace kelmiro::app::dsp {

// The zero-phase low-pass the F0 search runs on: samples [from, to) on the 16-bit scale through
// the Kaiser FIR with its pass edge at edgeHz and its stop edge 100 Hz above (3 dB ripple, 60 dB
// attenuation), y[i] = sum over j of h[j] x[i + L/2 - j] with x zero outside the range, stored
// in a new 16-bit buffer. The design's error is returned.
Result<samples::SamplesPtr> createLP16bitsSamps(const samples::SamplesInterface& samples,
                                                int64_t from, int64_t to, double fs, double edgeHz);

struct Correlation {
  double correlation = 0;
  double level = 0;  // 10 log10(Sxy / n), or 0 when Sxy <= 0
};

// The sample correlation coefficient of x[0 .. n-1] and the last n values of y; (0, 0) for
// n <= 0, correlation 0 when either side has no variance.
Correlation corrcoef(int64_t n, std::span<const double> x, std::span<const double> y);

// The best lag of minLag ... maxLag-1 by correlation of the segment with itself delayed, plus a
// bonus of 0.00008 * fs / lag that resolves a lag and its multiples to the shortest; voiced
// (type 1) when the best score exceeds 0.7, else unvoiced (0) with that lag's frequency.
FZero CalcFZero(std::span<const double> segment, int64_t minLag, int64_t maxLag, double fs);

// The frames of the block [blockStart, blockEnd) on the grid of `shift` samples, frame i at key
// firstKey + i: cached frames as they are, the others searched on the 2 * maxLag samples from
// half a shift before their grid position (zeros before the first sample) and stored in the
// cache. Large blocks are searched on two threads; the result does not depend on it.
std::vector<FZero> CalcFZeros(const samples::SamplesInterface& samples, int64_t blockStart,
                              int64_t blockEnd, int64_t firstKey, int64_t shift, int64_t minLag,
                              int64_t maxLag, std::map<int64_t, FZero>& cache, double fs);

// Drawing rows [x, y, type] of the frames, frame i at key firstKey + i and at pixel
// Round(key * pxPerFrame) - startPx; types 1 and 0 only when ShowVoice and ShowUNVoice say so.
// The drawing range's check (Hz2RowCheck) is returned.
Result<std::vector<stream::AnalysisStream::Row>> CalcFZeroPlots(std::span<const FZero> frames,
                                                                int64_t firstKey, int64_t startPx,
                                                                int64_t height, double pxPerFrame,
                                                                const FZeroSetting& setting);

// What becomes of the frames of each analysed block.
class FZeroInterface {
 public:
  virtual ~FZeroInterface() = default;
  virtual Status UseFZeroData(stream::AnalysisStream& stream, std::span<const FZero> frames,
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
  Status UseFZeroData(stream::AnalysisStream& stream, std::span<const FZero> frames,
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
  Status UseFZeroData(stream::AnalysisStream&, std::span<const FZero>, int64_t) override {
    return {};
  }
};

// The frame grid of a block, shared with the formant analysis: frames on multiples of `shift`
// from A = blockStart - blockStart mod shift to E = blockEnd - blockEnd mod shift, each starting
// half a shift before its position.
struct FrameGrid {
  int64_t first = 0;  // A
  int64_t half = 0;   // shift div 2
  int64_t count = 0;
  FrameGrid(int64_t blockStart, int64_t blockEnd, int64_t shift);
  // Where frame i's samples begin: A - half + i * shift.
  int64_t start(int64_t i, int64_t shift) const { return first - half + i * shift; }
};

// Where the drawings put the frame of key `key`: Round(key * pxPerFrame) - startPx.
int64_t framePixel(int64_t key, double pxPerFrame, int64_t startPx);

// The key of the block's first frame, floor((sliceStart / fs + A / fa) * 1000 / shiftMSec), with
// a frame position that lies exactly on a key (within 1e-9 of a frame) giving that key even
// where the quotient of doubles comes out a hair below it.
int64_t firstFrameKey(int64_t sliceStart, double fs, int64_t gridStart, double fa,
                      double shiftMSec);

// Calls f(begin, end) over [0, count) in two halves on two threads when count is at least
// 2 * minPerThread, else once; f must touch only the data of its own indices.
void forEachFrameRange(int64_t count, int64_t minPerThread,
                       const std::function<void(int64_t, int64_t)>& f);

}  // namespace kelmiro::app::dsp
