#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "app/samples/samples.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app::stream {

// How long blobs that are never fetched are kept, and how much memory they may hold together.
// The view fetches each blob as soon as it has its identifier, so both are generous.
struct BlobLimits {
  size_t maxBytes = size_t{256} << 20;
  std::chrono::milliseconds lifetime{60'000};
};

// Playable WAV blobs: a range of an open file as a 16-bit PCM WAV file, time-scaled to the
// playback speed, kept under a random identifier until its one fetch, the next clear, or its
// expiry (BlobLimits::lifetime); when the blobs held exceed BlobLimits::maxBytes the oldest go
// first, though never the one just made.
// Every member may be called from any thread; building runs outside the store's lock, so
// several blobs can be built at once.
class BlobStream {
 public:
  explicit BlobStream(BlobLimits limits = {});
  BlobStream(const BlobStream&) = delete;
  BlobStream& operator=(const BlobStream&) = delete;

  // Builds the blob of frames [startFrm, endFrm) of left (and right, for a file of two
  // channels), each channel time-scaled by speed on its own, stores it and returns its
  // identifier. The caller holds the buffers' owner's lock for the call.
  Result<std::string> UpdateBlob(const samples::SamplesInterface* left,
                                 const samples::SamplesInterface* right,
                                 const util::CustomWavFormat& format, bool littleEndian,
                                 int64_t startFrm, int64_t endFrm, double speed);

  // The blob, removed from the store; none when it was never made, fetched, cleared, dropped
  // or expired.
  std::optional<std::string> take(const std::string& identifier);
  void clear();
  // For tests: other limits from now on, and the bytes the blobs hold.
  void setLimits(BlobLimits limits);
  size_t bytesHeld();

 private:
  using Clock = std::chrono::steady_clock;
  struct Blob {
    std::string bytes;
    uint64_t order = 0;  // key of `byAge_`
    Clock::time_point made;
  };
  void eraseLocked(std::map<std::string, Blob>::iterator blob);
  // Drops the expired blobs, then the oldest while the rest holds more than allowed.
  void pruneLocked(Clock::time_point now);
  // Runs pruneLocked as each blob expires, until `stop`.
  void sweep(std::stop_token stop);

  std::mutex mu_;  // guards everything below, only for a lookup, an insertion or a removal
  std::condition_variable_any stored_;
  BlobLimits limits_;
  std::map<std::string, Blob> blobs_;
  std::map<uint64_t, std::string> byAge_;  // identifiers, oldest first
  uint64_t nextOrder_ = 0;
  size_t bytesHeld_ = 0;
  std::jthread sweeper_;  // last: stopped and joined before the rest goes
};

}  // namespace kelmiro::app::stream
