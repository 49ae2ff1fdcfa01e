/*
 * Wraps PortAudio behind the AudioContext and CaptureDevice interfaces. initAudioContext
 * initialises the library and returns a context whose destructor terminates it. The context opens
 * the default input as a PortAudioDevice, and that stream calls the static onPeriod with the
 * device as its user pointer. onPeriod passes each period's interleaved floats to the stored
 * callback. Each device closes its stream in its own destructor, so devices must be released
 * before their context ends the library.
 */
#include "platform/capture_device.h"

#include <portaudio.h>

#include <string>
#include <utility>

namespace kelmiro::platform {
namespace {

// Builds the error from PortAudio's text for the code; for an unanticipated host error it appends
// the host API's own message, because the generic text alone does not give the cause.
std::unexpected<Error> paFailure(PaError error) {
  std::string text = Pa_GetErrorText(error);
  if (error == paUnanticipatedHostError) {
    if (const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo(); host && host->errorText) {
      text += ": ";
      text += host->errorText;
    }
  }
  return fail(std::move(text));
}

class PortAudioDevice final : public CaptureDevice {
 public:
  // channels_ is kept apart from the config because onPeriod needs it to turn a frame count into a
  // sample count.
  PortAudioDevice(uint16_t channels, CaptureCallback callback)
      : channels_(channels), callback_(std::move(callback)) {}
  // stream_ is null when open was never called or failed, and then there is nothing to close.
  ~PortAudioDevice() override {
    if (stream_) Pa_CloseStream(stream_);
  }
  PortAudioDevice(const PortAudioDevice&) = delete;
  PortAudioDevice& operator=(const PortAudioDevice&) = delete;

  Status open(const CaptureConfig& config) {
    const PaDeviceIndex device = Pa_GetDefaultInputDevice();
    if (device == paNoDevice) return fail("no default input device");
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    PaStreamParameters input{
        .device = device,
        .channelCount = config.channels,
        .sampleFormat = paFloat32,
        // The high latency gives the sound server room; the stream is captured, not monitored.
        .suggestedLatency = info ? info->defaultHighInputLatency : 0.1,
        .hostApiSpecificStreamInfo = nullptr,
    };
    const PaError error =
        Pa_OpenStream(&stream_, &input, nullptr, config.sampleRate, config.periodFrames, paNoFlag,
                      &PortAudioDevice::onPeriod, this);
    if (error != paNoError) {
      // Reset so that the destructor does not close a stream that never opened.
      stream_ = nullptr;
      return paFailure(error);
    }
    return {};
  }

  // Needs the stream from a successful open; openDefaultInput only hands out devices whose open
  // succeeded.
  Status start() override {
    if (const PaError error = Pa_StartStream(stream_); error != paNoError) return paFailure(error);
    return {};
  }

  Status stop() override {
    // Pa_StopStream returns after the last callback has finished.
    if (Pa_IsStreamStopped(stream_) == 1) return {};
    // An already stopped stream returns success before this line, so calling stop twice is
    // harmless.
    if (const PaError error = Pa_StopStream(stream_); error != paNoError) return paFailure(error);
    return {};
  }

 private:
  // Runs on the audio thread. frames counts frames, not samples: with 2 channels and 512 frames
  // the span holds 1024 floats. A period with null input is skipped rather than delivered.
  // Returning paContinue keeps the stream running until stop.
  static int onPeriod(const void* input, void*, unsigned long frames,
                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
    auto* device = static_cast<PortAudioDevice*>(self);
    if (input) {
      device->callback_(std::span(static_cast<const float*>(input), frames * device->channels_));
    }
    return paContinue;
  }

  uint16_t channels_;
  CaptureCallback callback_;
  PaStream* stream_ = nullptr;
};

class PortAudioContext final : public AudioContext {
 public:
  // Pa_Terminate must come after every device's Pa_CloseStream, which is why devices are released
  // before their context.
  ~PortAudioContext() override { Pa_Terminate(); }

  Result<std::unique_ptr<CaptureDevice>> openDefaultInput(const CaptureConfig& config,
                                                          CaptureCallback callback) override {
    // The device is built before open so that its address can serve as the stream's user pointer;
    // if open fails, the unique_ptr destroys it, and because stream_ was reset nothing is closed.
    auto device = std::make_unique<PortAudioDevice>(config.channels, std::move(callback));
    if (auto opened = device->open(config); !opened) return std::unexpected(opened.error());
    return device;
  }
};

}  // namespace

// The context is created only after Pa_Initialize succeeds, because its destructor always calls
// Pa_Terminate.
Result<std::unique_ptr<AudioContext>> initAudioContext() {
  if (const PaError error = Pa_Initialize(); error != paNoError) return paFailure(error);
  return std::make_unique<PortAudioContext>();
}

}  // namespace kelmiro::platform
