#pragma once

#include <cstdint>
#include <string>

#include "app/samples/samples.h"
#include "util/file.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app {

// Writes sample buffers as the frames of a WAV file in a given format. The buffers' raw values
// are written as they are: the buffer's kind follows the file's format.
class Writer {
 public:
  // Writes the frames: the left (or only) channel and, for two channels, the right one, in
  // blocks of about blockBytes. A failed write is returned at once.
  Status Encode(const samples::SamplesInterface& left, const samples::SamplesInterface* right,
                int64_t blockBytes);

 private:
  friend Result<Writer> NewWriter(util::File& output, int64_t frames,
                                  const util::CustomWavFormat& format);
  Writer(util::File& output, const util::CustomWavFormat& format)
      : output_(&output), cFmt_(format) {}

  util::File* output_;
  util::CustomWavFormat cFmt_;
};

// The most frames a WAV file of the format can hold: its sizes are 32-bit.
int64_t maxWavFrames(const util::CustomWavFormat& format);

// Writes the header up to the data chunk's size: 44 bytes, or 68 for the extensible format,
// with the format's fields as they are. Fails before writing anything when the frames would
// not fit the 32-bit sizes of a WAV file.
Result<Writer> NewWriter(util::File& output, int64_t frames, const util::CustomWavFormat& format);

// Writes the buffers as the WAV file at path, in blocks of about blockBytes, whole or not at
// all (util::ReplacementFile): on any failure, channels of different lengths and data beyond
// 4 GiB included, a file already there keeps its bytes.
Status writeWav(const samples::SamplesInterface& left, const samples::SamplesInterface* right,
                const std::string& path, const util::CustomWavFormat& format,
                int64_t blockBytes = 4096);

}  // namespace kelmiro::app
