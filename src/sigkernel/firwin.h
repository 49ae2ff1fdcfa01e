#pragma once

#include <cstdint>

namespace kelmiro::sigkernel {

// Windowed-sinc FIR design by the Kaiser method. Frequencies may be in any unit as long as fs
// uses the same one; f1 and f2 are the edges of the transition band in either order.

// Filter length for a transition band |f1 - f2|, stopband attenuation As (dB) and passband
// ripple Rp (dB); 0 for an invalid request (a band not narrower than fs, As or Rp not
// positive, or a length beyond 32 bits). order_HPF is the same estimate.
int32_t order_LPF(double fs, double As, double Rp, double f1, double f2);
int32_t order_HPF(double fs, double As, double Rp, double f1, double f2);

// The Kaiser window value of tap n of N for an attenuation of A dB: 1 at the centre, falling
// towards both ends. A window of one tap is that tap's centre, 1.
double firwin_kaiser(int32_t n, int32_t N, double A);

// Ideal (unwindowed) responses with the cutoff (f1 + f2) / 2 into h[0 .. N-1], tap i at
// m = i - M from the centre M. The high-pass is a unit impulse at M minus the low-pass.
void impulse_LPF(double* h, int32_t N, int32_t M, double fs, double f1, double f2);
void impulse_HPF(double* h, int32_t N, int32_t M, double fs, double f1, double f2);

}  // namespace kelmiro::sigkernel
