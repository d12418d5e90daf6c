/*
 * Exercises the sweep operator on packed symmetric and dense matrices, followed by rounding,
 * rotations and quantiles. A sweep replaces a pivot row and column in place and updates the rest,
 * optionally carrying a right-hand side and a residual sum of squares along. Reverse sweeps undo
 * forward ones, and the tolerance and gated variants turn down pivots that have become too small.
 * Small matrices with hand-computed results show the sign conventions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/small_numeric.h"
#include "core/matrix/symm_matrix.h"

namespace {

// Builds [[a, b], [b, c]]; only the lower triangle is assigned, since both halves share storage.
SymmMatrix two(double a, double b, double c) {
  SymmMatrix s(2);
  s(0, 0) = a;
  s(1, 0) = b;
  s(1, 1) = c;
  return s;
}

TEST(Sweep, ForwardAndReverseWithRightHandSide) {
  SymmMatrix s = two(4, 2, 3);
  DblVector work(2), y(2);
  y[0] = 8;
  y[1] = 7;
  double rss = 30;
  // With pivot 4: -1/4 = -0.25, 2/4 = 0.5 and 3 - 2 * 2/4 = 2. The right-hand side becomes 8/4 = 2
  // and 7 - 2 * 2 = 3, and rss drops by 8 * 8/4 = 16 to 14.
  ASSERT_TRUE(s.Sweep(0, work, false, &y, &rss));
  EXPECT_DOUBLE_EQ(s(0, 0), -0.25);
  EXPECT_DOUBLE_EQ(s(1, 0), 0.5);
  EXPECT_DOUBLE_EQ(s(1, 1), 2.0);
  EXPECT_DOUBLE_EQ(y[0], 2.0);
  EXPECT_DOUBLE_EQ(y[1], 3.0);
  EXPECT_DOUBLE_EQ(rss, 14.0);
  ASSERT_TRUE(s.Sweep(0, work, true, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(s(0, 0), 4.0);
  EXPECT_DOUBLE_EQ(s(1, 0), 2.0);
  EXPECT_DOUBLE_EQ(s(1, 1), 3.0);
  SymmMatrix z = two(0, 1, 1);
  EXPECT_FALSE(z.Sweep(0, work, false, nullptr, nullptr));
  // A zero pivot makes the sweep fail, but it still clears the pivot's row and column.
  EXPECT_EQ(z(1, 0), 0.0);
}

TEST(Sweep, TolRangeAndPreview) {
  SymmMatrix s = two(2, 2, 2);  // the second variable copies the first
  // Sweeping the first pivot leaves 2 - 2 * 2/2 = 0 for the second, which the tolerance turns
  // down. The flag changes the result for the same matrix: 1 when true, 2 when false.
  EXPECT_EQ(s.SweepTol(IndexRange{0, 1, 1}, true, 1e-10), 1);
  EXPECT_EQ(s(1, 1), 0.0);
  SymmMatrix t = two(2, 2, 2);
  EXPECT_EQ(t.SweepTol(IndexRange{0, 1, 1}, false, 1e-10), 2);
  SymmMatrix u = two(4, 2, 3);
  EXPECT_EQ(u.SweepRange(IndexRange{0, -1, 1}, false, nullptr, nullptr), 0);
  SymmMatrix p(3);
  const double vals[] = {5, 1, 2, 4, 0.5, 3};
  for (int i = 0; i < 6; ++i) p.data[i] = vals[i];
  DblVector diag(3), col0(3), work(3);
  // The preview must leave p untouched, because the real sweep that follows starts from the same p
  // and has to give the same diagonal and first column.
  ASSERT_TRUE(diag.SweepPreview(col0, p, 2));
  ASSERT_TRUE(p.Sweep(2, work, false, nullptr, nullptr));
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(diag[j], p(j, j), 1e-15);
    EXPECT_NEAR(col0[j], p(j, 0), 1e-15);
  }
}

TEST(Sweep, GateRejectsCollinearPivots) {
  SymmMatrix s = two(1e-12, 0, 1);
  DblVector work(2), ref(2);
  ref[0] = ref[1] = 1;
  // The pivot is judged relative to its reference: 1e-12 is below 1e-8 * 1. With the last flag
  // true the rejected diagonal is also set to zero.
  EXPECT_FALSE(s.SweepGated(0, work, ref, 1e-8, false, nullptr, nullptr, true));
  EXPECT_EQ(s(0, 0), 0.0);
  SymmMatrix c = two(1, 0.9999999999, 1);
  EXPECT_TRUE(c.SweepGated(0, work, ref, 1e-8, false, nullptr, nullptr, false));
  // After the first sweep the second pivot is 1 - 0.9999999999^2, about 2e-10, and falls below the
  // 1e-8 gate.
  EXPECT_FALSE(c.SweepGated(1, work, ref, 1e-8, false, nullptr, nullptr, false));
  ClearError();
  SymmMatrix in = two(4, 2, 3);
  // A forward sweep of a positive pivot leaves a negative diagonal, so a reverse sweep that finds
  // 4 there is refused with error 1348.
  EXPECT_FALSE(in.SweepGated(0, work, ref, 1e-8, true, nullptr, nullptr, false));
  EXPECT_EQ(ErrorCode(), 1348);
  ClearError();
}

TEST(Sweep, BorderCompletesAPartitionedSweep) {
  const int n = 4, a = 2;
  SymmMatrix s(n);
  const double vals[] = {5, 1, 0.5, 0.2, 4, 0.3, 0.1, 3, 0.4, 2};
  for (int i = 0; i < 10; ++i) s.data[i] = vals[i];
  SymmMatrix full;
  s.Copy(full);
  EXPECT_EQ(full.SweepRange(IndexRange{2, 3, 1}, false, nullptr, nullptr), 0);
  // The trailing block swept on its own, then the border completed.
  SymmMatrix part;
  s.Copy(part);
  SymmMatrix block(2);
  block(0, 0) = s(2, 2);
  block(1, 0) = s(3, 2);
  block(1, 1) = s(3, 3);
  EXPECT_EQ(block.SweepRange(IndexRange{0, 1, 1}, false, nullptr, nullptr), 0);
  part(2, 2) = block(0, 0);
  part(3, 2) = block(1, 0);
  part(3, 3) = block(1, 1);
  // Only the trailing 2-by-2 block has been swept so far. This step updates the leading rows and
  // the border, after which all elements must agree with sweeping pivots 2 and 3 in the full
  // matrix.
  part.SweepBorder(n - a, a);
  for (long i = 0; i < part.Size(); ++i) EXPECT_NEAR(part.data[i], full.data[i], 1e-14) << i;
}

TEST(Sweep, DensePivotAndItsReverse) {
  DblMatrix m(2, 2);
  m(0, 0) = 2;
  m(1, 0) = 1;
  m(0, 1) = 1;
  m(1, 1) = 3;
  // With pivot 2 the column entry becomes 1/2, the row entry -1/2 and the remaining element 3 - 1
  // * 1/2 = 2.5. A true flag swaps the two signs.
  ASSERT_TRUE(m.SweepPivot(0, 0, false, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(m(0, 0), 0.5);
  EXPECT_DOUBLE_EQ(m(1, 0), 0.5);
  EXPECT_DOUBLE_EQ(m(0, 1), -0.5);
  EXPECT_DOUBLE_EQ(m(1, 1), 2.5);
  // Each sign convention is an involution: pivoting twice on the same element restores A.
  ASSERT_TRUE(m.SweepPivot(0, 0, false, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(m(0, 0), 2.0);
  EXPECT_DOUBLE_EQ(m(1, 0), 1.0);
  EXPECT_DOUBLE_EQ(m(0, 1), 1.0);
  EXPECT_DOUBLE_EQ(m(1, 1), 3.0);
  ASSERT_TRUE(m.SweepPivot(0, 0, true, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(m(1, 0), -0.5);
  EXPECT_DOUBLE_EQ(m(0, 1), 0.5);
  ASSERT_TRUE(m.SweepPivot(0, 0, true, nullptr, nullptr));
  EXPECT_DOUBLE_EQ(m(1, 0), 1.0);
  EXPECT_DOUBLE_EQ(m(1, 1), 3.0);
  DblMatrix z(1, 1);
  z(0, 0) = 0;
  EXPECT_FALSE(z.SweepPivot(0, 0, false, nullptr, nullptr));
}

TEST(SmallNumeric, RoundingAndRotations) {
  EXPECT_DOUBLE_EQ(floor_digits(2.567, 2), 2.56);
  // Rounding goes toward minus infinity, not toward zero.
  EXPECT_DOUBLE_EQ(floor_digits(-2.561, 2), -2.57);
  EXPECT_DOUBLE_EQ(floor_digits(1234, -2), 1200);
  EXPECT_TRUE(is_na(floor_digits_na(na_value(), 2)));
  EXPECT_TRUE(is_na(floor_digits_na(2.5, na_value())));
  // A fractional digit count is truncated, so 1.9 means one digit.
  EXPECT_DOUBLE_EQ(floor_digits_na(2.567, 1.9), 2.5);
  double a = -3, b = 0, c = 0, s = 0;
  // The returned length is kept nonnegative, so a negative a with b = 0 moves its sign into c.
  EXPECT_EQ(givens_nonneg(&a, &b, &c, &s), 3.0);
  EXPECT_EQ(c, -1.0);
  EXPECT_EQ(s, 0.0);
  const double p = 2, q = 1;
  hyperbolic_rotation(&c, &s, &p, &q);
  EXPECT_DOUBLE_EQ(c, 2 / std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(s, 1 / std::sqrt(3.0));
}

TEST(VecQuantile, Definitions) {
  DblVector v(3);
  v[0] = 3;
  v[1] = 1;
  v[2] = 2;
  EXPECT_EQ(VecQuantile(v, 0.5, 2, false), 2.0);
  EXPECT_TRUE(is_na(VecQuantile(v, 0.9, 2, false)));
  // Sorted, the values are 1, 2, 3; 0.75 * (3 - 1) = 1.5 steps past the smallest lies halfway
  // between 2 and 3.
  EXPECT_DOUBLE_EQ(VecQuantile(v, 0.75, 5, false), 2.5);
  EXPECT_EQ(v[0], 3.0);  // the caller's vector is not reordered
}

}  // namespace
