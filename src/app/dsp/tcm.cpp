/*
 * Wraps a PICOLA time-scale engine for speed changes of one 16-bit channel. Each call checks the
 * speed range, builds a new engine and returns either the engine's data or its error.
 */
#include "app/dsp/tcm.h"

#include <cstdio>
#include <string>

#include "picola/picola.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

// The speed as the messages print it, with one decimal.
std::string oneDecimal(double value) {
  char text[512];
  // For example 150 prints as "150.0".
  std::snprintf(text, sizeof text, "%1.1f", value);
  return text;
}

}  // namespace

Result<std::vector<int16_t>> ConvertForTCM(std::vector<int16_t> values, double speed,
                                           const util::CustomWavFormat& format) {
  // Such a list is returned without building an engine.
  if (values.empty() || speed == 1) return values;
  if (speed <= 0) {
    return fail(util::formatMessage("speed factor must be larger than 0: %s", oneDecimal(speed)));
  }
  if (speed > 100) {
    return fail(util::formatMessage(
        "speed factor must be less than 100: %s, x100 audio probably means nothing",
        oneDecimal(speed)));
  }
  // The engine takes the inverse of the speed: speed 2 gives a ratio of 0.5.
  picola::Picola engine{.ratio = 1 / speed,
                        .sampleRate = format.SampleRate,
                        .channels = 1,
                        .audioFormat = util::CustomWavFormat::kPcm};
  auto scaled = engine.DoTsm({.NumChannels = 1, .SampleRate = format.SampleRate}, values,
                             format.InternalBits);
  if (!scaled) return std::unexpected(scaled.error());
  return std::move(scaled->data);
}

}  // namespace kelmiro::app::dsp
