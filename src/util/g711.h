#pragma once

#include <cstdint>

namespace kelmiro::util {

// ITU-T G.711 companding between 8-bit codes and signed 16-bit linear samples.
int16_t alawToLinear(uint8_t code);
int16_t mulawToLinear(uint8_t code);
uint8_t linearToAlaw(int16_t sample);
uint8_t linearToMulaw(int16_t sample);

}  // namespace kelmiro::util
