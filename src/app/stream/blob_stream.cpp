/*
 * Makes 16-bit WAV blobs from a stretch of audio and keeps them until they are fetched or expire.
 * UpdateBlob clamps the frame range, refuses blobs whose size no RIFF header can state and
 * converts each channel with ConvertForTCM. It then wraps the bytes in a RIFF header and stores
 * the blob under a random UUID. blobs_ maps identifiers to blobs, and byAge_ maps a rising order
 * number back to identifiers, so the oldest blob is byAge_'s first entry; bytesHeld_ sums the
 * stored bytes. pruneLocked drops blobs past their lifetime or over the byte limit, and a
 * background thread runs sweep to expire blobs nobody fetches.
 */
#include "app/stream/blob_stream.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

#include "app/dsp/tcm.h"
#include "util/bytes.h"
#include "util/text_format.h"

namespace kelmiro::app::stream {
namespace {

using util::Any2bytes;

// The RIFF size field is a signed 32-bit number: D + 36 must fit.
constexpr int64_t kMaxDataBytes = std::numeric_limits<int32_t>::max() - 36;

std::string newIdentifier() {
  uuid_t id;
  uuid_generate_random(id);
  char text[37];
  uuid_unparse_lower(id, text);
  return text;
}

// The channel's samples [start, end) (cut at its own end) as 16-bit values.
std::vector<int16_t> values16(const samples::SamplesInterface& samples, int64_t start,
                              int64_t end) {
  // A channel shorter than the range yields fewer values; for the right channel,
  // convertSampleToBlob then repeats its last value.
  end = std::min(end, samples.GetLen());
  if (end <= start) return {};
  const std::vector<double> scaled = samples.ReadAs16Bit(start, end);
  // Each double becomes an int16 by conversion, which drops any fraction toward zero.
  return std::vector<int16_t>(scaled.begin(), scaled.end());
}

// The fmt chunk of a 16-bit PCM blob, little-endian whatever the flag.
std::string newBlobFmtChunkData(uint16_t channels, uint32_t sampleRate) {
  // For 2 channels at 44100 Hz, blockAlign is 4 and the byte rate is 176400.
  const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
  return "fmt " + Any2bytes(int32_t{16}, true) + Any2bytes(uint16_t{1}, true) +
         Any2bytes(channels, true) + Any2bytes(sampleRate, true) +
         Any2bytes(sampleRate * blockAlign, true) + Any2bytes(blockAlign, true) +
         Any2bytes(uint16_t{16}, true);
}

// The frames, left then right for two channels. The blob has the left result's length; a
// shorter right result holds its last value, so the end of a chunk does not click.
std::string convertSampleToBlob(std::span<const int16_t> left, std::span<const int16_t> right,
                                bool littleEndian, uint16_t channels) {
  std::string data;
  data.reserve(left.size() * channels * 2);
  auto put = [&](int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    const char low = static_cast<char>(bits & 0xFF), high = static_cast<char>(bits >> 8);
    data += littleEndian ? low : high;
    data += littleEndian ? high : low;
  };
  int16_t lastRight = 0;
  for (size_t i = 0; i < left.size(); ++i) {
    put(left[i]);
    if (channels == 2) {
      if (i < right.size()) lastRight = right[i];
      put(lastRight);
    }
  }
  return data;
}

Result<std::string> newRIFFChunkData(bool littleEndian, std::span<const int16_t> left,
                                     std::span<const int16_t> right,
                                     const util::CustomWavFormat& format) {
  const uint16_t channels = format.NumChannels;
  // Two bytes per value per channel; the 44-byte header is counted only in the error message.
  const int64_t dataBytes = static_cast<int64_t>(left.size()) * channels * 2;
  if (dataBytes > kMaxDataBytes) {
    return fail(util::formatMessage("error: invalid value: blob of %d bytes;", dataBytes + 44));
  }
  const auto size = static_cast<int32_t>(dataBytes);
  // The RIFF size counts everything after its own field: 4 bytes for "WAVE", 24 for the fmt chunk
  // and 8 for the data chunk header, hence size + 36.
  return "RIFF" + Any2bytes(static_cast<int32_t>(size + 36), littleEndian) + "WAVE" +
         newBlobFmtChunkData(channels, format.SampleRate) + "data" + Any2bytes(size, littleEndian) +
         convertSampleToBlob(left, right, littleEndian, channels);
}

}  // namespace

BlobStream::BlobStream(BlobLimits limits)
    : limits_(limits), sweeper_([this](std::stop_token stop) { sweep(std::move(stop)); }) {}

Result<std::string> BlobStream::UpdateBlob(const samples::SamplesInterface* left,
                                           const samples::SamplesInterface* right,
                                           const util::CustomWavFormat& format, bool littleEndian,
                                           int64_t startFrm, int64_t endFrm, double speed) {
  if (!left) return fail("error: left samples do not exist");
  const int64_t n = left->GetLen();
  const int64_t start = std::clamp<int64_t>(startFrm, 0, n);
  // Clamped so that 0 ≤ start ≤ end ≤ length: the range [-5, 20) on 10 frames becomes [0, 10), and
  // an end before start gives an empty blob.
  const int64_t end = std::max(start, std::min(n, endFrm));
  // Refuse before the work a blob whose size no WAV header can state.
  const int64_t channels = format.NumChannels;
  // Estimates the data as frames / speed values per channel at 2 bytes each, before the costly
  // conversion. A speed not above 0 skips this estimate, and newRIFFChunkData checks the real
  // size.
  if (speed > 0 && static_cast<double>(end - start) / speed * static_cast<double>(channels) * 2 >
                       static_cast<double>(kMaxDataBytes)) {
    return fail(util::formatMessage(
        "error: invalid value: speed %v; frames %d; a blob of more than %d bytes;", speed,
        end - start, kMaxDataBytes + 44));
  }

  auto leftValues = dsp::ConvertForTCM(values16(*left, start, end), speed, format);
  if (!leftValues) return std::unexpected(leftValues.error());
  std::vector<int16_t> rightValues;
  // A missing right channel on a two-channel format leaves rightValues empty, so every right value
  // in the blob is 0.
  if (channels == 2 && right) {
    auto scaled = dsp::ConvertForTCM(values16(*right, start, end), speed, format);
    if (!scaled) return std::unexpected(scaled.error());
    rightValues = std::move(*scaled);
  }
  auto bytes = newRIFFChunkData(littleEndian, *leftValues, rightValues, format);
  if (!bytes) return std::unexpected(bytes.error());

  // The identifier is generated before mu_ is taken, so the lock is held only for the bookkeeping.
  std::string identifier = newIdentifier();
  std::lock_guard lock(mu_);
  const auto now = Clock::now();
  // Order numbers only grow, so byAge_ lists blobs oldest first even when two share one clock
  // reading.
  const uint64_t order = nextOrder_++;
  bytesHeld_ += bytes->size();
  blobs_[identifier] = Blob{std::move(*bytes), order, now};
  byAge_[order] = identifier;
  // Pruning right after storing brings the total back under maxBytes by dropping older blobs
  // first, never the new one.
  pruneLocked(now);
  // Wakes the sweeper if it is waiting on an empty store, so it begins timing this blob's expiry.
  stored_.notify_all();
  return identifier;
}

void BlobStream::eraseLocked(std::map<std::string, Blob>::iterator blob) {
  bytesHeld_ -= blob->second.bytes.size();
  byAge_.erase(blob->second.order);
  blobs_.erase(blob);
}

void BlobStream::pruneLocked(Clock::time_point now) {
  while (!byAge_.empty()) {
    const auto oldest = blobs_.find(byAge_.begin()->second);
    // A blob whose age equals its lifetime already counts as expired.
    const bool expired = oldest->second.made + limits_.lifetime <= now;
    // The newest blob stays whatever its size: its caller is about to fetch it.
    const bool overLimit = bytesHeld_ > limits_.maxBytes && byAge_.size() > 1;
    if (!expired && !overLimit) break;
    eraseLocked(oldest);
  }
}

void BlobStream::sweep(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    pruneLocked(Clock::now());
    if (byAge_.empty()) {
      // With nothing stored, the sweeper sleeps until a blob is stored or a stop is requested.
      stored_.wait(lock, stop, [&] { return !byAge_.empty(); });
    } else {
      // The oldest blob expires first; blobs stored meanwhile expire later.
      const auto lifetime = limits_.lifetime;
      const auto next = blobs_.find(byAge_.begin()->second)->second.made + lifetime;
      // The sweeper sleeps until the oldest blob's expiry, a stop, or a notify after a lifetime
      // change. A notify for a new blob alone keeps it asleep, since that blob expires later.
      stored_.wait_until(lock, stop, next, [&] { return limits_.lifetime != lifetime; });
    }
  }
}

std::optional<std::string> BlobStream::take(const std::string& identifier) {
  std::lock_guard lock(mu_);
  // Pruning first means an expired blob is not handed out even when the sweeper has not yet
  // removed it.
  pruneLocked(Clock::now());
  const auto found = blobs_.find(identifier);
  if (found == blobs_.end()) return std::nullopt;
  // The bytes are moved out, so their size is taken from the moved string before the entry is
  // erased.
  std::string blob = std::move(found->second.bytes);
  bytesHeld_ -= blob.size();
  byAge_.erase(found->second.order);
  blobs_.erase(found);
  return blob;
}

void BlobStream::clear() {
  std::lock_guard lock(mu_);
  blobs_.clear();
  byAge_.clear();
  bytesHeld_ = 0;
}

void BlobStream::setLimits(BlobLimits limits) {
  std::lock_guard lock(mu_);
  limits_ = limits;
  // New limits apply to blobs already held: lower limits drop blobs at once, and the notify lets
  // the sweeper re-time its wait to the new lifetime.
  pruneLocked(Clock::now());
  stored_.notify_all();
}

size_t BlobStream::bytesHeld() {
  std::lock_guard lock(mu_);
  return bytesHeld_;
}

}  // namespace kelmiro::app::stream
