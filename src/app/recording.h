#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"

namespace kelmiro::app {

// Bound operations of the recorder: the view asks how long a recording may be, starts it with a
// time limit, polls the level, then finishes (inserts) or cancels it. One recording at a time.

// Always "granted": this platform asks for no microphone permission.
std::string GetPermissionStatus(App& app);
// Whole seconds of recording that fit on the volume of the work directory (workDir, or the
// user's Downloads folder when empty) for the open file's format.
Result<int64_t> GetRecordableDuration(App& app, const std::string& workDir, const std::string& key);
// Starts capturing from the default input device in the open file's format into a work file in
// workDir; "録音中" while a recording runs.
Status StartRecording(App& app, const std::string& key, const std::string& workDir,
                      int64_t durationSec);
int64_t GetVolumeLevel(App& app);
// Stops and inserts the recording into the open file at `frame` as one undoable edit, then
// deletes the work file. Nothing running: success, nothing inserted.
Status FinishRecording(App& app, const std::string& key, int64_t frame);
// Stops and deletes the work file.
Status CancelRecording(App& app);

}  // namespace kelmiro::app
