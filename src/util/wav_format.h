#pragma once

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace kelmiro::util {

// The extension of WAVE_FORMAT_EXTENSIBLE.
struct WavExtFormat {
  uint16_t Samples = 0;  // valid bits per sample
  uint32_t ChannelMask = 0;
  std::array<uint8_t, 16> SubFormat{};

  bool operator==(const WavExtFormat&) const = default;
};

// The wave format record of every open file, clip and recording; written back unchanged on save.
struct CustomWavFormat {
  int64_t InternalBits = 0;  // bit depth of the in-memory buffers
  uint16_t AudioFormat = 0;
  uint16_t NumChannels = 0;
  uint32_t SampleRate = 0;
  uint32_t ByteRate = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;
  uint16_t CbSize = 0;
  WavExtFormat Ext;

  static constexpr uint16_t kPcm = 1;
  static constexpr uint16_t kIeeeFloat = 3;
  static constexpr uint16_t kALaw = 6;
  static constexpr uint16_t kMuLaw = 7;
  static constexpr uint16_t kExtensible = 0xFFFE;

  uint16_t SubFormatTag() const {
    return AudioFormat == kExtensible
               ? static_cast<uint16_t>(Ext.SubFormat[0] | Ext.SubFormat[1] << 8)
               : AudioFormat;
  }
  bool IsFloatAudio() const { return SubFormatTag() == kIeeeFloat; }

  bool operator==(const CustomWavFormat&) const = default;
};

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(WavExtFormat, Samples, ChannelMask, SubFormat)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(CustomWavFormat, InternalBits, AudioFormat, NumChannels,
                                   SampleRate, ByteRate, BlockAlign, BitsPerSample, CbSize, Ext)

}  // namespace kelmiro::util
