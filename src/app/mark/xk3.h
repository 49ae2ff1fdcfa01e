#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/mark/byte_reader.h"
#include "app/mark/mark.h"
#include "app/mark/xmrk.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app::mark {

// XK3: the system's own mark file, the only one it writes. Little-endian; texts are Shift JIS
// with a 16-bit length.

struct XK3Header {
  uint32_t groupCount = 0;
  uint32_t markCount = 0;
  AudioKey audio;
  std::string comment;
};

// Reads the whole file; no partial lists on failure.
Result<MarkFileData> ReadMarkFileForXK3(const util::ByteSource& file, uint16_t numChannels,
                                        uint32_t sampleRate, uint16_t bitsPerSample);

Result<XK3Header> readHeaderForXK3(ByteReader& reader);
Result<std::vector<MarkGroup>> readMarkGroupsForXK3(ByteReader& reader, uint32_t count);
Result<std::vector<Mark>> readMarksForXK3(ByteReader& reader, uint32_t count);

// The XK3 bytes of the lists for audio of `format`. Everything is converted before a byte is
// handed to the file, so a field or label that does not fit fails without touching it.
Result<std::string> WriteMarkFileForXK3(const std::vector<MarkGroup>& groups,
                                        const std::vector<Mark>& marks,
                                        const util::CustomWavFormat& format);

Status writeHeaderForXK3(std::string& out, uint32_t groupCount, uint32_t markCount,
                         uint32_t sampleRate, uint16_t numChannels, uint16_t bitsPerSample,
                         const std::string& comment);
Status writeMarkGroupsForXK3(std::string& out, const std::vector<MarkGroup>& groups);
Status writeMarksForXK3(std::string& out, const std::vector<Mark>& marks);

}  // namespace kelmiro::app::mark
