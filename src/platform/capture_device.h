#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "util/result.h"

namespace kelmiro::platform {

// What a capture stream delivers: interleaved 32-bit float frames of this layout, in periods of
// periodFrames.
struct CaptureConfig {
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t periodFrames = 512;
};

// Receives each period on the audio thread, interleaved, nominally -1 to 1. It must return
// quickly and must not allocate or wait on locks that other threads hold for long.
using CaptureCallback = std::function<void(std::span<const float> samples)>;

// An open capture stream on an input device; released when destroyed (stopped first).
class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  virtual Status start() = 0;
  // Stops the stream; when it returns, no callback runs or will run.
  virtual Status stop() = 0;
};

// The audio library, initialised; released when destroyed, after its devices.
class AudioContext {
 public:
  virtual ~AudioContext() = default;
  // Opens the system's default input device for capture, not yet started. The callback is
  // called on the audio thread until the device is stopped or released.
  virtual Result<std::unique_ptr<CaptureDevice>> openDefaultInput(const CaptureConfig& config,
                                                                  CaptureCallback callback) = 0;
};

using AudioContextFactory = std::function<Result<std::unique_ptr<AudioContext>>()>;

// The audio library of this platform (PortAudio). Failures read as the library reports them.
Result<std::unique_ptr<AudioContext>> initAudioContext();

}  // namespace kelmiro::platform
