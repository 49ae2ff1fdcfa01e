/*
 * Designs Kaiser-windowed FIR filters. The kind string is checked first, the length comes from
 * sigkernel's order functions, and design fills the ideal low- or high-pass response centred at N
 * / 2 before weighting it by the window. CalcFIROrder and CalcFIRCoef take frequencies in kHz and
 * a kind string. GetFIRFilterCoefficients takes Hz, computes the length itself and refuses a
 * non-positive one before designing.
 */
#include "app/dsp/fir_design.h"

#include "sigkernel/firwin.h"
#include "util/text_format.h"

namespace kelmiro::app::dsp {
namespace {

bool isKnownKind(const std::string& kind) {
  return kind == "lpf" || kind == "hpf";
}

std::unexpected<Error> unsupportedKind(const std::string& kind) {
  return fail(util::formatMessage("error: %s is not supported pass filter", kind));
}

// The ideal response weighted by the Kaiser window; the window is symmetric, so each value
// serves the pair n and N - 1 - n.
std::vector<double> design(bool isLowPass, int32_t N, double fs, double edge, double cutoff,
                           double stopGainDb) {
  std::vector<double> h(static_cast<size_t>(N));
  (isLowPass ? sigkernel::impulse_LPF : sigkernel::impulse_HPF)(h.data(), N, N / 2, fs, edge,
                                                                cutoff);
  // The condition n < N - 1 - n visits each mirrored pair once: for N = 5, n runs 0 and 1 (pairs
  // 0/4 and 1/3); for N = 4, n runs 0 and 1 (pairs 0/3 and 1/2).
  for (int32_t n = 0; n < N - 1 - n; ++n) {
    const double w = sigkernel::firwin_kaiser(n, N, stopGainDb);
    h[static_cast<size_t>(n)] *= w;
    h[static_cast<size_t>(N - 1 - n)] *= w;
  }
  // An odd length leaves the centre tap without a partner, so it is weighted on its own.
  if (N % 2 == 1) h[static_cast<size_t>(N / 2)] *= sigkernel::firwin_kaiser(N / 2, N, stopGainDb);
  return h;
}

}  // namespace

Result<int32_t> CalcFIROrder(const std::string& kind, double fs, double edge, double cutoff,
                             double rippleDb, double stopGainDb) {
  if (!isKnownKind(kind)) return unsupportedKind(kind);
  // The order functions take the attenuation before the ripple, then edge and cutoff.
  const auto order = kind == "hpf" ? sigkernel::order_HPF : sigkernel::order_LPF;
  return order(fs, stopGainDb, rippleDb, edge, cutoff);
}

Result<std::vector<double>> CalcFIRCoef(const std::string& kind, int32_t N, double fs, double edge,
                                        double cutoff, double stopGainDb) {
  if (!isKnownKind(kind)) return unsupportedKind(kind);
  // Zero is accepted and yields an empty list.
  if (N < 0) return fail(util::formatMessage("error: invalid value: order %d;", N));
  return design(kind == "lpf", N, fs, edge, cutoff, stopGainDb);
}

Result<std::vector<double>> GetFIRFilterCoefficients(bool isLowPass, double fsHz, double passHz,
                                                     double stopHz, double rippleDb,
                                                     double stopGainDb) {
  // Hz become kHz, the units CalcFIROrder uses (16000 Hz gives 16). The stop frequency is passed
  // as the edge and the pass frequency as the cutoff.
  const double fs = fsHz / 1000, pass = passHz / 1000, stop = stopHz / 1000;
  const auto order = isLowPass ? sigkernel::order_LPF : sigkernel::order_HPF;
  const int32_t N = order(fs, stopGainDb, rippleDb, stop, pass);
  // A non-positive length is refused here, where CalcFIROrder hands it back for its caller to
  // report.
  if (N <= 0) {
    return fail(util::formatMessage("error: invalid value: order of FIR filter is %v", N));
  }
  return design(isLowPass, N, fs, stop, pass, stopGainDb);
}

}  // namespace kelmiro::app::dsp
