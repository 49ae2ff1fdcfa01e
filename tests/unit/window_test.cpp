/*
 * Tests window weights and framing. The sigkernel generator fills an array from a window name and
 * maps names to type numbers. app::dsp::CreateWindow checks the name and the length before
 * building a window. Windowing16bitsValue multiplies a stretch of 16-bit samples, from a start
 * frame, by a window into an output frame, with zeros where the frame runs past the samples.
 */
#include "app/dsp/window.h"

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "sigkernel/winfun.h"

namespace kelmiro {
namespace {

// A size mismatch stops the check before any element is indexed.
void expectNear(const std::vector<double>& got, const std::vector<double>& want,
                const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-15) << what << " [" << i << "]";
}

TEST(WindowFunctions, GiveTheTableValues) {
  // s is the value the length-5 SINC window must take one step in from either end.
  const double s = 2 / std::numbers::pi;
  const struct {
    const char* name;
    int32_t n;
    std::vector<double> values;
  } cases[] = {
      {"HANNING", 5, {0, 0.5, 1, 0.5, 0}},
      {"HAMMING", 5, {0.08, 0.54, 1, 0.54, 0.08}},
      {"BLACKMAN", 5, {0, 0.34, 1, 0.34, 0}},
      {"SINC", 5, {0, s, 1, s, 0}},
      {"BARTLETT", 5, {0, 0.5, 1, 0.5, 0}},
      {"RECTANGULAR", 5, {1, 1, 1, 1, 1}},
      // The half length of an even Bartlett window is (n - 1) div 2: it ends below zero.
      {"BARTLETT", 4, {0, 1, 0, -1}},
      {"  HAMMING", 3, {0.08, 1, 0.08}},
      {"HAMMING ", 3, {1, 1, 1}},
      {"hamming", 3, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    // The fill of -7 exposes any element the generator leaves unwritten.
    std::vector<double> w(static_cast<size_t>(c.n), -7);
    sigkernel::winfun_generate_double(w.data(), c.n, c.name);
    expectNear(w, c.values, c.name);
  }
}

TEST(WindowFunctions, AreZeroOutsideTheWindowAndNamesMapToTypes) {
  // Each function takes an index and a length, and indices -1 and 8 fall outside a length-8
  // window, so both must give 0.
  for (const auto value :
       {sigkernel::winfun_rectangular, sigkernel::winfun_hanning, sigkernel::winfun_hamming,
        sigkernel::winfun_blackman, sigkernel::winfun_bartlett, sigkernel::winfun_sinc}) {
    EXPECT_EQ(value(-1, 8), 0);
    EXPECT_EQ(value(8, 8), 0);
  }
  // GetType skips leading spaces but not tabs. Every unmatched name, the empty one included, maps
  // to 0, the rectangular type, which is why "hamming" and "HAMMING " yield all ones above.
  EXPECT_EQ(sigkernel::GetType("HANNING"), 1);
  EXPECT_EQ(sigkernel::GetType("HAMMING"), 2);
  EXPECT_EQ(sigkernel::GetType("BLACKMAN"), 3);
  EXPECT_EQ(sigkernel::GetType("BARTLETT"), 4);
  EXPECT_EQ(sigkernel::GetType(" SINC"), 5);
  EXPECT_EQ(sigkernel::GetType("\tSINC"), 0);
  EXPECT_EQ(sigkernel::GetType("RECTANGULAR"), 0);
  EXPECT_EQ(sigkernel::GetType(""), 0);
}

TEST(WindowFunctions, GenerateDoubleRefusesAnEmptyList) {
  // An empty list throws instead of returning an empty window.
  EXPECT_THROW(sigkernel::GenerateDouble({}, "HAMMING"), std::logic_error);
}

TEST(CreateWindow, BuildsKnownWindowsAndRefusesUnknownNamesAndShortLengths) {
  // Unlike the generator, CreateWindow refuses names it does not know, lower case included,
  // instead of falling back to rectangular.
  const auto rectangular = app::dsp::CreateWindow("RECTANGULAR", 4);
  ASSERT_TRUE(rectangular.has_value());
  EXPECT_EQ(*rectangular, std::vector<double>(4, 1.0));

  const auto hanning = app::dsp::CreateWindow("HANNING", 5);
  ASSERT_TRUE(hanning.has_value());
  expectNear(*hanning, {0, 0.5, 1, 0.5, 0}, "HANNING");

  const auto gauss = app::dsp::CreateWindow("GAUSS", 4);
  ASSERT_FALSE(gauss.has_value());
  EXPECT_EQ(gauss.error().text, "error: unknown function name: GAUSS");
  EXPECT_EQ(app::dsp::CreateWindow("rectangular", 4).error().text,
            "error: unknown function name: rectangular");

  // Lengths whose formula divides by zero are refused instead of yielding NaN weights.
  const struct {
    const char* name;
    int64_t n;
  } refused[] = {{"HAMMING", 1},  {"HANNING", 0},     {"SINC", 1},           {"BLACKMAN", -3},
                 {"BARTLETT", 2}, {"RECTANGULAR", 0}, {"HAMMING", 1LL << 31}};
  // The smallest lengths accepted are 1 for RECTANGULAR, 2 for HAMMING and 3 for BARTLETT. 1 << 31
  // does not fit the int32_t length the generator takes, so it is refused too.
  for (const auto& c : refused) {
    const auto w = app::dsp::CreateWindow(c.name, c.n);
    ASSERT_FALSE(w.has_value()) << c.name << " " << c.n;
    EXPECT_EQ(w.error().text, std::string("error: invalid value: window ") + c.name + "; length " +
                                  std::to_string(c.n) + ";");
  }
  EXPECT_EQ(app::dsp::CreateWindow("RECTANGULAR", 1).value(), std::vector<double>{1});
  EXPECT_EQ(app::dsp::CreateWindow("BARTLETT", 3).value(), (std::vector<double>{0, 1, 0}));
  EXPECT_EQ(app::dsp::CreateWindow("HAMMING", 2).value().size(), 2u);
}

app::samples::SamplesPtr bufferOf(std::vector<double> values) {
  auto buffer = app::samples::CreateSamples(false, 16, static_cast<int64_t>(values.size())).value();
  buffer->AppendFrom16Bit(values);
  return buffer;
}

// Output element k is w[k] times the sample at start + k, or 0 where that index is outside the
// samples or k is past the window. Example: start 0 with w {1, 0.5, 2} gives 10, 20 * 0.5 = 10, 30
// * 2 = 60, then zeros.
TEST(Windowing16bitsValue, CutsOneWindowedFrameWithSilenceBeyondTheSamples) {
  const auto buffer = bufferOf({10, 20, 30});
  const struct {
    int64_t start;
    std::vector<double> w;
    size_t outLength;
    std::vector<double> frame;
  } cases[] = {
      {-2, {1, 1, 1, 1}, 4, {0, 0, 10, 20}},
      {2, {2, 1, 1}, 3, {60, 0, 0}},            // the last sample, then silence
      {0, {1, 0.5, 2}, 5, {10, 10, 60, 0, 0}},  // out longer than the window
      {1, {1, 1, 1, 1, 1}, 2, {20, 30}},        // the window cut to out's length
      {-4, {1, 1, 1, 1}, 4, {0, 0, 0, 0}},      // entirely before the first sample
      {-1, {1, 1}, 5, {0, 10, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<double> out(c.outLength, -1);
    ASSERT_TRUE(app::dsp::Windowing16bitsValue(*buffer, c.start, c.w, out).has_value()) << c.start;
    EXPECT_EQ(out, c.frame) << c.start;
  }
}

// The accepted start of -4 ends just before sample 0, so refusal begins one step earlier, at -5,
// and at any start at or past the last sample. An empty buffer is refused even at start 0.
TEST(Windowing16bitsValue, RefusesFramesThatDoNotReachTheSamples) {
  const auto buffer = bufferOf({10, 20, 30});
  std::vector<double> out(4);
  const std::vector<double> w(4, 1.0);
  EXPECT_EQ(app::dsp::Windowing16bitsValue(*buffer, 3, w, out).error().text,
            "error: invalid value: startFrm 3; length 3;");
  EXPECT_EQ(app::dsp::Windowing16bitsValue(*buffer, -5, w, out).error().text,
            "error: invalid value: startFrm -5; length 4;");
  const auto empty = bufferOf({});
  EXPECT_EQ(app::dsp::Windowing16bitsValue(*empty, 0, w, out).error().text,
            "error: invalid value: startFrm 0; length 0;");
}

}  // namespace
}  // namespace kelmiro
