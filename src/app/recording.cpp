#include "app/recording.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include <spdlog/spdlog.h>

#include "app/cut_and_paste.h"
#include "app/edit_history.h"
#include "app/recorder.h"
#include "app/registry.h"
#include "platform/disk_space.h"
#include "util/file.h"
#include "util/path_text.h"

namespace kelmiro::app {
namespace {

// workDir, or the Downloads folder in the user's home.
Result<std::string> getWorkPath(const std::string& workDir) {
  if (!workDir.empty()) return util::systemPath(workDir);
  const auto home = util::homeFolder();
  if (!home) return std::unexpected(home.error());
  return (*home / "Downloads").string();
}

Status removeWorkFile(const std::string& path) {
  if (std::remove(path.c_str()) != 0) return fail(util::systemError("remove", path, errno));
  return {};
}

// The recording as a clip in the file's rate and layout, inserted at `frame` of both channels.
Status insertRecording(App& app, const std::string& key, int64_t frame,
                       const Recording& recording) {
  auto fileFormat = formatOf(app, key);
  if (!fileFormat) return std::unexpected(fileFormat.error());
  CutData clip{.customWavFormat = recording.customWavFormat};
  // Buffers of the file's kind: the insertion then copies the samples as they are.
  auto left = recordedChannel(*fileFormat, recording.frames.at(0));
  if (!left) return std::unexpected(left.error());
  clip.leftSamps = std::move(*left);
  if (recording.frames.size() > 1) {
    auto right = recordedChannel(*fileFormat, recording.frames[1]);
    if (!right) return std::unexpected(right.error());
    clip.rightSamps = std::move(*right);
  }
  const auto& from = recording.customWavFormat;
  if (!sameLayout(from, *fileFormat)) {
    // As a paste of a clip in another format: the user is told, and it is converted.
    if (auto warned = warnOfConversion(app); !warned) return std::unexpected(warned.error());
    auto converted = formatCutData(clip, from, *fileFormat);
    if (!converted) return std::unexpected(converted.error());
    clip = std::move(*converted);
  }
  auto record = lockForEdit(app, key);
  if (!record) return std::unexpected(record.error());
  auto pasted = pasteClip(**record, clip, frame, frame, 0);
  if (!pasted) return std::unexpected(pasted.error());
  return {};
}

}  // namespace

std::string GetPermissionStatus(App&) {
  return "granted";
}

Result<int64_t> GetRecordableDuration(App& app, const std::string& workDir,
                                      const std::string& key) {
  auto format = formatOf(app, key);
  if (!format) return std::unexpected(format.error());
  auto folder = getWorkPath(workDir);
  if (!folder) return std::unexpected(folder.error());
  auto freeBytes = platform::freeDiskBytes(*folder);
  if (!freeBytes) return std::unexpected(freeBytes.error());
  const int64_t frameRate = int64_t{format->NumChannels} * format->SampleRate;
  if (format->InternalBits * frameRate == 0) return fail("error: invalid format");
  // A recording that runs to its limit leaves the work file (32-bit floats) and the WAV file
  // stored from it on the disk.
  const int64_t bytesPerSecond = (32 + format->InternalBits) * frameRate / 8;
  return static_cast<int64_t>(*freeBytes / static_cast<uint64_t>(bytesPerSecond));
}

Status StartRecording(App& app, const std::string& key, const std::string& workDir,
                      int64_t durationSec) {
  auto format = formatOf(app, key);
  auto folder = getWorkPath(workDir);
  if (!folder) return std::unexpected(folder.error());
  return app.recorder.startRecording(format ? std::optional(*format) : std::nullopt, *folder,
                                     durationSec);
}

int64_t GetVolumeLevel(App& app) {
  return app.recorder.getVolumeLevel();
}

Status FinishRecording(App& app, const std::string& key, int64_t frame) {
  auto stopped = app.recorder.stopRecording();
  if (!stopped) return std::unexpected(stopped.error());
  if (!*stopped) return {};
  const Recording& recording = **stopped;
  if (auto inserted = insertRecording(app, key, frame, recording); !inserted) {
    // The work file stays; a WAV file beside it lets the user open what was recorded.
    if (auto saved = saveFramesAsWav(recording); !saved) spdlog::error(saved.error().text);
    return inserted;
  }
  return removeWorkFile(recording.workPath);
}

Status CancelRecording(App& app) {
  auto stopped = app.recorder.stopRecording();
  if (!stopped) return std::unexpected(stopped.error());
  if (!*stopped) return {};
  return removeWorkFile((*stopped)->workPath);
}

}  // namespace kelmiro::app
