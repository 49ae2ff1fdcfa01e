#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "util/result.h"
#include "util/wav_format.h"

// The formats the program processes, checked where a format enters: opening a file, creating an
// empty one, converting the sampling rate.
namespace kelmiro::app {

// Analysis windows, filters and playback chunks are sized in samples from milliseconds, so their
// cost grows with the rate: a header claiming 4294967295 Hz made the F0 analysis of a short file
// take gigabytes. Below the lowest rate the settings' shortest frames hold no sample.
inline constexpr uint32_t kMinSampleRate = 1000;
inline constexpr uint32_t kMaxSampleRate = 384000;

// What the new-file dialog offers.
inline constexpr std::array<int, 3> kNewAudioBits = {8, 16, 32};
inline constexpr std::array<uint32_t, 10> kNewAudioRates = {96000, 48000, 44100, 32000, 24000,
                                                            22050, 16000, 12000, 11025, 8000};

// Why a file of this format cannot be opened: the message box for the user and the error.
struct FormatRefusal {
  std::string message;
  Error error;
};

// The refusal for a format read from a file: no channel or more than two, a sample width other
// than 8, 16, 24 or 32 bits, float samples other than 32-bit, a rate outside the limits above.
std::optional<FormatRefusal> refusalToOpen(const util::CustomWavFormat& format);

// Refuses a new empty file's format that the new-file dialog does not offer.
Status checkNewAudioFormat(int bits, uint32_t sampleRate, uint16_t channels);

// Refuses a rate outside the limits above: "error: invalid value: sampling rate %d;".
Status checkSampleRate(int64_t sampleRate);

}  // namespace kelmiro::app
