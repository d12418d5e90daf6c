/*
 * Pins the spacing, first index and count that the tick searches return for ranges worked out by
 * hand, including an empty range, one whose width overflows, and a negative range.
 */
#include "libs/common/timescale/axis_ticks.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace tabrix::scale {
namespace {

TEST(LinearTicks, InnerAndCovering) {
  LinearTicks t = linear_ticks(10, 0, 37, true);
  EXPECT_EQ(t.mantissa, 0.5);
  EXPECT_EQ(t.exponent, 1);  // spacing 5
  EXPECT_EQ(t.first, -1);
  EXPECT_EQ(t.count, 9);     // ticks 0, 5, ..., 35
  // Spacing 2.5 would need only four bins, but 2 still fits the limit of five and is finer, so it
  // wins.
  t = linear_ticks(5, 0.3, 9.7, false);
  EXPECT_EQ(t.mantissa, 2);
  EXPECT_EQ(t.exponent, 0);
  EXPECT_EQ(t.first, 0);
  EXPECT_EQ(t.count, 5);     // bins from 0, 2, 4, 6, 8
  t = linear_ticks(5, 3, 3, true);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.mantissa, 0);
  t = linear_ticks(10, -DBL_MAX, DBL_MAX, true);
  EXPECT_GE(t.exponent, 308);
  t = linear_ticks(6, 0.001, 0.0042, true);  // spacing 0.0005: 0.001 .. 0.004 is 7 ticks > 6 -> 0.001
  EXPECT_DOUBLE_EQ(t.mantissa * std::pow(10.0, t.exponent), 0.001);
}

TEST(LogTicks, DecadesAndPowersOfTwo) {
  LogTicks t = log_ticks(10, 1, 1e6);
  EXPECT_EQ(t.step, 10);
  EXPECT_EQ(t.exponent, 0);
  EXPECT_EQ(t.first, -1);
  EXPECT_EQ(t.count, 8);
  // Only 1 and 10 are decades within 1 to 50, fewer than the three needed, so powers of 2 take
  // over.
  t = log_ticks(10, 1, 50);
  EXPECT_EQ(t.step, 2);
  EXPECT_EQ(t.first, -1);
  EXPECT_EQ(t.count, 7);  // 1, 2, 4, 8, 16, 32
  // The mirrored range gives the same ticks as its positive twin; the sign is left to the caller.
  LogTicks neg = log_ticks(10, -100, -1);
  LogTicks pos = log_ticks(10, 1, 100);
  EXPECT_EQ(neg.count, pos.count);
  EXPECT_EQ(neg.step, pos.step);
}

}  // namespace
}  // namespace tabrix::scale
