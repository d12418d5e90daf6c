/*
 * Checks complete axis setups, from data range to ends, ticks and label format, and then the small
 * helpers alone. The expected ends show how margin, mode and tick step act together.
 */
#include "libs/common/timescale/double_scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tabrix::scale {
namespace {

TEST(DoubleScale, EqualBoundsGetAForcedMargin) {
  DoubleScale s;
  // Mode 1 and margin 0 are both overridden for equal bounds, which is why the ends still move
  // apart to 4 and 6.
  s.Setup(5, 5, false, false, 6, 1, 0, false);
  EXPECT_DOUBLE_EQ(s.min(), 4);
  EXPECT_DOUBLE_EQ(s.max(), 6);
  EXPECT_EQ(s.TickCount(), 5);
  EXPECT_DOUBLE_EQ(s.TickValue(0), 4);
  EXPECT_DOUBLE_EQ(s.TickValue(4), 6);
  EXPECT_EQ(s.label_format().letter, 'f');
  EXPECT_EQ(s.label_format().precision, 1);  // steps of 0.5
}

TEST(DoubleScale, MarginThenEndsAtOuterTicks) {
  DoubleScale s;
  // The margin first gives -3.7 to 40.7; ticks every 5 then run from 0 to 40, and mode 0 pulls
  // both ends in to them.
  s.Setup(0, 37, false, false, 10, 0, 0.1, true);
  EXPECT_DOUBLE_EQ(s.min(), 0);
  EXPECT_DOUBLE_EQ(s.max(), 40);
  ASSERT_EQ(s.TickCount(), 9);
  EXPECT_DOUBLE_EQ(s.TickValue(0), 0);
  EXPECT_DOUBLE_EQ(s.TickValue(8), 40);
  EXPECT_DOUBLE_EQ(s.Position(10), 0.25);
  EXPECT_DOUBLE_EQ(s.ValueAt(0.25), 10);
  EXPECT_EQ(s.label_format().precision, 0);
}

TEST(DoubleScale, ReversedAndLogarithmic) {
  DoubleScale r;
  r.Setup(0, 10, false, true, 6, 1, 0, false);
  EXPECT_DOUBLE_EQ(r.Position(0), 1);
  EXPECT_DOUBLE_EQ(r.Position(10), 0);
  DoubleScale l;
  l.Setup(1, 1e6, true, false, 10, 1, 0, false);
  // 1000 is half of the six decades, hence the middle.
  EXPECT_NEAR(l.Position(1000), 0.5, 1e-12);
  ASSERT_EQ(l.TickCount(), 7);
  EXPECT_DOUBLE_EQ(l.TickValue(0), 1);
  EXPECT_DOUBLE_EQ(l.TickValue(6), 1e6);
  EXPECT_NEAR(l.ValueAt(0.5), 1000, 1e-9);
}

TEST(DoubleScale, NaBoundsGiveTheUnitRange) {
  DoubleScale s;
  // One NaN end is enough to discard the valid 3 as well.
  s.SetRange(std::nan(""), 3, true, true);
  EXPECT_EQ(s.min(), 1);
  EXPECT_EQ(s.max(), 1);
}

TEST(DoubleScaleHelpers, DigitsAndSteps) {
  EXPECT_EQ(decimal_digits(0.5), 1);
  EXPECT_EQ(decimal_digits(1000), 3);
  EXPECT_EQ(decimal_digits(1001), 4);
  double step = 2;
  int e = 0;
  const double expected[] = {1, 0.5, 0.25, 1};
  // The fourth step passes from 0.25 to 1 with the exponent lowered, so 2.5 is followed by 1 and
  // not by 2.
  for (double want : expected) {
    nice_step_next(step, e);
    EXPECT_EQ(step, want);
  }
  EXPECT_EQ(e, -1);
}

}  // namespace
}  // namespace tabrix::scale
