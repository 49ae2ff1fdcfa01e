/*
 * Works out from a WAV format where the samples of the first two channels sit in a frame and which
 * codec decodes them. It refuses a layout whose second sample would end past blockAlign.
 */
#include "util/frame_layout.h"

#include <algorithm>

#include "util/text_format.h"

namespace kelmiro::util {

Result<FrameLayout> frameLayout(const CustomWavFormat& format) {
  if (format.BlockAlign == 0) return fail("error: invalid value: block align 0;");
  FrameLayout layout;
  // Channels beyond the second stay in the frame unread.
  layout.channels = std::min<int>(format.NumChannels, 2);
  layout.blockAlign = format.BlockAlign;
  // Taken from BitsPerSample even for float and G.711, whose width is fixed below.
  layout.channelOffset = format.BitsPerSample / 8;
  if (format.IsFloatAudio()) {
    layout.codec = FrameLayout::Codec::Float32;
    layout.width = 4;
  } else if (format.AudioFormat == CustomWavFormat::kALaw ||
             format.AudioFormat == CustomWavFormat::kMuLaw) {
    layout.codec = format.AudioFormat == CustomWavFormat::kALaw ? FrameLayout::Codec::ALaw
                                                                : FrameLayout::Codec::MuLaw;
    layout.width = 1;
  } else {
    layout.bits = format.BitsPerSample;
    // Rounds up to whole bytes: 20 bits take 3.
    layout.width = (format.BitsPerSample + 7) / 8;
    // Wider integers than 32 bits have no buffer to go to.
    if (layout.width > 4) return fail("unsupported format");
    if (format.AudioFormat == CustomWavFormat::kExtensible &&
        format.InternalBits < format.BitsPerSample) {
      // A 24-bit container holding 20 valid bits gives shift 4.
      layout.shift = format.BitsPerSample - static_cast<int>(format.InternalBits);
      layout.toUnsigned = format.InternalBits == 8;
    }
  }
  const size_t lastChannel = layout.channels > 1 ? 1 : 0;
  // For 16-bit stereo, 1 * 2 + 2 = 4 bytes are needed, so blockAlign 3 is refused.
  if (lastChannel * layout.channelOffset + layout.width > layout.blockAlign) {
    return fail(util::formatMessage(
        "error: invalid value: block align %d; bits per sample %d; channels %d;", format.BlockAlign,
        format.BitsPerSample, format.NumChannels));
  }
  return layout;
}

}  // namespace kelmiro::util
