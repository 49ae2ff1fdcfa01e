#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/samples/samples.h"
#include "platform/capture_device.h"
#include "util/result.h"
#include "util/wav_format.h"

namespace kelmiro::app {

// What a stopped recording captured: the format of the file it was started for, the work file,
// and one list of samples (nominally -1 to 1) per channel in capture order.
struct Recording {
  util::CustomWavFormat customWavFormat;
  std::string workPath;
  std::vector<std::vector<float>> frames;
};

// The process's one recorder. The audio thread hands each period to a lock-free ring; the
// recording's monitor thread writes the ring to the work file (raw interleaved little-endian
// float32, no header), so a slow disk never stalls capture. Every method may be called from any
// thread.
class Recorder {
 public:
  Recorder();
  // A recording still running is stopped and kept as a WAV file beside its work file.
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Replaces the audio library (tests script the device with it).
  void setAudioContextFactory(platform::AudioContextFactory factory);

  // Starts capturing into a new work file in workDir, in `format` (the file the recording is
  // for) or, without one, in the previous recording's format. After durationSec the recording
  // stops by itself and is stored by saveFramesAsWav.
  Status startRecording(const std::optional<util::CustomWavFormat>& format,
                        const std::string& workDir, int64_t durationSec);
  // Stops and reads the work file back; nothing when no recording was running.
  Result<std::optional<Recording>> stopRecording();
  // The last period's peak, 0 to 100.
  int64_t getVolumeLevel() const;

 private:
  struct Session;

  void monitor(std::shared_ptr<Session> session, std::chrono::steady_clock::time_point deadline);
  // Callers hold stateMutex_.
  Result<std::optional<Recording>> stopLocked();
  void onPeriod(Session& session, std::span<const float> samples);

  platform::AudioContextFactory initContext_;

  // Guards every field below it and every change of state; taken by the bound calls and by the
  // monitor at the time limit, never by the audio thread.
  std::mutex stateMutex_;
  bool isRunning_ = false;
  std::shared_ptr<Session> session_;
  int64_t duration_ = 0;
  std::string workPath_;
  util::CustomWavFormat customWavFormat_;
  // The monitor of the current or the last recording; joined by the next start.
  std::thread monitor_;

  // Guards volumeLevel_: written by the audio thread, read by getVolumeLevel.
  mutable std::mutex volumeMutex_;
  int64_t volumeLevel_ = 0;
};

// Stores a recording as a WAV file in its format beside the work file: the work path without
// its ".tmp", followed by ".wav". The work file stays.
Status saveFramesAsWav(const Recording& recording);

// One channel of a recording as a sample buffer of the kind of `format`.
Result<samples::SamplesPtr> recordedChannel(const util::CustomWavFormat& format,
                                            const std::vector<float>& values);

}  // namespace kelmiro::app
