#include "app/dsp/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "app/dsp/fir_design.h"

namespace kelmiro::app::dsp {
namespace {

using util::CustomWavFormat;

// The view's defaults for a whole-file conversion.
constexpr ResampleDesign kViewDefaults{0.8, 1.0, 0.01, 60};

CustomWavFormat format(uint32_t rate, int64_t bits = 16, uint16_t channels = 1,
                       uint16_t audioFormat = 1) {
  return {.InternalBits = bits,
          .AudioFormat = audioFormat,
          .NumChannels = channels,
          .SampleRate = rate,
          .BitsPerSample = static_cast<uint16_t>(bits)};
}

std::vector<double> sine(double hz, double rate, int64_t n, double amplitude = 10000) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i)
    x[static_cast<size_t>(i)] = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
  return x;
}

std::vector<double> convert(const std::vector<double>& x, uint32_t in, uint32_t out,
                            ResampleDesign design) {
  auto converted = Convert(x, format(in), format(out), ResampleConvert(design));
  EXPECT_TRUE(converted.has_value()) << (converted ? "" : converted.error().text);
  return converted.value_or(std::vector<double>{});
}

double dB(double ratio) {
  return 20 * std::log10(ratio);
}

double rms(std::span<const double> x) {
  return std::sqrt(std::inner_product(x.begin(), x.end(), x.begin(), 0.0) /
                   static_cast<double>(x.size()));
}

// The least-squares fit of a sinusoid of a known frequency to y: its amplitude, its lag behind
// a sine starting at sample 0 (in samples) and the rms of what the fit leaves.
struct ToneFit {
  double amplitude;
  double lag;
  double residualRms;
};

ToneFit fitTone(std::span<const double> y, size_t first, double hz, double rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (size_t k = first; k < y.size(); ++k) {
    const double s = std::sin(w * k), c = std::cos(w * k);
    ss += s * s, cc += c * c, sc += s * c, ys += y[k] * s, yc += y[k] * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  std::vector<double> residual;
  for (size_t k = first; k < y.size(); ++k)
    residual.push_back(y[k] - a * std::sin(w * k) - b * std::cos(w * k));
  // a sin(wk) + b cos(wk) = A sin(w (k - lag)).
  return {std::hypot(a, b), -std::atan2(b, a) / w, rms(residual)};
}

// The middle of a converted signal, clear of the filter's start and end transients.
std::span<const double> steady(const std::vector<double>& y, size_t margin = 600) {
  return std::span(y).subspan(margin, y.size() - 2 * margin);
}

TEST(ResampleConvert, Designs17460TapsIn160PhasesFor44100To16000) {
  ResampleConvert converter(kViewDefaults);
  ASSERT_TRUE(converter.begin(format(44100), format(16000)).has_value());
  EXPECT_EQ(converter.down(), 441);
  EXPECT_EQ(converter.up(), 160);
  EXPECT_EQ(converter.taps(), 17460);
  EXPECT_EQ(converter.tapsPerPhase(), 110);
  // ((17460 - 1) / 2 - 441 + 1) / 441
  EXPECT_EQ(converter.skip(), 18);
}

TEST(ResampleConvert, RefusesFormatsItCannotConvertAndDesignsThatDoNotExist) {
  CustomWavFormat extensibleALaw = format(8000);
  extensibleALaw.AudioFormat = CustomWavFormat::kExtensible;
  extensibleALaw.Ext.SubFormat = {6, 0};
  const struct {
    CustomWavFormat source, target;
    ResampleDesign design;
    const char* message;
  } cases[] = {
      {format(8000, 16, 1, 6), format(16000), kClipDesign, "error: a-law is unsupported"},
      {format(8000, 16, 1, 7), format(16000), kClipDesign, "error: μ-law is unsupported"},
      {extensibleALaw, format(16000), kClipDesign, "error: a-law is unsupported"},
      {format(8000, 16), format(16000, 24), kClipDesign,
       "error: invalid value: input 16bit; output 24bit"},
      {format(8000, 16, 2), format(16000, 16, 1), kClipDesign,
       "error: invalid value: input 2ch; output is 1ch"},
      {format(8000),
       format(16000),
       {1.0, 1.0, 3, 80},
       "error: invalid value: order of FIR filter is 0"},
      {format(8000),
       format(16000),
       {0.9, 1.0, 0, 80},
       "error: invalid value: order of FIR filter is 0"},
      {format(8000), format(0), kClipDesign, "error: invalid value: input 8000Hz; output 0Hz;"},
      // Coprime rates: a design of 802 786 420 taps would not fit in memory; and one whose
      // intermediate rate exceeds 64 bits has no length at all.
      {format(8000), format(8000009), kClipDesign,
       "error: invalid value: order of FIR filter is 802786420"},
      {format(4294967291), format(4294967279), kClipDesign,
       "error: invalid value: order of FIR filter is 0"},
  };
  for (const auto& c : cases) {
    const auto converted =
        Convert(std::vector<double>(100, 1.0), c.source, c.target, ResampleConvert(c.design));
    ASSERT_FALSE(converted.has_value()) << c.message;
    EXPECT_EQ(converted.error().text, c.message);
  }
}

TEST(Convert, EqualRatesGiveTheInputBack) {
  auto buffer = samples::CreateSamples(false, 16, 3).value();
  buffer->AppendFrom16Bit(std::vector<double>{1, -2, 3});
  const samples::SamplesInterface* given = buffer.get();
  // G.711 is refused only when there is something to convert.
  auto same = Convert(std::move(buffer), format(8000, 16, 1, 6), format(8000), ResampleConvert());
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(same->get(), given);

  const std::vector<double> values{1.5, -2, 3};
  EXPECT_EQ(Convert(values, format(8000), format(8000), ResampleConvert()).value(), values);
}

// Every output computed straight from the definition: the input upsampled by U with zeros,
// filtered with U h at lcm(in, out) Hz, every D-th value kept from position D - 1 on, the first
// `skip` dropped.
std::vector<double> directConversion(const std::vector<double>& x, int64_t in, int64_t out,
                                     ResampleDesign d, size_t count) {
  const int64_t g = std::gcd(in, out), D = in / g, U = out / g;
  const double c = static_cast<double>(std::min(in, out) / 2);
  const auto h = GetFIRFilterCoefficients(true, static_cast<double>(U * D * g), d.passFraction * c,
                                          d.stopFraction * c, d.rippleDb, d.stopGainDb)
                     .value();
  const int64_t N = static_cast<int64_t>(h.size()), skip = ((N - 1) / 2 - D + 1) / D;
  std::vector<double> y(count);
  for (size_t j = 0; j < count; ++j) {
    const int64_t l = (static_cast<int64_t>(j) + skip + 1) * D - 1;
    for (int64_t i = std::max<int64_t>(0, (l - N + U) / U); i * U <= l; ++i) {
      if (l - i * U < N && i < static_cast<int64_t>(x.size()))
        y[j] +=
            static_cast<double>(U) * h[static_cast<size_t>(l - i * U)] * x[static_cast<size_t>(i)];
    }
  }
  return y;
}

TEST(Convert, MatchesTheDirectFormAndKeepsTheRuleForTheLastPartialBlock) {
  const struct {
    uint32_t in, out;
    int64_t n;
    ResampleDesign design;
    size_t length;
  } cases[] = {
      // D = 1: every block is one sample, no partial block; 2n minus the 40 outputs of delay.
      {8000, 16000, 1000, kViewDefaults, 1960},
      // D = 3: n / 3 minus 19; a partial block adds nothing when converting down.
      {48000, 16000, 3000, kViewDefaults, 981},
      {48000, 16000, 3001, kViewDefaults, 981},
      // A partial block alone: 159 wanted, but the block made only 160 - 18 after its skip.
      {44100, 16000, 440, kViewDefaults, 142},
      // One block (142) and a partial one of 440 inputs: 160 * 582 / 441 - 142 = 69 more.
      {44100, 16000, 881, kViewDefaults, 211},
      // Converting up, the partial block adds D - f = 160.
      {16000, 44100, 1000, kViewDefaults, 2753},
      // Long enough to be converted in several pieces.
      {44100, 16000, 2 * 65536 + 123, kViewDefaults, 47502},
      {16000, 22050, 2 * 65536 + 77, kClipDesign, 180621},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out << ", n " << c.n);
    std::vector<double> x(static_cast<size_t>(c.n));
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::fmod(i * 7919.0, 20001) - 10000;
    const auto y = convert(x, c.in, c.out, c.design);
    ASSERT_EQ(y.size(), c.length);
    const auto expected = directConversion(x, c.in, c.out, c.design, c.length);
    for (size_t j = 0; j < y.size(); ++j) ASSERT_NEAR(y[j], expected[j], 1e-6) << j;
  }
}

TEST(Convert, KeepsAToneAndLeavesNoAliasOrImageAboveMinus60Db) {
  const struct {
    uint32_t in, out;
  } cases[] = {{44100, 16000}, {16000, 44100}, {48000, 16000}, {8000, 16000}, {44100, 48000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in << " -> " << c.out);
    const auto y = convert(sine(1000, c.in, c.in / 2), c.in, c.out, kViewDefaults);
    EXPECT_NEAR(static_cast<double>(y.size()), c.out / 2.0, c.out * 0.01);
    const auto fit = fitTone(steady(y), 0, 1000, c.out);
    EXPECT_NEAR(dB(fit.amplitude / 10000), 0, 0.02);
    // Everything but the 1 kHz tone, relative to the tone's rms.
    EXPECT_LT(dB(fit.residualRms / (fit.amplitude / std::sqrt(2))), -60);
    // Time stays aligned: the output lags the input by less than one output sample.
    const double lag = std::remainder(fit.lag + 600, c.out / 1000.0);
    EXPECT_LT(std::abs(lag), 1);
  }
}

TEST(Convert, SuppressesTonesAboveTheStopbandEdgeBy60Db) {
  // Converting down to 16000 Hz, tones above the 8 kHz stopband edge would fold back into the
  // band; converting up from 16000 Hz, a tone's images appear above 8 kHz.
  for (double hz : {8200.0, 9000.0, 12000.0, 15000.0, 21000.0}) {
    const auto y = convert(sine(hz, 44100, 22050), 44100, 16000, kViewDefaults);
    EXPECT_LT(dB(rms(steady(y)) / (10000 / std::sqrt(2))), -60) << hz;
  }
  const auto up = convert(sine(7000, 16000, 8000), 16000, 44100, kViewDefaults);
  const auto fit = fitTone(steady(up), 0, 7000, 44100);
  EXPECT_LT(dB(fit.residualRms / (10000 / std::sqrt(2))), -60);
}

TEST(Convert, PutsThePassbandEdgeWhereTheSettingSaysInASweep) {
  // Each setting's edge is passFraction of 8 kHz; the sweep's last flat tone (within the 0.01
  // dB ripple's order) lies at the edge or a little above, never below, and the ideal cutoff
  // halfway to the stopband edge is 6 dB down.
  for (double passFraction : {0.8, 0.5}) {
    SCOPED_TRACE(passFraction);
    ResampleConvert designed({passFraction, 1.0, 0.01, 60});
    ASSERT_TRUE(designed.begin(format(44100), format(16000)).has_value());
    // A copy of the designed converter starts from an empty history.
    auto gainAt = [&](double hz) {
      ResampleConvert converter = designed;
      const auto x = sine(hz, 44100, 8820);
      std::vector<double> y;
      converter.convert(
          static_cast<int64_t>(x.size()),
          [&](int64_t a, int64_t b, double* out) { std::copy(&x[a], &x[b], out); },
          [&](std::span<const double> part) { y.insert(y.end(), part.begin(), part.end()); });
      return dB(fitTone(steady(y), 0, hz, 16000).amplitude / 10000);
    };
    const double edge = passFraction * 8000;
    double lastFlat = 0;
    while (std::abs(gainAt(lastFlat + 100)) < 0.02) lastFlat += 100;
    EXPECT_GE(lastFlat, edge);
    EXPECT_LE(lastFlat, edge + 0.15 * (8000 - edge));
    EXPECT_NEAR(gainAt((edge + 8000) / 2), -6.02, 0.1);
  }
}

TEST(Convert, GivesABufferOfTheSameKind) {
  const auto values = sine(500, 8000, 4000, 20000);
  const auto expected = convert(values, 8000, 16000, kClipDesign);
  for (const auto& [isFloat, bits] : {std::pair{false, 8}, {false, 16}, {false, 24}, {true, 32}}) {
    auto buffer = samples::CreateSamples(isFloat, bits, 0).value();
    buffer->AppendFrom16Bit(values);
    const auto source = buffer->ReadAs16Bit(0, buffer->GetLen());
    const auto reference = convert(source, 8000, 16000, kClipDesign);
    auto converted = Convert(std::move(buffer), format(8000, bits), format(16000, bits),
                             ResampleConvert(kClipDesign));
    ASSERT_TRUE(converted.has_value());
    const auto& out = **converted;
    EXPECT_EQ(out.GetBits(), bits);
    EXPECT_EQ(out.IsFloat(), isFloat);
    ASSERT_EQ(out.GetLen(), static_cast<int64_t>(expected.size()));
    // Stored in the kind's own resolution: 8 bits keep steps of 256 on the 16-bit scale, floats
    // read back on a scale of 32767 what was stored on one of 32768.
    const double step = bits == 8 ? 256 : isFloat ? 2 : 1;
    for (int64_t i = 0; i < out.GetLen(); ++i)
      ASSERT_NEAR(out.GetAs16Bit(i), reference[static_cast<size_t>(i)], step) << bits << " " << i;
  }
}

}  // namespace
}  // namespace kelmiro::app::dsp
