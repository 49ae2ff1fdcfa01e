#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/model/setting_records.h"
#include "util/result.h"

namespace kelmiro::app {

// The short-time spectrum of one file, channel and setting at any frame. It keeps the file's
// record alive (also after the file is released) and reads the channel's current samples, so
// edits show in later spectra; for both channels of a two-channel file it keeps the mix made
// when it was set up. Process may be called from any thread; calls run one at a time, since
// they share the work lists.
class STSCalculator {
 public:
  STSCalculator(AnalysisPtr record, int pan, samples::SamplesPtr mixed,
                std::vector<double> windowData, const STSAnalysisSetting& analysisSetting,
                int64_t width, int64_t height, const STSViewSetting& viewSetting);

  // The plot at frame as (x, y, kind) triples (kSTSCoordSize values a point): the frame's
  // window is centred on it. "error: out of bounds access" past the end of the channel.
  Result<std::vector<int16_t>> Process(int64_t frame);

 private:
  AnalysisPtr record_;
  int pan_;
  samples::SamplesPtr mixed_;  // the mix of both channels, for pan 0 on two channels

  std::mutex mutex_;  // guards Re and Im; held for one whole Process
  std::vector<double> WindowData;
  std::vector<double> Re;
  std::vector<double> Im;
  int64_t WindowWidthSamp;
  int64_t FFTPoints;
  double Fs;
  double QuefrencyWidthMSec;
  double PreEmphasis;
  bool ShowEnvelope;
  int64_t Width;
  int64_t Height;
  STSViewSetting ViewSetting;
};

// Sets up the application's calculator, replacing the one before; a failure keeps it.
// Fails with "error: invalid value: width %d; height %d;" for a negative size and
// "error: invalid value: fftPoints %d;" for a transform size that is not a power of two.
Status InitSTSCalculator(App& app, const std::string& key, int64_t width, int64_t height,
                         const STSAnalysisSetting& analysisSetting,
                         const STSViewSetting& viewSetting, int pan);

// The plot of the current calculator at frame (STSCalculator::Process); "error: short time
// spectrum calculator is not initialized" before one is set up.
Result<std::vector<int16_t>> currentSTSPlot(App& app, int64_t frame);

}  // namespace kelmiro::app
