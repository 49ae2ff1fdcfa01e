/*
 * Every edit runs on a record locked by lockForEdit. editTarget turns the pan into channel
 * pointers and checkRange validates the frames. applyRangeEffect or replaceRange then snapshot
 * every channel's length and padding count (entryBefore), clone the samples they will overwrite or
 * remove, change the channels and push one EditData with recordEdit. Restore takes the newest
 * entry back off: it deletes the span the edit left, puts the saved samples there, then trims or
 * zero-extends each channel to its recorded length. The history and each channel's zeroPadding
 * count are the state these functions share.
 */
#include "app/edit_history.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "util/text_format.h"

namespace kelmiro::app {
namespace {

// The trailing zeros counted as padding must lie after everything an edit wrote: samples the
// user cut, pasted or changed there are real from now on, so re-padding never removes them.
void keepPaddingBehind(ChannelData& channel, int64_t editEnd) {
  // Padding counts only zeros after editEnd: with 1000 samples, 200 counted as padding and an edit
  // ending at 900, behind is 100 and the count drops to 100; an edit ending at or past the end
  // leaves none.
  const int64_t behind = std::max<int64_t>(0, channel.allSamps->GetLen() - editEnd);
  channel.zeroPadding = std::min(channel.zeroPadding, behind);
}

// Re-equalises the channels' lengths; a file without a right buffer has nothing to equalise.
void repad(Analysis& analysis) {
  (void)analysis.adjustWithZeroPadding();
}

// The file's channels, absent ones null: a one-channel new file has a right buffer of padding.
std::array<ChannelData*, 2> channelsOf(const Analysis& analysis) {
  return {analysis.leftCh.get(), analysis.rightCh.get()};
}

// A new entry, with the channels' lengths and padding as they are before the edit.
EditData entryBefore(const Analysis& analysis, int64_t startFrm, int64_t insertedSize, int pan) {
  // Every present channel is recorded, not only the targeted ones, because re-padding after an
  // edit can change an untouched channel's length and Restore must undo that too.
  EditData entry{.startFrm = startFrm, .insertedSampsSize = insertedSize, .pan = pan};
  const auto channels = channelsOf(analysis);
  for (size_t c = 0; c < channels.size(); ++c) {
    if (!channels[c]) continue;
    entry.framesBefore[c] = channels[c]->allSamps->GetLen();
    entry.zeroPaddingBefore[c] = channels[c]->zeroPadding;
  }
  return entry;
}

}  // namespace

Result<LockedRecord> lockForEdit(App& app, const std::string& key) {
  auto record = app.getAnalysis(key);
  if (!record) return std::unexpected(record.error());
  std::unique_lock lock((*record)->mutex);
  return LockedRecord{std::move(*record), std::move(lock)};
}

Result<EditTarget> editTarget(Analysis& analysis, int pan) {
  if (auto checked = checkPan(analysis, pan); !checked) return std::unexpected(checked.error());
  const bool twoChannels = analysis.customWavFormat.NumChannels > 1;
  // A one-channel file has no right side, so both-channels means left only; pan 1 on such a file
  // still asks for the right channel and fails below.
  if (!twoChannels && pan == 0) pan = -1;
  EditTarget target{.pan = pan};
  if (pan != 1) target.left = analysis.leftCh.get();
  if (pan != -1) {
    target.right = twoChannels ? analysis.rightCh.get() : nullptr;
    if (!target.right) return fail("error: channel does not exist");
  }
  return target;
}

Status checkRange(const EditTarget& target, int64_t startFrm, int64_t endFrm,
                  std::string_view invalidRange) {
  if (startFrm < 0 || endFrm < 0 || endFrm < startFrm) {
    return fail(util::formatMessage(invalidRange, startFrm, endFrm));
  }
  // Each targeted channel is bounded separately, since their lengths may differ.
  for (const ChannelData* channel : {target.left, target.right}) {
    if (channel && endFrm > channel->allSamps->GetLen()) return fail("error: out of bounds access");
  }
  return {};
}

Status applyRangeEffect(Analysis& analysis, const EditTarget& target, int64_t startFrm,
                        int64_t endFrm, std::string_view invalidRange,
                        const ChannelEffect& effect) {
  if (auto checked = checkRange(target, startFrm, endFrm, invalidRange); !checked) return checked;
  // An in-place effect leaves as many frames as it found, so the inserted size is the range's
  // length and Restore replaces exactly that span with the saved copy.
  EditData entry = entryBefore(analysis, startFrm, endFrm - startFrm, target.pan);
  for (auto [channel, saved] : {std::pair{target.left, &entry.leftPreRewriteSamps},
                                std::pair{target.right, &entry.rightPreRewriteSamps}}) {
    if (!channel) continue;
    *saved = channel->allSamps->CloneRange(startFrm, endFrm);
    // On failure the entry is dropped unrecorded, together with the clones already taken.
    if (auto applied = effect(*channel->allSamps, startFrm, endFrm); !applied) return applied;
    keepPaddingBehind(*channel, endFrm);
  }
  recordEdit(analysis, std::move(entry));
  return {};
}

Status runRangeEffect(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan,
                      std::string_view invalidRange, const EffectFactory& make) {
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  auto target = editTarget(**record, pan);
  if (!target) return std::unexpected(target.error());
  // The factory runs only once the lock is held, so it reads the same rate and format the effect
  // will be applied to.
  auto effect = make(**record);
  if (!effect) return std::unexpected(effect.error());
  return applyRangeEffect(**record, *target, startFrm, endFrm, invalidRange, *effect);
}

Status runRangeEffect(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan,
                      std::string_view invalidRange, const ChannelEffect& effect) {
  return runRangeEffect(app, key, startFrm, endFrm, pan, invalidRange,
                        [&](const Analysis&) -> Result<ChannelEffect> { return effect; });
}

const EditData& replaceRange(Analysis& analysis, const EditTarget& target, int64_t startFrm,
                             int64_t endFrm, const Insertion& insertion, int64_t insertedSize) {
  EditData entry = entryBefore(analysis, startFrm, insertedSize, target.pan);
  for (auto [channel, inserted, saved] :
       {std::tuple{target.left, insertion.left, &entry.leftPreRewriteSamps},
        std::tuple{target.right, insertion.right, &entry.rightPreRewriteSamps}}) {
    if (!channel) continue;
    samples::SamplesInterface& samples = *channel->allSamps;
    *saved = samples.CloneRange(startFrm, endFrm);
    samples.Delete(startFrm, endFrm);
    if (inserted) samples.InsertSamples(startFrm, *inserted);
    // The padding bound is where the inserted samples end: replacing [100, 300) by 50 samples
    // keeps padding only behind frame 150.
    keepPaddingBehind(*channel, startFrm + (inserted ? inserted->GetLen() : 0));
  }
  // Re-padding runs once, after both channels are changed, so it sees their final lengths.
  repad(analysis);
  recordEdit(analysis, std::move(entry));
  return analysis.editHistory.back();
}

void recordEdit(Analysis& analysis, EditData entry) {
  while (analysis.editHistory.size() >= kEditHistoryLength) analysis.editHistory.pop_front();
  analysis.editHistory.push_back(std::move(entry));
}

Result<std::array<int64_t, 2>> Restore(Analysis& analysis) {
  if (analysis.editHistory.empty()) return std::array<int64_t, 2>{0, 0};
  EditData& entry = analysis.editHistory.back();
  const bool twoChannels = analysis.customWavFormat.NumChannels > 1 && analysis.rightCh;
  const std::pair<ChannelData*, samples::SamplesInterface*> sides[] = {
      {entry.pan != 1 ? analysis.leftCh.get() : nullptr, entry.leftPreRewriteSamps.get()},
      {entry.pan != -1 && twoChannels ? analysis.rightCh.get() : nullptr,
       entry.rightPreRewriteSamps.get()},
  };
  const int64_t end = entry.startFrm + entry.insertedSampsSize;
  for (const auto& [channel, saved] : sides) {
    // All sides are checked before any is changed, so a refusal leaves the audio as it was.
    if (channel && (entry.startFrm < 0 || end > channel->allSamps->GetLen())) {
      return fail(util::formatMessage(
          "error: the edit to undo no longer fits the audio: start frame %d; end frame %d; "
          "length %d;",
          entry.startFrm, end, channel->allSamps->GetLen()));
    }
  }
  for (const auto& [channel, saved] : sides) {
    if (!channel) continue;
    // Undoing a cut of [100, 300) that inserted nothing deletes the empty [100, 100) and reinserts
    // the 200 saved frames at 100.
    channel->allSamps->Delete(entry.startFrm, end);
    if (saved) channel->allSamps->InsertSamples(entry.startFrm, *saved);
  }
  // What the edit's re-padding did at the channels' ends is undone too: the zeros it appended
  // go, the padding zeros it removed come back, and the padding counts are those of before.
  const auto channels = channelsOf(analysis);
  // Lengths then go back to the recorded ones: at 1050 frames with 1000 recorded, [1000, 1050) is
  // deleted; at 980, twenty zeros are appended.
  for (size_t c = 0; c < channels.size(); ++c) {
    if (!channels[c]) continue;
    samples::SamplesInterface& samples = *channels[c]->allSamps;
    const int64_t length = samples.GetLen();
    const int64_t before = entry.framesBefore[c];
    if (length > before) samples.Delete(before, length);
    if (length < before) {
      samples.AppendFrom16Bit(std::vector<double>(static_cast<size_t>(before - length), 0.0));
    }
    channels[c]->zeroPadding = entry.zeroPaddingBefore[c];
  }
  // The reported length comes from the right side's saved samples only for a right-only edit,
  // otherwise from the left's.
  const samples::SamplesInterface* restored =
      entry.pan == 1 ? entry.rightPreRewriteSamps.get() : entry.leftPreRewriteSamps.get();
  const std::array<int64_t, 2> result{entry.startFrm, restored ? restored->GetLen() : 0};
  // The entry is popped only after the result has been taken from it.
  analysis.editHistory.pop_back();
  return result;
}

}  // namespace kelmiro::app
