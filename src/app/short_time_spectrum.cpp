/*
 * Computes the short-time spectrum and cepstrum plot at one frame for the view. InitSTSCalculator
 * first validates the size and the transform length. Under the record's shared lock it then builds
 * the window and a new STSCalculator, which it stores in the application. currentSTSPlot copies
 * the stored pointer under stsMutex and runs Process outside that lock. Process clears its work
 * arrays, reads either the kept mix or the channel's current samples, transforms the window around
 * the frame and turns the result into plot points.
 */
#include "app/short_time_spectrum.h"

#include <shared_mutex>

#include "app/dsp/frame_reader.h"
#include "app/dsp/spectrum_envelope.h"
#include "app/dsp/window.h"
#include "app/edit_history.h"
#include "app/plot/spectrum_plot.h"
#include "app/track_samples.h"
#include "util/text_format.h"

namespace kelmiro::app {
using util::formatMessage;

STSCalculator::STSCalculator(AnalysisPtr record, int pan, samples::SamplesPtr mixed,
                             std::vector<double> windowData,
                             const STSAnalysisSetting& analysisSetting, int64_t width,
                             int64_t height, const STSViewSetting& viewSetting)
    : record_(std::move(record)),
      pan_(pan),
      mixed_(std::move(mixed)),
      WindowData(std::move(windowData)),
      Re(static_cast<size_t>(analysisSetting.FFTPoints)),
      Im(static_cast<size_t>(analysisSetting.FFTPoints)),
      WindowWidthSamp(static_cast<int64_t>(WindowData.size())),
      FFTPoints(analysisSetting.FFTPoints),
      Fs(record_->customWavFormat.SampleRate),
      QuefrencyWidthMSec(analysisSetting.QuefrencyWidthMSec),
      PreEmphasis(analysisSetting.PreEmphasis),
      ShowEnvelope(analysisSetting.ShowEnvelope),
      Width(width),
      Height(height),
      ViewSetting(viewSetting) {}

Result<std::vector<int16_t>> STSCalculator::Process(int64_t frame) {
  // mutex_ is taken before the record's shared lock, and both are held for the whole computation.
  std::lock_guard lock(mutex_);
  std::shared_lock recordLock(record_->mutex);
  // Re and Im are reused between calls and written by the transform, so the previous call's values
  // are cleared first.
  std::fill(Re.begin(), Re.end(), 0.0);
  std::fill(Im.begin(), Im.end(), 0.0);
  // The channel as it is now; the mix as it was made.
  const samples::SamplesInterface* samples = mixed_.get();
  // Declared outside the branch so that the TrackSamples that samples points into lives until
  // Process returns.
  Result<TrackSamples> channel = fail("");
  if (!samples) {
    channel = getTrackSamples(*record_, pan_);
    if (!channel) return std::unexpected(channel.error());
    samples = &**channel;
  }
  // A frame equal to the length passes, so the window can be centred on the end of the channel.
  if (samples->GetLen() < frame) return fail("error: out of bounds access");
  // The view asks for frames from 0; further left the window's start would leave 64 bits.
  if (frame < 0) return fail(formatMessage("error: invalid value: frame %d;", frame));
  // The window starts half its width before the frame: with a 1025-sample window, WindowWidthSamp
  // / 2 is 512, so frame 100 starts at -412.
  const auto result =
      dsp::CalcSpectrumAndCepstrum(*samples, WindowData, Re, frame - WindowWidthSamp / 2, Fs,
                                   QuefrencyWidthMSec, PreEmphasis, Im, FFTPoints, ShowEnvelope);
  if (!result) return std::unexpected(result.error());
  return plot::CalcSpectrumAndCepstrumPlots(result->spectrum, result->envelope, FFTPoints, Width,
                                            Height, Fs, ViewSetting);
}

Status InitSTSCalculator(App& app, const std::string& key, int64_t width, int64_t height,
                         const STSAnalysisSetting& analysisSetting,
                         const STSViewSetting& viewSetting, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  if (width < 0 || height < 0) {
    return fail(formatMessage("error: invalid value: width %d; height %d;", width, height));
  }
  if (!dsp::isTransformSize(analysisSetting.FFTPoints)) {
    return fail(formatMessage("error: invalid value: fftPoints %d;", analysisSetting.FFTPoints));
  }
  Analysis& analysis = **record;
  // The calculator is built inside this block so the record's shared lock is released before
  // stsMutex is taken; this function never holds both.
  std::shared_ptr<STSCalculator> calculator;
  {
    std::shared_lock lock(analysis.mutex);
    const double fs = analysis.customWavFormat.SampleRate;
    const auto windowLength = dsp::windowSamples(analysisSetting.WindowWidthMSec, fs);
    if (!windowLength) return std::unexpected(windowLength.error());
    auto window = dsp::CreateWindow(analysisSetting.WindowName, *windowLength);
    if (!window) return std::unexpected(window.error());
    auto track = getTrackSamples(analysis, pan);
    if (!track) return std::unexpected(track.error());
    samples::SamplesPtr mixed;
    // Only a mix is cloned and kept; a single channel is fetched again at each Process through
    // getTrackSamples, so edits to it show.
    if (track->isMixed()) mixed = (*track)->Clone();
    calculator = std::make_shared<STSCalculator>(*record, pan, std::move(mixed), std::move(*window),
                                                 analysisSetting, width, height, viewSetting);
  }
  // The replacement happens after every check, so any failure above leaves the previous calculator
  // in place.
  std::lock_guard lock(app.stsMutex);
  app.stsCalculator = std::move(calculator);
  return {};
}

Result<std::vector<int16_t>> currentSTSPlot(App& app, int64_t frame) {
  std::shared_ptr<STSCalculator> calculator;
  {
    std::lock_guard lock(app.stsMutex);
    // Copying the shared pointer keeps this calculator alive through Process even if
    // InitSTSCalculator replaces it meanwhile, and keeps stsMutex free during the computation.
    calculator = app.stsCalculator;
  }
  if (!calculator) return fail("error: short time spectrum calculator is not initialized");
  return calculator->Process(frame);
}

}  // namespace kelmiro::app
