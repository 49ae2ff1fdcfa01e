/*
 * Fixes three text helpers: formatShortest's switch between plain and exponent notation, the
 * placeholders formatMessage fills, and roundHalfAway's treatment of exact halves.
 */
#include "util/text_format.h"

#include <gtest/gtest.h>

#include "util/rounding.h"

namespace kelmiro::util {
namespace {

// Plain notation runs from 1e-4 to 999999. Below and above that range the exponent carries a sign
// and at least two digits, and long values keep every digit they need.
TEST(FormatShortest, PrintsTheShortestExactFormWithExponentOutsideTheMiddleRange) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {1e-4, "0.0001"},
      {1e-5, "1e-05"},
      {999999, "999999"},
      {1e6, "1e+06"},
      {1.5e6, "1.5e+06"},
      {1e21, "1e+21"},
      {335.3729374730818, "335.3729374730818"},
      {-1.25e-7, "-1.25e-07"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatShortest(c.value), c.text) << c.value;
}

// %v prints a double in the shortest form (2.0 gives "2"), %f keeps six decimals and %% gives one
// percent sign.
TEST(FormatMessage, FillsTheSystemsPlaceholders) {
  EXPECT_EQ(formatMessage("error: invalid value: start frame %d; end frame %d;", 3, -1),
            "error: invalid value: start frame 3; end frame -1;");
  EXPECT_EQ(formatMessage("error: invalid value: start %vs; end %vs;", 0.5, 2.0),
            "error: invalid value: start 0.5s; end 2s;");
  EXPECT_EQ(formatMessage("error: %s is not wav file", "a.WAV"), "error: a.WAV is not wav file");
  EXPECT_EQ(formatMessage("error: invalid value: %f", 1.5), "error: invalid value: 1.500000");
  EXPECT_EQ(formatMessage("100%% %d", 7), "100% 7");
}

TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(roundHalfAway(0.5), 1);
  EXPECT_EQ(roundHalfAway(-0.5), -1);
  // 2.4999999 stays at 2: only exact halves move away from zero.
  EXPECT_EQ(roundHalfAway(2.4999999), 2);
  EXPECT_EQ(roundHalfAway(-2.5), -3);
}

}  // namespace
}  // namespace kelmiro::util
