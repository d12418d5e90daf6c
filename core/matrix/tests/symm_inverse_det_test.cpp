/*
 * Checks inverses, determinants, factorizations, quadratic forms and traces of packed symmetric
 * matrices. Positive definite input can go through Cholesky, while indefinite input needs an LDL
 * factorization, and near-singular input gives NaN results together with error 15. Determinants
 * come back as a mantissa and a power of two so that large products do not overflow. Expected
 * values are worked out by hand on small matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/tests/symm_literals.h"
#include "core/matrix/vectors.h"

namespace {

// The error code outlives a single call, so it is cleared on both sides of each test to keep one
// test's expected error out of the next.
class SymmInverseDet : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(SymmInverseDet, InvertTakesCholeskyOrLdlRoute) {
  SymmMatrix out;
  symm_invert(out, packed(3, {4, 2, 0.6, 2, 5, 1, 0.6, 1, 3}), kDefaultRcondTol);
  EXPECT_EQ(ErrorCode(), 0);
  // The determinant is 44.6, so this element is its cofactor 5 * 3 - 1 * 1 = 14 divided by 44.6.
  EXPECT_NEAR(out(0, 0), 0.31390135, 1e-8);
  EXPECT_NEAR(out(1, 0), -0.12107623, 1e-8);
  EXPECT_NEAR(out(2, 2), 0.35874439, 1e-8);

  // The determinant is 1 - 4 = -3, so Cholesky cannot apply; the inverse still succeeds and no
  // error may remain from the failed route.
  symm_invert(out, packed(2, {1, 2, 2, 1}), kDefaultRcondTol);  // indefinite
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_NEAR(out(0, 0), -1.0 / 3, 1e-15);
  EXPECT_NEAR(out(1, 0), 2.0 / 3, 1e-15);
  EXPECT_NEAR(out(1, 1), -1.0 / 3, 1e-15);
}

TEST_F(SymmInverseDet, InvertRejectsNearSingularWithNa) {
  struct Case {
    const char* name;
    SymmMatrix s;
    double tol;
  } cases[] = {
      {"singular", packed(2, {1, 1, 1, 1}), kDefaultRcondTol},
      {"below threshold", packed(2, {1, 0, 0, 1e-17}), kDefaultRcondTol},
  };
  for (auto& c : cases) {
    // Without this the second case could pass on the error left by the first.
    ClearError();
    SymmMatrix out;
    symm_invert(out, c.s, c.tol);
    EXPECT_EQ(ErrorCode(), 15) << c.name;  // "Near singular matrix"
    for (long k = 0; k < out.Size(); ++k) EXPECT_TRUE(std::isnan(out.data[k])) << c.name;
  }
  ClearError();
  SymmMatrix out;
  symm_invert(out, packed(2, {1, 0, 0, 1e-17}), 0.0);  // tol 0 inverts whatever factors
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_NEAR(out(1, 1), 1e17, 1e2);
}

TEST_F(SymmInverseDet, CholeskyCheckedRaisesForIndefinite) {
  SymmMatrix out;
  // The factor is 2, then 2/2 = 1, then sqrt(5 - 1) = 2. There is no LDL fallback here: the
  // indefinite matrix below raises error 15.
  symm_cholesky_checked(out, packed(2, {4, 2, 2, 5}), kDefaultRcondTol);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_DOUBLE_EQ(out(0, 0), 2.0);
  EXPECT_DOUBLE_EQ(out(1, 0), 1.0);
  EXPECT_DOUBLE_EQ(out(1, 1), 2.0);
  symm_cholesky_checked(out, packed(2, {1, 2, 2, 1}), kDefaultRcondTol);
  EXPECT_EQ(ErrorCode(), 15);
}

TEST_F(SymmInverseDet, DeterminantsAsMantissaAndExponent) {
  struct Case {
    const char* name;
    SymmMatrix s;
    double m;
    int e;
  } cases[] = {
      {"diag(4, 9) = 36", packed(2, {4, 0, 0, 9}), 1.125, 5},
      {"swap = -1 (LDL, 2-by-2 block)", packed(2, {0, 1, 1, 0}), -0.5, 1},
      {"singular", packed(2, {1, 1, 1, 1}), 0.0, 0},
  };
  for (auto& c : cases) {
    // The starting values of -9 show that both outputs are written, even for a zero determinant.
    double m = -9;
    int e = -9;
    symm_det(&m, &e, c.s);
    // The value is m * 2^e, as in 1.125 * 2^5 = 36. The split depends on the route: symm_det_chol
    // gives the same 36 as 0.5625 * 2^6, so the two parts only have meaning together.
    EXPECT_DOUBLE_EQ(m, c.m) << c.name;
    EXPECT_EQ(e, c.e) << c.name;
  }
  double m = 0;
  int e = 0;
  SymmMatrix spd = packed(3, {4, 2, 0.6, 2, 5, 1, 0.6, 1, 3});
  symm_det(&m, &e, spd);
  // Expanding along the first row: 4 * 14 - 2 * 5.4 + 0.6 * (2 - 3) = 44.6.
  EXPECT_NEAR(std::ldexp(m, e), 44.6, 1e-12);  // cofactor expansion
  EXPECT_NEAR(spd.LogDet(), std::log(44.6), 1e-13);
  SymmMatrix indefinite = packed(2, {1, 2, 2, 1});
  EXPECT_TRUE(std::isinf(indefinite.LogDet()));
}

TEST_F(SymmInverseDet, LdlDeterminantAvoidsOverflow) {
  // The determinant 2^1200 is beyond the range of a double, yet it fits as 0.5 * 2^1201.
  SymmMatrix s = packed(2, {std::ldexp(1.0, 600), 0, 0, std::ldexp(1.0, 600)});
  IntVector piv(2);
  // Factoring works in place: s and piv together are the input of symm_det_ldl, so this must
  // succeed first.
  ASSERT_EQ(s.FactorLDL(piv, nullptr), 0);
  double m = 0;
  int e = 0;
  symm_det_ldl(&m, &e, s, piv);
  EXPECT_DOUBLE_EQ(m, 0.5);
  EXPECT_EQ(e, 1201);
  // The determinant of an empty matrix is the empty product, 1.
  SymmMatrix empty(0);
  IntVector none(0);
  symm_det_ldl(&m, &e, empty, none);
  EXPECT_DOUBLE_EQ(std::ldexp(m, e), 1.0);
}

TEST_F(SymmInverseDet, SingularLdlReportsZeroCondition) {
  SymmMatrix s = packed(2, {1, 1, 1, 1});
  IntVector piv(2);
  double rcond = 1;
  EXPECT_GT(s.FactorLDL(piv, &rcond), 0);
  EXPECT_EQ(rcond, 0.0);
}

TEST_F(SymmInverseDet, PseudoDeterminantFromFactor) {
  // The input is already a factor with diagonal 2, 0, 3. Its determinant is the product of the
  // squares, so 0; with the last flag true the zero is left out, giving 4 * 9 = 36 = 0.5625 * 2^6.
  SymmMatrix l = packed(3, {2, 0, 0, 0, 0, 0, 0, 0, 3});
  double m = 0;
  int e = 0;
  symm_det_chol(&m, &e, l, -1, false);
  EXPECT_EQ(m, 0.0);
  symm_det_chol(&m, &e, l, -1, true);
  EXPECT_DOUBLE_EQ(m, 0.5625);
  EXPECT_EQ(e, 6);
}

TEST_F(SymmInverseDet, UnpivotedLdl) {
  SymmMatrix s = packed(2, {4, 2, 2, 3});
  // D replaces the diagonal and L the elements below it, with its unit diagonal implied: 2/4 = 0.5
  // and 3 - 0.5 * 0.5 * 4 = 2.
  EXPECT_EQ(s.FactorLDLNoPivot(), 0);
  EXPECT_DOUBLE_EQ(s(0, 0), 4.0);
  EXPECT_DOUBLE_EQ(s(1, 0), 0.5);
  EXPECT_DOUBLE_EQ(s(1, 1), 2.0);
  SymmMatrix swap = packed(2, {0, 1, 1, 0});
  // This matrix is invertible, but its first pivot is zero and without pivoting the factorization
  // cannot go on.
  EXPECT_EQ(swap.FactorLDLNoPivot(), 1);
}

TEST_F(SymmInverseDet, InverseQuadraticForm) {
  EXPECT_DOUBLE_EQ(packed(2, {1, 0, 0, 1}).InvQuadForm(vec({3, 4}), kDefaultRcondTol), 25.0);
  // [[1, 2], [2, 1]]^-1 (1, 0)' = (-1/3, 2/3)': the LDL branch.
  EXPECT_NEAR(packed(2, {1, 2, 2, 1}).InvQuadForm(vec({1, 0}), kDefaultRcondTol), -1.0 / 3, 1e-15);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(std::isnan(packed(2, {1, 1, 1, 1}).InvQuadForm(vec({1, 0}), kDefaultRcondTol)));
  EXPECT_EQ(ErrorCode(), 15);
}

TEST_F(SymmInverseDet, TraceOfProductBothWays) {
  // One even and one odd order are tried, each against the plain double loop.
  for (int n : {10, 11}) {
    SymmMatrix s(n), t(n);
    double naive = 0.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        s(i, j) = 1.0 + i - 0.5 * j;
        t(i, j) = 0.25 * (i + 1) * (j + 2);
      }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) naive += s(i, j) * t(j, i);
    // The tolerance scales with the sum, as the two methods may add in a different order and round
    // differently.
    EXPECT_NEAR(s.TraceProd(t), naive, 1e-9 * std::fabs(naive)) << n;
  }
}

}  // namespace
