/*
 * Walks the samples from the start, asking SearchBlock for the next loud block from the end of the
 * previous one, and hands each block with its first frame key to the callback. The walk ends when
 * no block is found, when a search does not advance, or when the callback returns an error.
 */
#include "app/dsp/loud_blocks.h"

#include "app/dsp/frame_grid.h"
#include "app/scale/scale.h"
#include "app/segment/block_search.h"

namespace kelmiro::app::dsp {

Status forEachLoudBlock(const samples::SamplesInterface& samples, int bits, double rate,
                        double dataLevel, int64_t sliceStart, double fs, int64_t shift,
                        double shiftMSec,
                        const std::function<Status(int64_t, int64_t, int64_t)>& block) {
  // Both thresholds are dataLevel less FullScaleDb, so data and skip decisions use one level.
  const segment::SegmentSetting segmentation{.SpanMSec = 25,
                                             .MinDataSpan = 0,
                                             .SkipLimitSpan = 0,
                                             .MarginMSec = 10,
                                             .DataThresholdDb = dataLevel - scale::FullScaleDb,
                                             .SkipThresholdDb = dataLevel - scale::FullScaleDb};
  for (int64_t pos = 0;;) {
    const auto [blockStart, blockEnd] = segment::SearchBlock(
        segmentation, samples, pos, samples.GetLen(), bits, rate, segment::Direction::Forward);
    if (blockStart < 0 && blockEnd < 0) return {};
    // A search that does not move on would find the same block for ever.
    if (blockEnd <= pos) return {};
    pos = blockEnd;
    // The key is taken at the block start rounded down to the shift grid: with shift 160 and
    // blockStart 1000 it is taken at sample 960.
    const int64_t firstKey =
        firstFrameKey(sliceStart, fs, blockStart - blockStart % shift, rate, shiftMSec);
    if (auto done = block(blockStart, blockEnd, firstKey); !done) return done;
  }
}

}  // namespace kelmiro::app::dsp
