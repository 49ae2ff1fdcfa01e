#pragma once

#include <cstdint>
#include <optional>

#include "app/samples/samples.h"
#include "util/file.h"
#include "util/result.h"
#include "util/riff.h"
#include "util/wav_format.h"

namespace kelmiro::app {

// The channels of a decoded file: the left (or only) one, and the right one for two or more.
struct DecodedChannels {
  samples::SamplesPtr left;
  samples::SamplesPtr right;
};

// Reads the format and the samples of a WAV file. Shows nothing and logs nothing: the caller
// turns failures into messages.
class Decoder {
 public:
  // Walks the file's chunks at once; a failure of that walk is reported by the next operation,
  // which walks again.
  explicit Decoder(const util::ByteSource& file);

  Result<util::CustomWavFormat> GetFormat();
  // The first "data" chunk.
  Result<util::RiffChunk> GetDataCunk();
  // Decodes the data chunk into buffers of the format's kind, reading blockBytes at a time
  // (rounded down to whole frames, at least one). A data chunk cut short by the end of the
  // file gives the whole frames that are there.
  Result<DecodedChannels> Decode(int64_t blockBytes, const util::CustomWavFormat& format);

 private:
  Status walk();

  const util::ByteSource* riffReader_;
  std::optional<util::RiffChunkList> riffChunk_;
};

// Empty buffers for Decode, with room for capacity samples each; the right one only for more
// than one channel.
Result<DecodedChannels> createLeftAndRight(int channels, int64_t capacity,
                                           const util::CustomWavFormat& format);

}  // namespace kelmiro::app
