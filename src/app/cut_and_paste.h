#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "app/model/analysis.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app {

// Bound operations of the edit history and the clipboard. Frame ranges are [startFrm, endFrm)
// and must lie within the chosen channels ("error: invalid value: start frame %d; end frame %d;"
// or "error: out of bounds access" otherwise, nothing changed). Each takes the record's lock
// exclusively for the whole edit.

// Undoes the newest edit: [its start frame, the length put back], which the view selects.
Result<std::array<int64_t, 2>> Undo(App& app, const std::string& key);
// Removes the range into the clipboard, as one undoable edit.
Status Cut(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);
// Copies the range into the clipboard; records nothing.
Status Copy(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);
// Removes the range, as one undoable edit; the clipboard stays.
Status Delete(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);
// Replaces the range by the clipboard's clip and returns the frames inserted. A clip of another
// rate, internal bit depth or channel count is converted for this paste (the clipboard keeps
// it as it was) after a warning box; the box is shown with no lock held.
Result<int64_t> Paste(App& app, const std::string& key, int64_t startFrm, int64_t endFrm, int pan);

// Whether clips of one format go into files of the other without conversion.
bool sameLayout(const util::CustomWavFormat& a, const util::CustomWavFormat& b);
// Tells the user that what is inserted is converted to the file's format first. They are told,
// not asked: whichever button closes the box, the insertion goes on.
Status warnOfConversion(App& app);

// The clip converted to the target's channel count and sampling rate (not its bit depth, which
// the insertion converts): a two-channel clip into a one-channel file is mixed to
// (left + right) * 0.5. Fails with "error: left and right channel samples in the clipboard does
// not exist" for an empty clip, "different length between left and right channels" for a clip
// it cannot mix, and with the converter's errors.
Result<CutData> formatCutData(const CutData& clip, const util::CustomWavFormat& source,
                              const util::CustomWavFormat& target);

// Replaces [startFrm, endFrm) of the chosen channels by a clip already in the file's rate and
// layout, as one undoable edit, and returns the frames inserted: the insertion path of Paste
// and of recordings. The caller holds the record's lock exclusively (lockForEdit).
Result<int64_t> pasteClip(Analysis& analysis, const CutData& clip, int64_t startFrm, int64_t endFrm,
                          int pan);

}  // namespace kelmiro::app
