/*
 * Opens a registered analysis under its shared lock and narrows it to the pan an analysis reads,
 * in layers: lockShared only resolves the pan, lockSharedForPan adds checkPan, and
 * openAnalysedTrack also refuses the center and fetches the channel and its samples. The lock
 * travels inside the returned struct, so the record stays readable until the caller drops that
 * struct. pixelSlice maps pixel bounds onto sample indices.
 */
#include "app/analysis_track.h"

#include "util/rounding.h"

namespace kelmiro::app {

Result<SharedRecord> lockShared(App& app, const std::string& key, int pan) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  // The lock is taken before analysedPan reads customWavFormat, so the pan is resolved against the
  // same state the caller later reads under the moved lock.
  std::shared_lock lock((*record)->mutex);
  const int analysed = analysedPan(**record, pan);
  return SharedRecord{std::move(*record), std::move(lock), analysed};
}

Result<SharedRecord> lockSharedForPan(App& app, const std::string& key, int pan) {
  auto opened = lockShared(app, key, pan);
  if (!opened) return opened;
  if (auto checked = checkPan(*opened->record, opened->pan); !checked) {
    return std::unexpected(checked.error());
  }
  return opened;
}

Result<AnalysedTrack> openAnalysedTrack(App& app, const std::string& key, int pan) {
  auto opened = lockSharedForPan(app, key, pan);
  if (!opened) return std::unexpected(opened.error());
  // Pan 0 can only survive here on a two-channel file, because analysedPan has already turned pan
  // 0 on a one-channel file into -1.
  if (opened->pan == 0) return fail("error: pan is center");
  Analysis& analysis = *opened->record;
  auto channel = getFZeroCache(analysis, opened->pan);
  if (!channel) return std::unexpected(channel.error());
  auto samples = getTrackSamples(analysis, opened->pan);
  if (!samples) return std::unexpected(samples.error());
  return AnalysedTrack{std::move(opened->record), std::move(opened->lock), opened->pan,
                       std::move(*samples), *channel};
}

PixelSlice pixelSlice(int64_t startPx, int64_t endPx, int64_t totalWidth, int64_t N) {
  // An empty drawing shows nothing (and must not divide by its width).
  if (totalWidth == 0) return {};
  // Rounds each pixel's share of the width to a sample, e.g. totalWidth 800, N 44100: px 400 gives
  // 22050, px 1 gives 55.125, rounded to 55.
  const auto at = [&](int64_t px) {
    return static_cast<int64_t>(util::roundHalfAway(
        static_cast<double>(px) / static_cast<double>(totalWidth) * static_cast<double>(N)));
  };
  return {at(startPx), at(endPx)};
}

Result<ChannelData*> getFZeroCache(Analysis& analysis, int pan) {
  if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
  // A pan that passes checkPan but whose channel pointer is null still falls through to the "does
  // not exist" failure.
  if (pan == -1 && analysis.leftCh) return analysis.leftCh.get();
  if (pan == 1 && analysis.rightCh) return analysis.rightCh.get();
  return fail("error: channel does not exist");
}

}  // namespace kelmiro::app
