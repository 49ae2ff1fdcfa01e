/*
 * Decides whether an audio format is accepted at each point where one enters: a header read for
 * opening, a new empty file's parameters, and a sampling rate on its own. refusalToOpen checks the
 * channel count, the sample width, the float depth and then the rate, in that order. It returns at
 * the first failure with a user message and an error text. It reuses checkSampleRate for the rate,
 * so that error text is the same as the one a rate conversion gets.
 */
#include "app/format_limits.h"

#include <algorithm>

#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::formatMessage;

bool supportedBits(int bits) {
  return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

std::optional<FormatRefusal> refusalToOpen(const util::CustomWavFormat& format) {
  const int channels = format.NumChannels;
  if (channels > 2) {
    return FormatRefusal{"サラウンドサウンドはサポート対象外です。",
                         {formatMessage("error: invalid value: channels %d;", channels)}};
  }
  // More than two channels is refused above, so only zero reaches this separate message.
  if (channels == 0) {
    return FormatRefusal{"チャンネルのない音源はサポート対象外です。",
                         {"error: invalid value: channels 0;"}};
  }
  const int bits = format.BitsPerSample;
  if (!supportedBits(bits)) {
    return FormatRefusal{formatMessage("%d bit はサポート対象外です。", bits),
                         {formatMessage("error: invalid value: bits per sample %d;", bits)}};
  }
  // Float samples are read as 32-bit floats into a float buffer, which only a 32-bit depth gets.
  if (format.IsFloatAudio() && (bits != 32 || format.InternalBits != 32)) {
    return FormatRefusal{
        formatMessage("%d bit の浮動小数点数はサポート対象外です。", format.InternalBits),
        {formatMessage("error: invalid value: float samples; bits per sample %d; valid bits %d;",
                       bits, format.InternalBits)}};
  }
  // The refusal keeps checkSampleRate's error as it is and adds only the user message with the
  // rate.
  if (auto rate = checkSampleRate(format.SampleRate); !rate) {
    return FormatRefusal{
        formatMessage("サンプリング周波数 %d Hz はサポート対象外です。", format.SampleRate),
        rate.error()};
  }
  return std::nullopt;
}

// Only the exact values of the dialog's lists pass, and the channel count must be 1 or 2. A file
// of 24 bits or 22000 Hz can be opened but cannot be created here.
Status checkNewAudioFormat(int bits, uint32_t sampleRate, uint16_t channels) {
  if (std::ranges::find(kNewAudioBits, bits) == kNewAudioBits.end() ||
      std::ranges::find(kNewAudioRates, sampleRate) == kNewAudioRates.end() || channels < 1 ||
      channels > 2) {
    return fail(formatMessage("error: invalid value: bits %d; sampling rate %d; channels %d;", bits,
                              sampleRate, channels));
  }
  return {};
}

Status checkSampleRate(int64_t sampleRate) {
  // Both bounds are inclusive: 1000 and 384000 pass, 999 and 384001 fail.
  if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate) {
    return fail(formatMessage("error: invalid value: sampling rate %d;", sampleRate));
  }
  return {};
}

}  // namespace kelmiro::app
