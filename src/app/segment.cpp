#include "app/segment.h"

#include <shared_mutex>

#include "app/message_box.h"
#include "app/segment/segment.h"
#include "app/track_samples.h"
#include "util/text_format.h"

namespace kelmiro::app {
namespace {

enum class Direction { Forward, Backward };

Result<nlohmann::json> searchBlock(App& app, const std::string& key, int64_t frame,
                                   segment::SegmentSetting setting, int pan, Direction direction) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  Analysis& analysis = **record;
  segment::Block block;
  {
    std::shared_lock lock(analysis.mutex);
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
    setting.DataThresholdDb -= segment::BasePower16;
    setting.SkipThresholdDb -= segment::BasePower16;
    const int bits = analysis.customWavFormat.BitsPerSample;
    const double fs = analysis.customWavFormat.SampleRate;
    block = direction == Direction::Forward
                ? segment::SearchForward(setting, **track, frame, frames, bits, fs)
                : segment::SearchBackward(setting, **track, 0, frame, bits, fs);
  }
  if (block.first < 0 || block.second < 0) {
    // The box waits for the user: no lock is held meanwhile.
    if (auto shown = showErrorBox(app, "次のブロックが見つかりませんでした"); !shown) {
      return std::unexpected(shown.error());
    }
    return nlohmann::json();
  }
  return nlohmann::json::array({block.first, block.second});
}

}  // namespace

Result<nlohmann::json> GetForwardBlock(App& app, const std::string& key, int64_t frame,
                                       const segment::SegmentSetting& setting, int pan) {
  return searchBlock(app, key, frame, setting, pan, Direction::Forward);
}

Result<nlohmann::json> GetBackwardBlock(App& app, const std::string& key, int64_t frame,
                                        const segment::SegmentSetting& setting, int pan) {
  return searchBlock(app, key, frame, setting, pan, Direction::Backward);
}

}  // namespace kelmiro::app
