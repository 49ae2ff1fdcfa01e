#pragma once

#include <cstdint>
#include <string>

#include "app/app.h"
#include "util/result.h"
#include "util/wav_format.h"

// Bound operations that open files into the registry.
namespace kelmiro::app {

// Opens a WAV file under its path as given. Refusals that the user must see (missing file,
// damaged format, more than two channels, unsupported depth) show an error box; the last two
// return the format with nothing registered.
Result<util::CustomWavFormat> AddAnalysis(App& app, const std::string& path);
// Registers a new empty file of both channels and returns its key (無題1, 無題2, ...).
Result<std::string> AddEmptyAudio(App& app, int bits, uint32_t sampleRate, uint16_t channels);

}  // namespace kelmiro::app
