/*
 * Finds the next or previous block of sound in one channel of an open file. Both entry points go
 * to searchBlock. Under the record's shared lock it resolves the channel, checks the frame, moves
 * the thresholds onto the full-scale-relative scale and runs segment::SearchBlock. It reports a
 * miss through an error box only after the lock is released.
 */
#include "app/segment.h"

#include <shared_mutex>

#include "app/message_box.h"
#include "app/scale/scale.h"
#include "app/segment/block_search.h"
#include "app/track_samples.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

Result<nlohmann::json> searchBlock(App& app, const std::string& key, int64_t frame,
                                   segment::SegmentSetting setting, int pan,
                                   segment::Direction direction) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  Analysis& analysis = **record;
  segment::Block block;
  {
    std::shared_lock lock(analysis.mutex);
    // On a one-channel file, center means its only channel, so pan 0 is taken as the left channel
    // before checkPan.
    if (analysis.customWavFormat.NumChannels == 1 && pan == 0) pan = -1;
    if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
    if (pan == 0) return fail("error: pan is center");
    auto track = getTrackSamples(analysis, pan);
    if (!track) return std::unexpected(track.error());
    const int64_t frames = analysis.leftCh->allSamps->GetLen();
    if (frame < 0 || frame >= frames) {
      return fail(util::formatMessage("error: invalid value: target frame is %d; all frames are %d",
                                      frame, frames));
    }
    // Subtracting FullScaleDb moves the thresholds relative to full scale: a setting of 40 becomes
    // about -50.3.
    setting.DataThresholdDb -= scale::FullScaleDb;
    setting.SkipThresholdDb -= scale::FullScaleDb;
    const int bits = analysis.customWavFormat.BitsPerSample;
    const double fs = analysis.customWavFormat.SampleRate;
    // Forward from the frame to the end, backward from the frame to the start.
    const bool forward = direction == segment::Direction::Forward;
    // The search covers [frame, frames) forward and [0, frame) backward.
    block = segment::SearchBlock(setting, **track, forward ? frame : 0, forward ? frames : frame,
                                 bits, fs, direction);
  }
  // SearchBlock signals that no block was found with a negative bound.
  if (block.first < 0 || block.second < 0) {
    // The box waits for the user: no lock is held meanwhile.
    if (auto shown = showErrorBox(app, "次のブロックが見つかりませんでした"); !shown) {
      return std::unexpected(shown.error());
    }
    return nlohmann::json();
  }
  // Returns the block as the two-element array [start, end].
  return nlohmann::json::array({block.first, block.second});
}

}  // namespace

Result<nlohmann::json> GetForwardBlock(App& app, const std::string& key, int64_t frame,
                                       const segment::SegmentSetting& setting, int pan) {
  return searchBlock(app, key, frame, setting, pan, segment::Direction::Forward);
}

Result<nlohmann::json> GetBackwardBlock(App& app, const std::string& key, int64_t frame,
                                        const segment::SegmentSetting& setting, int pan) {
  return searchBlock(app, key, frame, setting, pan, segment::Direction::Backward);
}

}  // namespace kelmiro::app
