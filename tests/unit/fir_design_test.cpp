/*
 * Tests the Kaiser length estimates order_LPF and order_HPF, the window firwin_kaiser, and the
 * app::dsp designs CalcFIROrder, CalcFIRCoef and GetFIRFilterCoefficients. The estimates return 0
 * to refuse a request, while the app::dsp calls report errors through error().text. Most cases use
 * frequencies in kHz (fs 44.1, edges 1 and 2). GetFIRFilterCoefficients takes hertz and must
 * reproduce those same coefficients.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "app/dsp/fir_design.h"
#include "sigkernel/firwin.h"

namespace kelmiro {
namespace {

using sigkernel::firwin_kaiser;
using sigkernel::order_HPF;
using sigkernel::order_LPF;

// |H(f)| of the coefficients at the sampling rate fs.
double gainAt(const std::vector<double>& h, double f, double fs) {
  // Evaluates sum h[n] e^(-2 pi i f n / fs). Only the ratio f / fs matters, so kHz works as well
  // as Hz.
  std::complex<double> sum = 0;
  for (size_t n = 0; n < h.size(); ++n)
    sum += h[n] * std::polar(1.0, -2 * std::numbers::pi * f * n / fs);
  return std::abs(sum);
}

// Swapping the edges, or asking for a high pass, gives the same 162: the estimate follows the
// width of the transition.
TEST(FirOrder, EstimatesTheKaiserLengthAndRefusesInvalidRequests) {
  // 3 dB ripple and 60 dB attenuation: A = 60, D = 3.6247; trunc(159.85 + 1.5) + 1 = 162.
  EXPECT_EQ(order_LPF(44.1, 60, 3, 1, 2), 162);
  EXPECT_EQ(order_LPF(44.1, 60, 3, 2, 1), 162);
  EXPECT_EQ(order_HPF(44.1, 60, 3, 1, 2), 162);
  // A <= 21 uses D = 0.9222: trunc(8 * 0.9222 + 1.5) + 1 = 9.
  EXPECT_EQ(order_LPF(8, 20, 3, 1, 2), 9);

  // Rows: zero, then negative attenuation; zero ripple; edges at 0 and fs; an edge of 50 above fs
  // 44.1; equal edges.
  const struct {
    double fs, as, rp, f1, f2;
  } invalid[] = {
      {44.1, 0, 3, 1, 2},          {44.1, 60, 0, 1, 2},  {44.1, -1, 3, 1, 2},
      {44.1, 60, 3, 0, 44.1},      {44.1, 60, 3, 50, 1}, {44.1, 60, 3, 1, 1},  // no transition band
      {44.1, 60, 3, 1, 1 + 1e-12},                                             // beyond 32 bits
  };
  for (const auto& c : invalid) {
    // as, rp and f2 are printed to tell the failing row apart.
    EXPECT_EQ(order_LPF(c.fs, c.as, c.rp, c.f1, c.f2), 0) << c.as << " " << c.rp << " " << c.f2;
    EXPECT_EQ(order_HPF(c.fs, c.as, c.rp, c.f1, c.f2), 0);
  }
}

TEST(FirwinKaiser, IsOneAtTheCentreAndSymmetric) {
  // An odd length of 161 has a centre sample, index 80, with weight exactly 1. The even length 162
  // has none, so indices 80 and 81 are equal and below 1.
  EXPECT_EQ(firwin_kaiser(80, 161, 60), 1);
  EXPECT_EQ(firwin_kaiser(80, 162, 60), firwin_kaiser(81, 162, 60));
  EXPECT_LT(firwin_kaiser(80, 162, 60), 1);
  EXPECT_NEAR(firwin_kaiser(0, 162, 60), firwin_kaiser(161, 162, 60), 1e-15);
  // beta = 0.1102 (60 - 8.7): the ends fall to 1 / I0(beta).
  EXPECT_NEAR(firwin_kaiser(0, 162, 60), 1 / std::cyl_bessel_i(0.0, 0.1102 * 51.3), 1e-9);
  // A <= 21 is rectangular.
  for (int32_t n = 0; n < 9; ++n) EXPECT_EQ(firwin_kaiser(n, 9, 20), 1);
  // A one-point window is 1.
  EXPECT_EQ(firwin_kaiser(0, 1, 60), 1);
}

TEST(FirCoefficients, LowPassMeetsItsBandsAtTheMidpointCutoff) {
  // The argument order here is kind, fs, f1, f2, ripple, attenuation, unlike order_LPF's fs,
  // attenuation, ripple, f1, f2.
  const auto order = app::dsp::CalcFIROrder("lpf", 44.1, 1, 2, 3, 60);
  ASSERT_TRUE(order.has_value());
  ASSERT_EQ(*order, 162);
  const auto h = app::dsp::CalcFIRCoef("lpf", *order, 44.1, 1, 2, 60);
  ASSERT_TRUE(h.has_value());
  ASSERT_EQ(h->size(), 162u);
  // Coefficients summing to 1 give a gain of 1 at DC.
  EXPECT_NEAR(std::accumulate(h->begin(), h->end(), 0.0), 1, 1e-3);

  // Passband within the 3 dB ripple's deviation, -6 dB at the ideal cutoff, stopband at 60 dB
  // (the length estimate is approximate: allow a dB).
  const double deltaP = (std::pow(10, 3 / 20.0) - 1) / (std::pow(10, 3 / 20.0) + 1);
  for (double f = 0; f <= 1; f += 0.01) EXPECT_NEAR(gainAt(*h, f, 44.1), 1, deltaP) << f;
  // 1.5 kHz lies midway between the 1 and 2 kHz edges.
  EXPECT_NEAR(gainAt(*h, 1.5, 44.1), 0.5, 0.01);
  // 10^(-59/20) is about 0.00112. The band checked runs from the 2 kHz stop edge to Nyquist at
  // 22.05 kHz.
  for (double f = 2; f <= 22.05; f += 0.01)
    EXPECT_LT(gainAt(*h, f, 44.1), std::pow(10, -59 / 20.0)) << f;

  // The edges may come in either order.
  EXPECT_EQ(app::dsp::CalcFIRCoef("lpf", 162, 44.1, 2, 1, 60).value(), *h);
}

TEST(FirCoefficients, HighPassIsTheWindowedImpulseMinusTheLowPass) {
  const auto low = app::dsp::CalcFIRCoef("lpf", 162, 44.1, 1, 2, 60).value();
  const auto high = app::dsp::CalcFIRCoef("hpf", 162, 44.1, 1, 2, 60).value();
  ASSERT_EQ(high.size(), 162u);
  // Only index 81 carries the window's centre weight; everywhere else the high pass must cancel
  // the low pass.
  for (int32_t i = 0; i < 162; ++i) {
    const double impulse = i == 81 ? firwin_kaiser(81, 162, 60) : 0;
    EXPECT_NEAR(high[static_cast<size_t>(i)] + low[static_cast<size_t>(i)], impulse, 1e-15) << i;
  }
  // The high pass sums to about 0, so it passes no DC. It stops 0.5 kHz, inside the low pass's
  // passband, and passes 10 kHz at gain 1.
  EXPECT_NEAR(std::accumulate(high.begin(), high.end(), 0.0), 0, 1e-3);
  EXPECT_LT(gainAt(high, 0.5, 44.1), std::pow(10, -59 / 20.0));
  EXPECT_NEAR(gainAt(high, 10, 44.1), 1, 0.01);
}

TEST(FirCoefficients, RefuseUnknownKindsAndImpossibleOrders) {
  EXPECT_EQ(app::dsp::CalcFIROrder("bpf", 44.1, 1, 2, 3, 60).error().text,
            "error: bpf is not supported pass filter");
  EXPECT_EQ(app::dsp::CalcFIRCoef("bpf", 162, 44.1, 1, 2, 60).error().text,
            "error: bpf is not supported pass filter");
  EXPECT_EQ(app::dsp::CalcFIRCoef("lpf", -1, 44.1, 1, 2, 60).error().text,
            "error: invalid value: order -1;");
  // Edges 1 and 100 (beyond fs) give an order of 0 as a value, not an error, and order 0 gives no
  // coefficients.
  EXPECT_EQ(app::dsp::CalcFIROrder("lpf", 44.1, 1, 100, 3, 60).value(), 0);
  EXPECT_EQ(app::dsp::CalcFIRCoef("lpf", 0, 44.1, 1, 2, 60).value(), std::vector<double>{});
}

TEST(GetFIRFilterCoefficients, DesignsInHertz) {
  // true selects the low pass, false the high pass. Hertz values 44100, 1000 and 2000 must give
  // exactly the kHz design.
  EXPECT_EQ(app::dsp::GetFIRFilterCoefficients(true, 44100, 1000, 2000, 3, 60).value(),
            app::dsp::CalcFIRCoef("lpf", 162, 44.1, 1, 2, 60).value());
  EXPECT_EQ(app::dsp::GetFIRFilterCoefficients(false, 44100, 2000, 1000, 3, 60).value(),
            app::dsp::CalcFIRCoef("hpf", 162, 44.1, 1, 2, 60).value());
  // An edge of 9000 Hz above fs 8000 estimates order 0, which this call turns into an error.
  const auto tooWide = app::dsp::GetFIRFilterCoefficients(true, 8000, 100, 9000, 3, 60);
  ASSERT_FALSE(tooWide.has_value());
  EXPECT_EQ(tooWide.error().text, "error: invalid value: order of FIR filter is 0");
}

}  // namespace
}  // namespace kelmiro
