#pragma once

#include <cstddef>
#include <cstdint>

#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::util {

// Where and how the samples of the first two channels sit in a frame of a WAV file; shared by
// the reader and the writer so that what one reads the other writes back.
struct FrameLayout {
  enum class Codec { Float32, ALaw, MuLaw, Integer };

  Codec codec = Codec::Integer;
  int channels = 0;          // channels read and written: the first two at most
  size_t blockAlign = 0;     // bytes per frame
  size_t channelOffset = 0;  // where the second channel's sample begins: BitsPerSample / 8
  size_t width = 0;          // bytes of one sample
  int bits = 0;              // Integer: bits per sample as stored
  // Integer, extensible format: the container bits below the valid bits. The valid bits sit at
  // the top of the container, so the buffer holds the container's value shifted down by this.
  int shift = 0;
  // Integer: the container is signed but the buffer is unsigned 8-bit (valid bits 8 in a wider
  // container), so 128 is added when reading and taken off when writing.
  bool toUnsigned = false;
};

// The layout of a format; a failure for a BlockAlign of 0 and for samples that do not fit in
// the frame, which a damaged header could otherwise make us read or write past it.
Result<FrameLayout> frameLayout(const CustomWavFormat& format);

// One integer sample from its little-endian bytes, as the buffer stores it.
inline int64_t readIntegerSample(const uint8_t* p, const FrameLayout& layout) {
  uint64_t u = 0;
  for (size_t k = 0; k < layout.width; ++k) u |= uint64_t{p[k]} << (8 * k);
  int64_t v;
  if (layout.bits == 8) {
    v = static_cast<int64_t>(u);
  } else if (layout.bits == 16) {
    v = static_cast<int16_t>(u);
  } else if (layout.bits == 32) {
    v = static_cast<int32_t>(u);
  } else {
    v = static_cast<int64_t>(u);
    if (layout.bits > 0 && v >= (int64_t{1} << (layout.bits - 1))) v -= int64_t{1} << layout.bits;
  }
  v >>= layout.shift;
  return layout.toUnsigned ? v + 128 : v;
}

// The inverse of readIntegerSample: the low bytes of the value back in its container.
inline void writeIntegerSample(uint8_t* p, int64_t v, const FrameLayout& layout) {
  if (layout.toUnsigned) v -= 128;
  const auto u = static_cast<uint64_t>(v) << layout.shift;
  for (size_t k = 0; k < layout.width; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}

}  // namespace kelmiro::util
