/*
 * NewWriter checks that the frames fit a WAV file's 32-bit sizes, writes the whole header in one
 * piece and returns a Writer bound to the same output. Encode then interleaves the buffers into
 * the data chunk block by block, turning each value into bytes for the codec that frameLayout
 * derives from the format. writeWav runs the channel and size checks first and only then opens the
 * replacement file, inside which it calls NewWriter and Encode in that order.
 */
#include "app/encoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "util/bytes.h"
#include "util/frame_layout.h"
#include "util/g711.h"
#include "util/replacement_file.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

using util::FrameLayout;

Status checkChannels(const samples::SamplesInterface& left, const samples::SamplesInterface* right,
                     const util::CustomWavFormat& format) {
  // Only a two-channel format needs the right buffer, and then at the left's length; for one
  // channel a right buffer passes unchecked.
  if (format.NumChannels >= 2 && (!right || right->GetLen() != left.GetLen())) {
    return fail("error: the left and right channels have different sample lengths;");
  }
  return {};
}

int64_t frameCount(const samples::SamplesInterface& left, const samples::SamplesInterface* right) {
  // When a right buffer is given the shorter length counts, so neither buffer is read past its
  // end.
  return right ? std::min(left.GetLen(), right->GetLen()) : left.GetLen();
}

bool isExtensible(const util::CustomWavFormat& format) {
  return format.AudioFormat == util::CustomWavFormat::kExtensible;
}

// What the RIFF size counts besides the data: the header after the RIFF size field.
uint64_t headerRest(const util::CustomWavFormat& format) {
  // 36 bytes are "WAVE", the fmt chunk's 8-byte header and 16-byte body, and the data chunk's
  // 8-byte header; the extensible body is 40 bytes, giving 60.
  return isExtensible(format) ? 60 : 36;
}

// The data chunk's size; a WAV file's 32-bit sizes cannot describe more.
Result<uint32_t> dataSize(int64_t frames, const util::CustomWavFormat& format) {
  const uint64_t bytes = static_cast<uint64_t>(frames) * format.BlockAlign;
  // The limit keeps the data bytes plus headerRest within a uint32, so the RIFF size written from
  // them cannot wrap.
  if (frames > maxWavFrames(format)) {
    return fail(util::formatMessage(
        "error: invalid value: %d frames of %d bytes exceed the 4 GiB of a WAV file;", frames,
        format.BlockAlign));
  }
  return static_cast<uint32_t>(bytes);
}

int16_t toInt16(double v) {
  // Rounds half away from zero before clamping: 32767.6 becomes 32768 and then 32767, and -2.5
  // becomes -3.
  return static_cast<int16_t>(std::clamp(util::roundHalfAway(v), -32768.0, 32767.0));
}

// One sample's bytes for the layout's codec. `bits` and `isFloat` describe the buffer.
void encodeSample(uint8_t* p, double v, const FrameLayout& layout, int bits, bool isFloat) {
  switch (layout.codec) {
    case FrameLayout::Codec::Float32: {
      // Integer buffers written as float: full scale of their depth becomes 1.
      if (!isFloat)
        v = v >= 0 ? v / (std::ldexp(1.0, bits - 1) - 1) : v / std::ldexp(1.0, bits - 1);
      // Clamped to the finite float range so the narrowing cast cannot overflow.
      const auto f = static_cast<float>(std::clamp(v, double{-std::numeric_limits<float>::max()},
                                                   double{std::numeric_limits<float>::max()}));
      std::memcpy(p, &f, sizeof f);
      return;
    }
    case FrameLayout::Codec::ALaw:
      *p = util::linearToAlaw(toInt16(v));
      return;
    case FrameLayout::Codec::MuLaw:
      *p = util::linearToMulaw(toInt16(v));
      return;
    case FrameLayout::Codec::Integer:
      util::writeIntegerSample(
          p, static_cast<int64_t>(std::clamp(util::roundHalfAway(v), -9.2e18, 9.2e18)), layout);
      return;
  }
}

}  // namespace

int64_t maxWavFrames(const util::CustomWavFormat& format) {
  // A zero block size would divide by zero below; it is treated as no limit.
  if (format.BlockAlign == 0) return std::numeric_limits<int64_t>::max();
  // Example: 16-bit stereo in the plain format, BlockAlign 4: (4294967295 - 36) / 4 = 1073741814
  // frames.
  return static_cast<int64_t>((std::numeric_limits<uint32_t>::max() - headerRest(format)) /
                              format.BlockAlign);
}

Result<Writer> NewWriter(util::File& output, int64_t frames, const util::CustomWavFormat& format) {
  auto size = dataSize(frames, format);
  if (!size) return std::unexpected(size.error());
  const bool extensible = isExtensible(format);
  // Sized for the larger, extensible header; only the bytes up to p are written.
  std::array<uint8_t, 68> header{};
  uint8_t* p = header.data();
  auto put = [&p](const void* bytes, size_t n) {
    std::memcpy(p, bytes, n);
    p += n;
  };
  auto put16 = [&p](uint16_t v) {
    util::writeU16(p, v);
    p += 2;
  };
  auto put32 = [&p](uint32_t v) {
    util::writeU32(p, v);
    p += 4;
  };
  put("RIFF", 4);
  put32(*size + (extensible ? 60 : 36));
  put("WAVEfmt ", 8);
  put32(extensible ? 40 : 16);
  put16(format.AudioFormat);
  put16(format.NumChannels);
  put32(format.SampleRate);
  put32(format.ByteRate);
  put16(format.BlockAlign);
  put16(format.BitsPerSample);
  if (extensible) {
    put16(format.CbSize);
    put16(format.Ext.Samples);
    put32(format.Ext.ChannelMask);
    put(format.Ext.SubFormat.data(), format.Ext.SubFormat.size());
  }
  put("data", 4);
  put32(*size);
  auto written = output.write(std::span(header.data(), p));
  if (!written) return std::unexpected(written.error());
  return Writer(output, format);
}

Status Writer::Encode(const samples::SamplesInterface& left, const samples::SamplesInterface* right,
                      int64_t blockBytes) {
  if (auto checked = checkChannels(left, right, cFmt_); !checked) return checked;
  const int64_t frames = frameCount(left, right);
  auto layout = util::frameLayout(cFmt_);
  if (!layout) return std::unexpected(layout.error());

  // Example: 4096 bytes at BlockAlign 4 gives 1024 frames a block; a blockBytes smaller than one
  // frame still gives one frame a block.
  const int64_t framesPerBlock = std::max<int64_t>(blockBytes / cFmt_.BlockAlign, 1);
  // Bytes of the frame that hold no sample we write (further channels) stay zero.
  std::vector<uint8_t> block(static_cast<size_t>(framesPerBlock) * layout->blockAlign, 0);
  std::vector<double> values(static_cast<size_t>(framesPerBlock));
  const samples::SamplesInterface* channels[2] = {&left, right};
  for (int64_t start = 0; start < frames; start += framesPerBlock) {
    const int64_t n = std::min(framesPerBlock, frames - start);
    // Stops at the layout's channel count or at a missing buffer, whichever comes first, so a
    // right buffer given for a one-channel layout is not written.
    for (int j = 0; j < layout->channels && channels[j]; ++j) {
      const auto& buffer = *channels[j];
      buffer.ReadRaw(start, start + n, values.data());
      const int bits = buffer.GetBits();
      const bool isFloat = buffer.IsFloat();
      // Each channel starts at its own offset in the first frame and advances one whole frame per
      // sample, so the channels interleave within one block.
      uint8_t* p = block.data() + static_cast<size_t>(j) * layout->channelOffset;
      for (int64_t f = 0; f < n; ++f, p += layout->blockAlign) {
        encodeSample(p, values[static_cast<size_t>(f)], *layout, bits, isFloat);
      }
    }
    // The last block may be short, so only its n frames are written.
    auto written =
        output_->write(std::span(block.data(), static_cast<size_t>(n) * layout->blockAlign));
    if (!written) return written;
  }
  return {};
}

Status writeWav(const samples::SamplesInterface& left, const samples::SamplesInterface* right,
                const std::string& path, const util::CustomWavFormat& format, int64_t blockBytes) {
  // Both checks run before replaceFile, so a refused write never reaches the file at path.
  if (auto checked = checkChannels(left, right, format); !checked) return checked;
  const int64_t frames = frameCount(left, right);
  if (auto size = dataSize(frames, format); !size) return std::unexpected(size.error());
  return util::replaceFile(path, [&](util::File& file) -> Status {
    auto writer = NewWriter(file, frames, format);
    if (!writer) return std::unexpected(writer.error());
    return writer->Encode(left, right, blockBytes);
  });
}

}  // namespace kelmiro::app
