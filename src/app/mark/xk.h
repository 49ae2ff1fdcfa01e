#pragma once

#include <cstdint>
#include <vector>

#include "app/mark/byte_reader.h"
#include "app/mark/mark.h"
#include "app/mark/xmrk.h"
#include "util/result.h"

namespace kelmiro::app::mark {

// XMK (version 1) and XK2 (version 2): the read-only mark files of earlier releases. Labels
// have at most 255 bytes; XK2 marks also carry their channel and lock.

struct XKHeader {
  uint32_t groupCount = 0;
  uint32_t markCount = 0;
  AudioKey audio;
};

// Reads the whole file; no partial lists on failure.
Result<MarkFileData> ReadMarkFileForXK2AndXMK(const util::ByteSource& file, uint16_t numChannels,
                                              uint32_t sampleRate, uint16_t bitsPerSample,
                                              bool isXK2);

Result<XKHeader> readHeaderForXK(ByteReader& reader, bool isXK2);
Result<std::vector<MarkGroup>> readMarkGroupsForXK(ByteReader& reader, uint32_t count);
Result<std::vector<Mark>> readMarksForXK(ByteReader& reader, uint32_t count, bool isXK2);

}  // namespace kelmiro::app::mark
