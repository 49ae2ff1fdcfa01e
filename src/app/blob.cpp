/*
 * Turns a time range in seconds into frame bounds of an open file and hands both channels' samples
 * to the stream bundle's blob store, which builds the WAV and returns its identifier. Times are
 * checked before the shared lock is taken, and the lock is held while the blob is built, so the
 * samples cannot change during the read.
 */
#include "app/blob.h"

#include <algorithm>
#include <shared_mutex>

#include "app/stream/stream_bundle.h"
#include "util/rounding.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// round(seconds * rate) as a frame, clamped to [0, limit] before it is made an integer, so
// that no time, however large, leaves 64 bits.
int64_t frameAt(double seconds, double rate, int64_t limit) {
  const double frame = util::roundHalfAway(seconds * rate);
  // A NaN product also fails this test and gives the limit; e.g. 2.5 s at 44100 Hz with n 100000
  // gives 110250, clamped to 100000.
  if (!(frame < static_cast<double>(limit))) return limit;
  return std::max<int64_t>(0, static_cast<int64_t>(frame));
}

}  // namespace

Result<std::string> UpdateBlob(App& app, const std::string& key, double startSec, double endSec,
                               double speed) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  const Analysis& analysis = **record;
  if (startSec < 0 || endSec < 0 || startSec > endSec) {
    return fail(util::formatMessage("error: invalid value: start %vs; end %vs;", startSec, endSec));
  }
  std::shared_lock lock(analysis.mutex);
  const samples::SamplesInterface* left =
      analysis.leftCh ? analysis.leftCh->allSamps.get() : nullptr;
  const samples::SamplesInterface* right =
      analysis.rightCh ? analysis.rightCh->allSamps.get() : nullptr;
  // Without a left channel the length is 0, and both frames become 0.
  const int64_t n = left ? left->GetLen() : 0;
  if (right && right->GetLen() != n) {
    return fail(util::formatMessage(
        "error: invalid value: left sample length: %d; right sample length: %d;", n,
        right->GetLen()));
  }
  const double rate = analysis.customWavFormat.SampleRate;
  // The start is capped at n - 1 so that a start past the end gives the last frame; for an empty
  // file the cap is 0.
  const int64_t startFrm = frameAt(startSec, rate, std::max<int64_t>(n - 1, 0));
  const int64_t endFrm = frameAt(endSec, rate, n);
  return app.streamBundle->Blob.UpdateBlob(left, right, analysis.customWavFormat,
                                           analysis.isLittleEndian, startFrm, endFrm, speed);
}

}  // namespace kelmiro::app
