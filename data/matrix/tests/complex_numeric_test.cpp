/*
 * Checks the scalar numeric helpers against values worked out by hand: comparisons and logic with
 * NA, complex arithmetic, rounding, inverse trigonometry, polynomial roots and the complex array.
 * Failing helpers are expected to return NA and also to leave a code in the shared error state. A
 * test that goes on after such a failure therefore clears the error first, or the next check could
 * see the old code.
 */
#include <cmath>
#include <numbers>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/matrix/complex_numeric.h"
#include "data/workfile/matrix/na_compare.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

using NumericHelperTest = MatrixTest;

TEST_F(NumericHelperTest, NAAwareComparisons) {
  EXPECT_TRUE(IsNA(cmp_eq(dNA, dNA)));
  EXPECT_EQ(cmp_eq_na_equal(dNA, dNA), 1.0);
  EXPECT_EQ(is_eq_na_equal(dNA, 3), 0);
  EXPECT_EQ(cmp_ne_na_equal(dNA, 3), 1.0);
  EXPECT_EQ(is_ge(dNA, 1), 0);
  EXPECT_TRUE(IsNA(cmp_ge(dNA, 1)));
  EXPECT_EQ(cmp_lt(1, 2), 1.0);
}

TEST_F(NumericHelperTest, ThreeValuedLogic) {
  struct Case { double x, y, andResult, orResult; };
  // Any non-zero number counts as true, -1 included. An NA is overruled only by a true operand of
  // OR; NA and 0 stays NA, although the 0 alone could settle it.
  const Case cases[] = {
      {dNA, 1, dNA, 1}, {dNA, 0, dNA, dNA}, {1, dNA, dNA, 1}, {dNA, dNA, dNA, dNA},
      {2, -1, 1, 1},    {0, 3, 0, 1},       {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const double a = na_and(c.x, c.y), o = na_or(c.x, c.y);
    // An expected NA is tested with IsNA, so the check does not rest on how NA behaves under ==.
    EXPECT_TRUE(IsNA(c.andResult) ? IsNA(a) : a == c.andResult) << c.x << " and " << c.y;
    EXPECT_TRUE(IsNA(c.orResult) ? IsNA(o) : o == c.orResult) << c.x << " or " << c.y;
  }
}

TEST_F(NumericHelperTest, ComplexClosedForms) {
  const Complex q = complex_divide({1, 2}, {3, 4});  // (1+2i)/(3+4i) = (11 + 2i)/25
  EXPECT_DOUBLE_EQ(q.re, 0.44);
  EXPECT_DOUBLE_EQ(q.im, 0.08);
  const Complex r = complex_reciprocal({0, 2});      // 1/(2i) = -i/2
  EXPECT_DOUBLE_EQ(r.re, 0.0);
  EXPECT_DOUBLE_EQ(r.im, -0.5);
  // (3 - 8) + (4 + 6)i = -5 + 10i.
  const Complex p = complex_multiply({1, 2}, {3, 4});
  EXPECT_EQ(p.re, -5);
  EXPECT_EQ(p.im, 10);
  EXPECT_EQ(complex_modulus({3, 4}), 5);
  const Complex s = complex_sqrt({-4, 0});
  EXPECT_EQ(s.re, 0);
  EXPECT_EQ(s.im, 2);
  // A negative zero imaginary part must not flip the root to -2i, as the sign rule of the C
  // library's csqrt would.
  const Complex negZero = complex_sqrt({-4, -0.0});
  EXPECT_EQ(negZero.im, 2);
  const Complex s2 = complex_sqrt({3, 4});           // sqrt(3+4i) = 2+i
  EXPECT_DOUBLE_EQ(s2.re, 2);
  EXPECT_DOUBLE_EQ(s2.im, 1);
}

TEST_F(NumericHelperTest, ComplexErrors) {
  EXPECT_TRUE(IsNA(complex_modulus({dNA, 1})));
  EXPECT_EQ(ErrorCode(), kErrComplexNA);
  ClearError();
  // 1e101 is far inside the range of a double, so this pins a limit of the helper's own.
  const Complex big = complex_multiply({1e101, 0}, {1, 0});
  EXPECT_EQ(ErrorCode(), kErrMathOverflow);
  EXPECT_TRUE(IsNA(big.re));
}

TEST_F(NumericHelperTest, RoundSignificant) {
  EXPECT_EQ(round_significant(123456, 2, 0), 120000);
  EXPECT_DOUBLE_EQ(round_significant(-0.456, 2, 0), -0.46);
  EXPECT_EQ(round_significant(100, 1, 0), 100);
  // 0.001 is smaller than the third argument, 0.01, and is expected to come back as 0.
  EXPECT_EQ(round_significant(0.001, 3, 0.01), 0);
  EXPECT_DOUBLE_EQ(round_significant(0.0123, 2, 0), 0.01);
  EXPECT_TRUE(IsNA(round_significant(dNA, 2, 0)));
}

TEST_F(NumericHelperTest, InverseTrigonometry) {
  EXPECT_DOUBLE_EQ(acot_value(1), std::numbers::pi / 4);
  EXPECT_DOUBLE_EQ(asec_value(2), std::numbers::pi / 3);
  // acsc(-2) = asin(-1/2) = -pi/6. An argument inside (-1, 1), such as 0.5 below, has no real arc
  // cosecant.
  EXPECT_DOUBLE_EQ(acsc_value(-2), -std::numbers::pi / 6);
  EXPECT_TRUE(IsNA(acsc_value(0.5)));
  EXPECT_EQ(ErrorCode(), kErrArgumentRange);
  ClearError();
  EXPECT_TRUE(IsNA(asec_value(dNA)));
  EXPECT_EQ(ErrorCode(), kErrArgumentRange);
}

TEST_F(NumericHelperTest, PolynomialRoots) {
  // Coefficients run from the constant term upwards. The root arrays have one element more than
  // the degree because roots are numbered from 1.
  const Complex quadratic[] = {{2, 0}, {-3, 0}, {1, 0}};  // 2 - 3z + z^2
  Complex roots[3];
  poly_roots(quadratic, 2, roots, true);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_NEAR(roots[1].re, 1, 1e-12);
  EXPECT_NEAR(roots[2].re, 2, 1e-12);
  EXPECT_EQ(roots[1].im, 0);
  EXPECT_EQ(roots[2].im, 0);
  const Complex cubic[] = {{1, 0}, {0, 0}, {0, 0}, {1, 0}};  // z^3 + 1: -1 and 1/2 ± i sqrt(3)/2
  Complex r3[4];
  poly_roots(cubic, 3, r3, true);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_NEAR(r3[1].re, -1, 1e-12);
  EXPECT_NEAR(r3[2].re, 0.5, 1e-12);
  // The complex pair shares its real part, so sorting does not settle which sign comes first; only
  // the size and the opposite signs are checked.
  EXPECT_NEAR(std::fabs(r3[2].im), std::sqrt(3.0) / 2, 1e-12);
  EXPECT_NEAR(r3[2].im, -r3[3].im, 1e-12);
}

TEST_F(NumericHelperTest, ComplexArrayStartsAtZero) {
  complexArray a(3);
  // Three complex numbers count as six doubles, a real and an imaginary part for each.
  EXPECT_EQ(a.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.Values()[i], 0.0);
  a.Set(1, {2, 3});
  EXPECT_EQ(a.Get(1).im, 3);
}

}  // namespace
