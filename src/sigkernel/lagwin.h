#pragma once

#include <cstdint>

namespace kelmiro::sigkernel {

// Multiplies r[1 .. p] by the binomial lag window of 3 dB bandwidth bw (Hz) at the sampling
// rate fs (Hz), whose spectral smoothing kernel is cos^(2N). bw <= 0 leaves r unchanged.
void lagwin_modify_double(int32_t p, double* r, double bw, double fs);

}  // namespace kelmiro::sigkernel
