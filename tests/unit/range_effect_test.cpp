#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/dsp/effect.h"
#include "app/dsp/emphasize.h"
#include "app/dsp/fir_design.h"
#include "app/dsp/taper.h"
#include "app/samples/samples.h"

namespace kelmiro::app::dsp {
namespace {

using samples::SamplesPtr;

// A buffer of the kind holding the values given on the 16-bit scale.
SamplesPtr buffer(int bits, const std::vector<double>& values, bool isFloat = false) {
  auto made = std::move(*samples::CreateSamples(isFloat, bits, 0));
  made->AppendFrom16Bit(values);
  return made;
}

std::vector<double> values16(const samples::SamplesInterface& s) {
  return s.ReadAs16Bit(0, s.GetLen());
}

std::vector<double> raw(const samples::SamplesInterface& s) {
  std::vector<double> out(static_cast<size_t>(s.GetLen()));
  s.ReadRaw(0, s.GetLen(), out.data());
  return out;
}

std::vector<double> noise(size_t n, double amplitude, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
  std::vector<double> out(n);
  for (double& v : out) v = std::floor(uniform(generator));
  return out;
}

// The filter's sums exactly as written: in-range terms only, in tap order, one per output of
// [start, end).
std::vector<double> directSums(const std::vector<double>& x, int64_t start, int64_t end,
                               const std::vector<double>& h) {
  std::vector<double> out;
  const int64_t L = static_cast<int64_t>(h.size());
  for (int64_t i = 0; i < end - start; ++i) {
    double sum = 0;
    for (int64_t k = 0; k < L; ++k) {
      const int64_t j = i + L / 2 - k;
      if (j >= 0 && j < end - start) sum += h[k] * x[start + j];
    }
    out.push_back(sum);
  }
  return out;
}

// The filter exactly as written, stored with floor.
std::vector<double> referenceFIR(const std::vector<double>& x, int64_t start, int64_t end,
                                 const std::vector<double>& h) {
  std::vector<double> out = x;
  const auto sums = directSums(x, start, end, h);
  for (size_t i = 0; i < sums.size(); ++i)
    out[static_cast<size_t>(start) + i] = std::floor(sums[i]);
  return out;
}

TEST(FilterFIR, MatchesTheDirectFormulaInsideTheRangeAcrossBlocks) {
  const struct {
    int64_t length, start, end;
    size_t taps;
  } cases[] = {
      {40, 5, 15, 31},                                         // a range shorter than the filter
      {20, 3, 17, 4},                                          // an even length: centred on L/2
      {9, 2, 7, 1},                                            // one tap
      {9, 4, 4, 5},                                            // an empty range
      {3 * kEffectBlock + 50, 7, 3 * kEffectBlock + 20, 163},  // block boundaries
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.taps);
    const auto x = noise(static_cast<size_t>(c.length), 12000, static_cast<unsigned>(c.taps));
    std::vector<double> h = noise(c.taps, 1000, 7);
    for (double& v : h) v /= 1000 * static_cast<double>(c.taps);
    auto s = buffer(16, x);
    FilterFIR(*s, c.start, c.end, h);
    EXPECT_EQ(values16(*s), referenceFIR(x, c.start, c.end, h));
  }
}

TEST(FilterFIRBlocksForFloor, FloorsAsTheDirectSumDoesAndKeepsSilenceZero) {
  // The F0 analysis's low-pass at 44.1 kHz (1,600 taps) over loud noise broken by digital
  // silence longer than the filter; and integer taps on integer samples, whose sums are all
  // whole, so that the transform's rounding would floor about half of them the other way were
  // they not summed directly.
  std::vector<double> lowPass = *GetFIRFilterCoefficients(true, 44100, 800, 900, 3, 60);
  std::vector<double> integerTaps = noise(301, 4, 5);
  const struct {
    const char* name;
    const std::vector<double>& h;
    double amplitude;
  } cases[] = {{"low-pass", lowPass, 30000}, {"integer taps", integerTaps, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t length = 2 * kEffectBlock + 9000;
    auto x = noise(static_cast<size_t>(length), c.amplitude, 3);
    std::fill(x.begin() + 20000, x.begin() + 26000, 0.0);
    std::fill(x.end() - 5000, x.end(), 0.0);
    const auto s = buffer(16, x);
    const int64_t start = 100, end = length - 50;
    const auto direct = directSums(x, start, end, c.h);
    std::vector<double> got;
    filterFIRBlocksForFloor(*s, start, end, c.h, [&](int64_t offset, std::span<const double> out) {
      ASSERT_EQ(offset, static_cast<int64_t>(got.size()));
      got.insert(got.end(), out.begin(), out.end());
    });
    ASSERT_EQ(got.size(), direct.size());
    int64_t silent = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(std::floor(got[i]), std::floor(direct[i])) << i;
      const auto centre = static_cast<int64_t>(i) + start;
      const auto L = static_cast<int64_t>(c.h.size());
      if (centre - L >= 20000 && centre + L < 26000) {
        ASSERT_EQ(got[i], 0) << i;
        ++silent;
      }
    }
    EXPECT_GT(silent, 2000);
  }
}

TEST(FilterFIR, AttenuatesAConstantOnlyNearTheRangeEdges) {
  // A 5-tap moving average of a constant: full value inside, fewer terms within 2 of each edge.
  auto s = buffer(16, std::vector<double>(12, 1000));
  FilterFIR(*s, 1, 11, std::vector<double>(5, 0.2));
  EXPECT_EQ(values16(*s), (std::vector<double>{1000, 600, 800, 1000, 1000, 1000, 1000, 1000, 1000,
                                               800, 600, 1000}));
}

TEST(FilterFIR, EqualTapsStoreWhatTheDirectSumStoresInEveryKind) {
  // A moving average runs as a moving sum. What it stores must be what the sum in tap order
  // stores, also where that sum lands a rounding error away from an integer: small integers
  // and constants make window sums that are multiples of the length.
  const struct {
    int bits;
    bool isFloat;
  } kinds[] = {{8, false}, {16, false}, {24, false}, {32, false}, {32, true}};
  const struct {
    int64_t taps, length;
  } shapes[] = {{2, 3000}, {5, 3000}, {7, kEffectBlock + 500}, {1000, 5000}};
  for (const auto& shape : shapes) {
    const auto n = static_cast<size_t>(shape.length);
    const std::vector<std::vector<double>> inputs = {noise(n, 32768, 11), noise(n, 4, 12),
                                                     std::vector<double>(n, 1000)};
    const std::vector<double> h(static_cast<size_t>(shape.taps),
                                1.0 / static_cast<double>(shape.taps));
    const int64_t start = 100, end = shape.length - 50;
    for (const auto& kind : kinds) {
      for (size_t input = 0; input < inputs.size(); ++input) {
        SCOPED_TRACE(testing::Message() << shape.taps << " taps, " << kind.bits << " bits"
                                        << (kind.isFloat ? " float" : "") << ", input " << input);
        auto s = buffer(kind.bits, inputs[input], kind.isFloat);
        auto expected = buffer(kind.bits, inputs[input], kind.isFloat);
        const auto x = values16(*s);
        expected->WriteFrom16Bit(start, directSums(x, start, end, h));
        FilterFIR(*s, start, end, h);
        ASSERT_EQ(raw(*s), raw(*expected));
      }
    }
  }
}

TEST(RangeEffects, FadeNormalizeRectifySilence) {
  auto one = buffer(16, {1000});
  Fade(*one, 0, 1, true);
  EXPECT_EQ(values16(*one), std::vector<double>{0});
  one = buffer(16, {1000});
  Fade(*one, 0, 1, false);
  EXPECT_EQ(values16(*one), std::vector<double>{1000});

  auto ramp = buffer(16, {400, 400, 400, 400});
  Fade(*ramp, 0, 4, true);
  EXPECT_EQ(values16(*ramp), (std::vector<double>{0, 100, 200, 300}));
  ramp = buffer(16, {400, 400, 400, 400});
  Fade(*ramp, 0, 4, false);
  EXPECT_EQ(values16(*ramp), (std::vector<double>{400, 300, 200, 100}));

  // r = 16384 / 32768 = 0.5: everything doubles, -16384 reaches -32768.
  auto peaks = buffer(16, {-16384, 16000, 5});
  ASSERT_TRUE(Normalize(*peaks, 0, 3, 100).has_value());
  EXPECT_EQ(values16(*peaks), (std::vector<double>{-32768, 32000, 10}));
  auto silent = buffer(16, {0, 0, 0});
  EXPECT_EQ(Normalize(*silent, 0, 3, 90).error().text, "error: division by zero");

  // A 24-bit positive sample keeps its full precision; negatives become 0.
  auto deep = buffer(24, {});
  deep->AppendFrom16Bit(std::vector<double>(3, 0));
  deep->Set(0, 1001);
  deep->Set(1, -5000);
  deep->Set(2, 77);
  Rectify(*deep, 0, 3);
  EXPECT_EQ(raw(*deep), (std::vector<double>{1001, 0, 77}));

  auto byte = buffer(8, {-20000, 20000, 300});
  Silence(*byte, 0, 2);
  EXPECT_EQ(raw(*byte), (std::vector<double>{128, 128, 129}));
}

TEST(Emphasize, FiltersStoredValuesAndRefusesUnknownKinds) {
  auto constant = buffer(16, std::vector<double>(4, 1000));
  ASSERT_TRUE(Emphasize(*constant, 0, 4, "pre-emphasis", 0.5).has_value());
  EXPECT_EQ(values16(*constant), (std::vector<double>{1000, 500, 500, 500}));

  const auto x = noise(500, 10000, 3);  // pre-emphasis stays within the 16-bit range
  auto unchanged = buffer(16, x);
  ASSERT_TRUE(Emphasize(*unchanged, 0, 500, "pre-emphasis", 0).has_value());
  EXPECT_EQ(values16(*unchanged), x);

  // De-emphasis undoes pre-emphasis up to the flooring of each step.
  auto roundTrip = buffer(16, x);
  ASSERT_TRUE(Emphasize(*roundTrip, 0, 500, "pre-emphasis", 0.98).has_value());
  ASSERT_TRUE(Emphasize(*roundTrip, 0, 500, "de-emphasis", 0.98).has_value());
  const auto back = values16(*roundTrip);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(back[i], x[i], 51) << i;

  // Unsigned 8-bit silence (stored 128) stays silence instead of becoming a loud negative level.
  auto byte = buffer(8, std::vector<double>(4, 0));
  ASSERT_TRUE(Emphasize(*byte, 0, 4, "pre-emphasis", 0.98).has_value());
  EXPECT_EQ(raw(*byte), std::vector<double>(4, 128));

  auto other = buffer(16, x);
  EXPECT_EQ(Emphasize(*other, 0, 500, "post-emphasis", 0.5).error().text,
            "error: post-emphasis is not supported emphasis");
  EXPECT_EQ(values16(*other), x);
}

TEST(Taper, RampsFromTheEdgeFactorToTheTopFactor) {
  for (const auto shape :
       {TaperShape::Linear, TaperShape::Parabola, TaperShape::Sine, TaperShape::Sinc}) {
    SCOPED_TRACE(static_cast<int>(shape));
    EXPECT_NEAR(taperGain(shape, 0, 100, 0.25, 2), 0.25, 1e-12);
    double previous = 0;
    for (int64_t i = 1; i < 100; ++i) {
      const double g = taperGain(shape, i, 100, 0.25, 2);
      EXPECT_GT(g, previous);
      EXPECT_LT(g, 2);
      previous = g;
    }
    EXPECT_GT(previous, 1.9);
  }
  // The parabola arrives level: its last step is far smaller than its first.
  const double first = taperGain(TaperShape::Parabola, 1, 100, 0, 1);
  const double last = 1 - taperGain(TaperShape::Parabola, 99, 100, 0, 1);
  EXPECT_LT(last, first / 100);
}

TEST(Taper, DefaultHeadAndTailAtSixteenKilohertz) {
  // LINEAR, 0, 1, 1, 100 ms, 100 ms at 16000 Hz: a 1600-sample ramp up, the rest untouched.
  auto s = buffer(16, std::vector<double>(5000, 1600));
  Taper(*s, 0, 5000, 1600, 1600, TaperShape::Linear, 0, 1, 1);
  const auto v = values16(*s);
  EXPECT_EQ(v[0], 0);
  EXPECT_NEAR(v[1], 1, 1);
  EXPECT_EQ(v[800], 800);
  EXPECT_NEAR(v[1599], 1599, 1);
  EXPECT_EQ(v[1600], 1600);
  EXPECT_EQ(v[3399], 1600);
  EXPECT_EQ(v[4999], 1600);

  // An overlap applies both ramps; a range shorter than a ramp gets only its start.
  auto shortRange = buffer(16, std::vector<double>(4, 1000));
  Taper(*shortRange, 0, 4, 10, 10, TaperShape::Linear, 0, 0, 1);
  EXPECT_EQ(values16(*shortRange), (std::vector<double>{0, 20, 20, 0}));

  // The body scales by the top factor; a 24-bit body under a top factor of 1 keeps every bit.
  auto body = buffer(16, std::vector<double>(6, 100));
  Taper(*body, 0, 6, 1, 1, TaperShape::Linear, 1, 1, 3);
  EXPECT_EQ(values16(*body), (std::vector<double>{100, 300, 300, 300, 300, 100}));
  auto deep = buffer(24, std::vector<double>(6, 0));
  for (int64_t i = 0; i < 6; ++i) deep->Set(i, 1001 + static_cast<double>(i));
  Taper(*deep, 0, 6, 1, 1, TaperShape::Linear, 1, 1, 1);
  EXPECT_EQ(raw(*deep)[2], 1003);
}

}  // namespace
}  // namespace kelmiro::app::dsp
