#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "app/app.h"
#include "app/model/analysis.h"
#include "app/samples/samples.h"
#include "app/track_samples.h"
#include "util/result.h"

namespace kelmiro::app {

// The edit history and the two frames every sample-changing operation runs in: an in-place range
// effect (fades, filters, arithmetic, ...) and a replacement of a range by other samples (cut,
// paste, generated signals). Each frame changes the chosen channels, keeps what it overwrote or
// removed, re-pads the channels and records one entry, so every edit is undone in one step.
// All functions here expect the record's lock held exclusively (see lockForEdit).

// Undo levels a file keeps.
inline constexpr size_t kEditHistoryLength = 5;

// The range messages of the operations: the effects differ in wording, the view shows either.
inline constexpr std::string_view kFrameRangeMessage =
    "error: invalid value: start frame %d; end frame %d;";
inline constexpr std::string_view kSampleRangeMessage =
    "error: invalid value: start %v sample; end %v sample;";

// An open file locked exclusively for one whole edit.
struct LockedRecord {
  AnalysisPtr record;
  std::unique_lock<std::shared_mutex> lock;
  Analysis& operator*() const { return *record; }
  Analysis* operator->() const { return record.get(); }
};

// The registry lookup ("error: audio does not exist"), then the record's exclusive lock.
Result<LockedRecord> lockForEdit(App& app, const std::string& key);

// The channels an edit touches: pan -1 the left one, 1 the right one, 0 both (the left only on
// a one-channel file, whose pan 0 becomes -1). Absent channels are null.
struct EditTarget {
  int pan = -1;
  ChannelData* left = nullptr;
  ChannelData* right = nullptr;
};

// checkPan, then the target; "error: channel does not exist" when the right channel is missing.
Result<EditTarget> editTarget(Analysis& analysis, int pan);

// [startFrm, endFrm) within every targeted channel: a negative bound or endFrm < startFrm gives
// invalidRange filled with the two bounds, endFrm past a channel's end "error: out of bounds
// access".
Status checkRange(const EditTarget& target, int64_t startFrm, int64_t endFrm,
                  std::string_view invalidRange);

// One channel's part of an in-place effect on the checked range [startFrm, endFrm).
using ChannelEffect =
    std::function<Status(samples::SamplesInterface& samples, int64_t startFrm, int64_t endFrm)>;

// The shared frame of the range effects: checks the range, then for the left and the right
// target in turn keeps a copy of the range and runs the effect, and records one entry. An effect
// error is returned at once: a channel changed before it keeps its change, nothing is recorded.
Status applyRangeEffect(Analysis& analysis, const EditTarget& target, int64_t startFrm,
                        int64_t endFrm, std::string_view invalidRange, const ChannelEffect& effect);

// The whole of a bound range effect: the lookup, the record's exclusive lock, the pan, then
// applyRangeEffect. `make`, given the locked record, makes the effect (a filter for the file's
// rate, say) or fails before anything changes.
using EffectFactory = std::function<Result<ChannelEffect>(const Analysis& analysis)>;
Status runRangeEffect(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan,
                      std::string_view invalidRange, const EffectFactory& make);
Status runRangeEffect(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan,
                      std::string_view invalidRange, const ChannelEffect& effect);

// What goes in place of a removed range on each side; null inserts nothing.
struct Insertion {
  const samples::SamplesInterface* left = nullptr;
  const samples::SamplesInterface* right = nullptr;
};

// Replaces the checked range [startFrm, endFrm) of each targeted channel by its insertion,
// re-pads the channels and records one entry with `insertedSize` inserted frames. Returns that
// entry, which holds the removed samples.
const EditData& replaceRange(Analysis& analysis, const EditTarget& target, int64_t startFrm,
                             int64_t endFrm, const Insertion& insertion, int64_t insertedSize);

// Appends an entry as the newest, dropping the oldest beyond kEditHistoryLength.
void recordEdit(Analysis& analysis, EditData entry);

// Undoes the newest entry: [its start frame, the length of the samples put back]; [0, 0] when
// the history is empty. An entry whose frames no longer lie within its channels (the file was
// converted to another rate since) is refused with nothing changed.
Result<std::array<int64_t, 2>> Restore(Analysis& analysis);

}  // namespace kelmiro::app
