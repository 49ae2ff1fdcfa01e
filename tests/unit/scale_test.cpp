/*
 * Checks the pixel and row mappings: the full-scale reference level, linear and logarithmic
 * value-to-pixel conversion with its rounding, and frequency-to-row placement counted from the
 * top. It also checks the tests that refuse a frequency range before it is drawn.
 */
#include "app/scale/scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelmiro::app::scale {
namespace {

TEST(FullScale, IsTheLevelOfAFullScale16BitSignal) {
  EXPECT_NEAR(FullScaleDb, 90.30899869919436, 1e-13);
  // Both the literal and 20·log10(32768), the level of the largest 16-bit magnitude, must agree
  // with the constant to 1e-13.
  EXPECT_NEAR(FullScaleDb, 20 * std::log10(32768.0), 1e-13);
}

TEST(ScaleMapping, MapsLinearlyAndLogarithmically) {
  const Scale linear{.pxLen = 100, .minVal = 0, .maxVal = 50};
  EXPECT_EQ(linear.Val2Px(25), 50);
  EXPECT_EQ(linear.Px2Val(50), 25);
  EXPECT_EQ(linear.Val2Px(0), 0);
  EXPECT_EQ(linear.Val2Px(50), 100);
  // Truncation after adding 0.5: the nearest pixel above zero, toward zero below it.
  const Scale thirds{.pxLen = 10, .minVal = 0, .maxVal = 3};
  EXPECT_EQ(thirds.Val2Px(1), 3);    // 3.33
  EXPECT_EQ(thirds.Val2Px(2), 7);    // 6.67
  EXPECT_EQ(thirds.Val2Px(-1), -2);  // -3.33 + 0.5
  // A zero-width range maps every value to pixel 0, and so does the reversed range below.
  EXPECT_EQ((Scale{.pxLen = 100, .minVal = 7, .maxVal = 7}).Val2Px(123), 0);
  EXPECT_EQ((Scale{.pxLen = 100, .minVal = 9, .maxVal = 7}).Val2Px(8), 0);

  const Scale log{.pxLen = 200, .minVal = 100, .maxVal = 10000, .isLog = true};
  // log10 turns 100 ... 10000 into 2 ... 4, so 1000 sits at 3, halfway across 200 px: pixel 100.
  EXPECT_EQ(log.Val2Px(1000), 100);
  EXPECT_EQ(log.logVal2Px(100), 0);
  EXPECT_EQ(log.logVal2Px(10000), 200);
  EXPECT_NEAR(log.Px2Val(100), 1000, 1e-9);
  EXPECT_NEAR(log.Px2logVal(200), 10000, 1e-9);
}

TEST(Hz2Row, PlacesFrequenciesOnRowsFromTheTop) {
  EXPECT_EQ(Hz2Row(500, 0, 1000, 100, false), 50);
  // Row 0 is the top, so 0 Hz lands on the last row, 99, and values outside the range clamp to the
  // nearest edge row; on the log axis 1000 Hz is halfway down 200 rows.
  EXPECT_EQ(Hz2Row(0, 0, 1000, 100, false), 99);
  EXPECT_EQ(Hz2Row(-5, 0, 1000, 100, false), 99);
  EXPECT_EQ(Hz2Row(1000, 0, 1000, 100, false), 0);
  EXPECT_EQ(Hz2Row(2000, 0, 1000, 100, false), 0);
  EXPECT_EQ(Hz2Row(999, 0, 1000, 100, false), 0);  // floor(0.1)
  EXPECT_EQ(Hz2Row(1, 0, 1000, 100, false), 99);   // floor(99.9)
  EXPECT_EQ(Hz2Row(1000, 100, 10000, 200, true), 100);
  EXPECT_EQ(Hz2Row(100, 100, 10000, 200, true), 199);
}

// With the third argument true, a zero minimum or a 0.5 Hz maximum is refused; with the fourth
// true, equal or reversed bounds are refused, while without it they pass.
TEST(Hz2RowCheck, RefusesRangesThatCannotBeDrawn) {
  EXPECT_EQ(Hz2RowCheck(0, 1000, true, false).error().text,
            "error: invalid value: min 0Hz; max 1000Hz");
  EXPECT_EQ(Hz2RowCheck(100, 0.5, true, false).error().text,
            "error: invalid value: min 100Hz; max 0.5Hz");
  EXPECT_TRUE(Hz2RowCheck(0, 1000, false, true).has_value());
  EXPECT_TRUE(Hz2RowCheck(1000, 1000, false, false).has_value());
  EXPECT_EQ(Hz2RowCheck(1000, 1000, false, true).error().text,
            "error: invalid value: min 1000Hz; max 1000Hz");
  EXPECT_FALSE(Hz2RowCheck(2000, 1000, true, true).has_value());
  EXPECT_TRUE(Hz2RowCheck(2000, 1000, true, false).has_value());
  EXPECT_TRUE(Hz2RowCheck(1, 8000, true, true).has_value());
}

}  // namespace
}  // namespace kelmiro::app::scale
