#pragma once

#include <cstdint>
#include <string>

#include "app/mark/byte_reader.h"
#include "util/result.h"

namespace kelmiro::app::mark {

// What the binary mark files record of the audio they were made for. A file made for other
// values is refused, so marks never land on audio with another frame rate or layout.
struct AudioKey {
  uint16_t NumChannels = 0;
  uint32_t SampleRate = 0;
  uint16_t BitsPerSample = 0;

  bool operator==(const AudioKey&) const = default;
};

// The magic that XMK, XK2 and XK3 share; their version words tell them apart.
inline constexpr char kMarkFileMagic[] = "XMRK";
inline constexpr uint32_t kXK3Version = 0x00010000;

// Reads the magic and the version word that follows it.
Result<uint32_t> readMagicAndVersion(ByteReader& reader);

Status checkSameAudio(const AudioKey& file, const AudioKey& open);

// Reads `length` label bytes and decodes them from UTF-8 or Shift JIS.
Result<std::string> readLabel(ByteReader& reader, size_t length);

}  // namespace kelmiro::app::mark
