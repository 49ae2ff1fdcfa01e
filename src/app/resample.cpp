#include "app/resample.h"

#include <future>
#include <mutex>

#include "app/dsp/convert.h"
#include "app/format_limits.h"

namespace kelmiro::app {
namespace {

// The channel converted into a new buffer; the channel itself is only read.
Result<samples::SamplesPtr> convertChannel(const ChannelData& channel,
                                           const util::CustomWavFormat& source,
                                           const util::CustomWavFormat& target,
                                           const dsp::ResampleDesign& design) {
  const auto& samples = *channel.allSamps;
  return dsp::Convert(samples.Slice(0, samples.GetLen()), source, target,
                      dsp::ResampleConvert(design));
}

}  // namespace

Status ConvertSamplingRate(App& app, const std::string& key, int64_t targetRate,
                           double passFraction, double rippleDb, double stopGainDb) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  Analysis& analysis = **record;
  std::unique_lock lock(analysis.mutex);

  const util::CustomWavFormat& source = analysis.customWavFormat;
  // Only a rate a file may be opened at: the analyses grow with it.
  if (auto rate = checkSampleRate(targetRate); !rate) return rate;
  util::CustomWavFormat target = source;
  target.SampleRate = static_cast<uint32_t>(targetRate);
  target.ByteRate =
      static_cast<uint32_t>(targetRate * source.BitsPerSample / 8 * source.NumChannels);
  if (target.SampleRate == source.SampleRate) {
    analysis.customWavFormat = target;
    return {};
  }

  const dsp::ResampleDesign design{passFraction, 1.0, rippleDb, stopGainDb};
  // The channels are independent: the right one converts on a thread of its own.
  std::future<Result<samples::SamplesPtr>> rightConverted;
  if (analysis.rightCh) {
    rightConverted = std::async(std::launch::async, convertChannel, std::cref(*analysis.rightCh),
                                std::cref(source), std::cref(target), std::cref(design));
  }
  auto left = convertChannel(*analysis.leftCh, source, target, design);
  Result<samples::SamplesPtr> right;
  if (analysis.rightCh) right = rightConverted.get();
  if (!left) return std::unexpected(left.error());
  if (analysis.rightCh) {
    if (!right) return std::unexpected(right.error());
    if ((*right)->GetLen() != (*left)->GetLen()) {
      return fail("error: the number of converted samples differs between the left and right");
    }
  }

  analysis.customWavFormat = target;
  analysis.leftCh->allSamps = std::move(*left);
  if (analysis.rightCh) analysis.rightCh->allSamps = std::move(*right);
  // What referred to the old rate goes with it: the history's saved samples and frames, the
  // padding counts (the padding's zeros now carry the filter's ringing and are no longer pure
  // padding) and the F0 and formant results of the old signal.
  analysis.editHistory.clear();
  for (ChannelData* channel : {analysis.leftCh.get(), analysis.rightCh.get()}) {
    if (!channel) continue;
    channel->zeroPadding = 0;
    std::lock_guard cacheLock(channel->cacheMutex);
    channel->fzeroCache.clear();
    channel->fsetCache.clear();
  }
  return {};
}

}  // namespace kelmiro::app
