/*
 * FadeIn and FadeOut hand runRangeEffect a fixed effect that calls dsp::Fade with the captured
 * direction. Taper passes a factory instead, which runs under the record's lock, checks the
 * durations and converts them to frames at the file's rate before the effect is built, so a bad
 * duration fails before any sample changes.
 */
#include "app/fade.h"

#include "app/dsp/effect.h"
#include "app/dsp/taper.h"
#include "app/edit_history.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

ChannelEffect fade(bool fadeIn) {
  return [fadeIn](samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm) {
    dsp::Fade(samples, startFrm, endFrm, fadeIn);
    return Status{};
  };
}

}  // namespace

Status FadeIn(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage, fade(true));
}

Status FadeOut(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, kSampleRangeMessage, fade(false));
}

Status Taper(App& app, const std::string& key, int64_t startFrm, int64_t endFrm,
             const std::string& shape, double startFactor, double endFactor, double topFactor,
             double headMSec, double tailMSec, int pan) {
  const dsp::TaperShape taperShape = dsp::taperShapeOf(shape);
  return runRangeEffect(
      app, key, startFrm, endFrm, pan, kSampleRangeMessage,
      [&](const Analysis& analysis) -> Result<ChannelEffect> {
        if (headMSec < 0 || tailMSec < 0) {
          return fail(util::formatMessage("error: invalid value: headMSec %vs; tailMSec %vs;",
                                          headMSec, tailMSec));
        }
        const double fs = analysis.customWavFormat.SampleRate;
        // Milliseconds to frames at the file's rate: 10 ms at 44100 Hz is 441 frames.
        const int64_t head = util::roundFrames(headMSec * fs / 1000);
        const int64_t tail = util::roundFrames(fs * tailMSec / 1000);
        // Lengths, shape and factors are captured by value, so the effect depends only on what the
        // factory computed.
        return [=](samples::SamplesInterface& samples, int64_t start, int64_t end) {
          dsp::Taper(samples, start, end, head, tail, taperShape, startFactor, endFactor,
                     topFactor);
          return Status{};
        };
      });
}

}  // namespace kelmiro::app
