#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/dsp/spectra.h"
#include "app/model/setting_records.h"
#include "util/result.h"

// The spectrogram's spectra as an image of colours.
namespace kelmiro::app::plot {

// The 256 colours of the colour map, black through blue, cyan and yellow to red, as 0xRRGGBB.
const std::array<int32_t, 256>& ColorMap();

// The image of the spectra: one column per frame, each of H colours from the row of MaxHz at
// the top down to MinHz, a cell being the area-weighted mean level over the frames and bins it
// covers, coloured by its place in the PowerRange dB below maxDb. Refuses a frequency range
// below 0 Hz or upside down and a power range that is not positive.
Result<std::vector<std::vector<int32_t>>> CalcSpectrogramPlots(const dsp::Spectra& spectra,
                                                               int64_t startFrame, int64_t endFrame,
                                                               double maxDb, double fs,
                                                               const SpectrogramSetting& setting);

}  // namespace kelmiro::app::plot
