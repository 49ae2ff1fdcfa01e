#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/samples/samples.h"
#include "app/util/result.h"
#include "app/util/wav_format.h"
#include "shell/router.h"

namespace kelmiro::app::stream {

// Playable WAV blobs: a range of an open file as a 16-bit PCM WAV file, time-scaled to the
// playback speed, kept under a random identifier until its one fetch or the next clear.
// Every member may be called from any thread; building runs outside the store's lock, so
// several blobs can be built at once.
class BlobStream {
 public:
  BlobStream() = default;
  BlobStream(const BlobStream&) = delete;
  BlobStream& operator=(const BlobStream&) = delete;

  // Registers GET prefix + "/clear" (drop every blob) and GET prefix + "/" + identifier (take
  // one blob, 404 when it is not there); the fixed route comes first, so it wins. The routes
  // keep `owner` (the object holding this store) alive.
  void setHandler(shell::Router& router, const std::string& prefix,
                  std::shared_ptr<const void> owner);

  // Builds the blob of frames [startFrm, endFrm) of left (and right, for a file of two
  // channels), each channel time-scaled by speed on its own, stores it and returns its
  // identifier. The caller holds the buffers' owner's lock for the call.
  Result<std::string> UpdateBlob(const samples::SamplesInterface* left,
                                 const samples::SamplesInterface* right,
                                 const util::CustomWavFormat& format, bool littleEndian,
                                 int64_t startFrm, int64_t endFrm, double speed);

  // The blob, removed from the store; none when it was never made, fetched or cleared.
  std::optional<std::string> take(const std::string& identifier);
  void clear();

 private:
  std::mutex mu_;  // guards blobs_, only for a lookup, an insertion or a removal
  std::map<std::string, std::string> blobs_;
};

}  // namespace kelmiro::app::stream
