/*
 * Finds the zero crossing nearest a frame in one channel under the record's shared lock,
 * converting the search's window offset back into an absolute frame.
 */
#include "app/zero_cross.h"

#include <algorithm>

#include "app/analysis_track.h"
#include "app/dsp/zero_crossing_search.h"
#include "app/edit_history.h"
#include "app/message_box.h"
#include "util/rounding.h"

namespace kelmiro::app {

Result<int64_t> CalcZeroCross(App& app, const std::string& key, int64_t frame, int pan,
                              bool forward) {
  auto opened = lockShared(app, key, pan);
  if (!opened) return std::unexpected(opened.error());
  if (opened->pan == 0) {
    opened->lock.unlock();
    (void)showErrorBox(app, "チャンネルを片側のみにしてください");
    return fail("error: the pan is centered, so the zero crossing could not be found");
  }
  Analysis& analysis = *opened->record;
  auto track = getTrackSamples(analysis, opened->pan);
  if (!track) return std::unexpected(track.error());
  const int64_t length = (*track)->GetLen();
  if (frame < 0 || frame > length) return fail("error: out of bounds access");
  // Forward: the 10 ms after frame; backward: everything before it.
  const int64_t first = forward ? frame + 1 : 0;
  // At 44100 Hz the forward window is 441 frames, cut to what remains after first; backward, size
  // is frame itself, so frame 0 searches nothing.
  const int64_t size =
      forward
          ? std::min(util::roundFrames(analysis.customWavFormat.SampleRate * 0.01), length - first)
          : frame;
  std::optional<int64_t> found;
  // The start hint is the end nearest frame, offset 0 forward and size - 1 backward; a
  // non-positive size leaves found empty.
  if (size > 0) found = dsp::nearestZeroCrossing(**track, first, size, forward ? 0 : size - 1);
  if (!found) return fail("error: no backward zero crossings found");
  return first + *found;
}

}  // namespace kelmiro::app
