/*
 * Checks the Cholesky family on matrices small enough to verify by hand, against separately
 * computed values, or by multiplying the result back. The factor routines overwrite their matrix,
 * and the inverse and solve routines expect that factor, so the order is factor first, then invert
 * or solve, with a copy or a rebuilt matrix for the comparison. Return codes are tested as closely
 * as numbers, since they tell a failing column from a count of rejected ones. The error state is
 * shared between calls, so the test that raises an error clears it before and after.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "core/matrix/blas.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_band_matrix.h"
#include "core/matrix/symm_matrix.h"

namespace {

// Packed lower from a full row-major list.
SymmMatrix packed(int n, std::initializer_list<double> full) {
  // The iterator advances over all n * n entries but only those with i >= j are stored, so the
  // list must be complete even though its upper half is ignored.
  SymmMatrix s(n);
  auto it = full.begin();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j, ++it)
      if (i >= j) s(i, j) = *it;
  return s;
}

// [[4, 2, .6], [2, 5, 1], [.6, 1, 3]]: factor and inverse computed independently (numpy).
SymmMatrix spd3() { return packed(3, {4, 2, 0.6, 2, 5, 1, 0.6, 1, 3}); }

TEST(Cholesky, LapackFactorConditionAndInverse) {
  SymmMatrix a = spd3();
  double rc = 0;
  ASSERT_EQ(a.Cholesky(&rc), 0);
  EXPECT_NEAR(a(0, 0), 2.0, 1e-15);
  EXPECT_NEAR(a(1, 0), 1.0, 1e-15);
  // With L20 = 0.3 and L21 = (1 - 0.3) / 2 = 0.35, the last pivot is sqrt(3 - 0.09 - 0.1225) =
  // 1.6696.
  EXPECT_NEAR(a(2, 2), 1.66958079, 1e-8);
  EXPECT_NEAR(rc, 0.27328431372549017, 1e-2);  // an estimate of the exact reciprocal condition
  ASSERT_TRUE(symm_chol_inverse(a));
  EXPECT_NEAR(a(0, 0), 0.31390135, 1e-8);
  EXPECT_NEAR(a(1, 0), -0.12107623, 1e-8);
  EXPECT_NEAR(a(2, 2), 0.35874439, 1e-8);
  SymmMatrix neg = packed(1, {-1});
  // The code is the 1-based order of the first leading block that is not positive definite, and
  // the condition is then set to 0.
  EXPECT_EQ(neg.Cholesky(&rc), 1);
  EXPECT_EQ(rc, 0.0);
}

TEST(Cholesky, FactorRejectsACopiedColumn) {
  // Column 2 is a copy of column 0.
  const SymmMatrix base = packed(3, {4, 2, 4, 2, 5, 2, 4, 2, 4});
  SymmMatrix a;
  base.Copy(a);
  // The third pivot is 4 - 2 * 2 - 0 = 0. Without permission for deficiency the result is the
  // 1-based column, 3; with it, the column is zeroed and the result is the number of rejected
  // columns, 1.
  EXPECT_EQ(a.CholeskyFactor(0, false, 1e-10, nullptr), 3);
  base.Copy(a);
  EXPECT_EQ(a.CholeskyFactor(0, true, 1e-10, nullptr), 1);
  EXPECT_EQ(a(2, 2), 0.0);
  // The kept columns must match the factor of the matrix without the copy, so a rejected column
  // leaves no trace in them.
  SymmMatrix two = packed(2, {4, 2, 2, 5});
  ASSERT_EQ(two.Cholesky(nullptr), 0);
  EXPECT_DOUBLE_EQ(a(0, 0), two(0, 0));
  EXPECT_DOUBLE_EQ(a(1, 0), two(1, 0));
  EXPECT_DOUBLE_EQ(a(1, 1), two(1, 1));
}

TEST(Cholesky, RelativeToleranceAndReference) {
  // d = 1 - (1 - 1e-10) = 1e-10 relative to the diagonal 1.
  const double c = std::sqrt(1 - 1e-10);
  SymmMatrix a = packed(2, {1, c, c, 1});
  EXPECT_EQ(a.CholeskyFactor(0, false, 1e-8, nullptr), 2);
  a = packed(2, {1, c, c, 1});
  // The reference takes the place of the diagonal in the limit: 1e-8 * 1e-4 = 1e-12 lies below the
  // pivot of 1e-10, while 1e-8 * 1 lay above it.
  DblVector ref(2);
  ref[0] = 1;
  ref[1] = 1e-4;  // a small reference accepts the pivot
  EXPECT_EQ(a.CholeskyFactor(0, false, 1e-8, &ref), 0);
}

TEST(Cholesky, KeepTrailingLeavesTheSchurComplement) {
  const int n = 5;
  SymmMatrix a(n);
  // The diagonal is 6 and the four other entries of a row are at most 1/2 each, so the matrix is
  // diagonally dominant and no pivot comes near the tolerance.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) a(i, j) = (i == j ? n + 1.0 : 1.0 / (1 + i + j));
  SymmMatrix orig;
  a.Copy(orig);
  // Keeping 2 means only the first 3 columns are eliminated; rows and columns 3 and 4 are left
  // updated but not factored.
  ASSERT_EQ(a.CholeskyFactor(2, false, 1e-12, nullptr), 0);
  // Schur complement A22 - A21 A11^-1 A12 computed from the full matrix through LAPACK.
  SymmMatrix a11(3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) a11(i, j) = orig(i, j);
  ASSERT_EQ(a11.Cholesky(nullptr), 0);
  ASSERT_TRUE(symm_chol_inverse(a11));
  for (int r = 3; r < n; ++r)
    for (int c = 3; c <= r; ++c) {
      double s = orig(r, c);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s -= orig(r, i) * a11(i, j) * orig(j, c);
      EXPECT_NEAR(a(r, c), s, 1e-12);
    }
}

TEST(Cholesky, PivotedOnSemidefiniteGivesAGeneralisedInverse) {
  // A = B B' with B 4x2: rank 2.
  const double B[4][2] = {{1, 0}, {0, 1}, {1, 1}, {2, 0}};  // exact elimination
  SymmMatrix a(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) a(i, j) = B[i][0] * B[j][0] + B[i][1] * B[j][1];
  SymmMatrix orig;
  a.Copy(orig);
  IntVector ic(4);
  double rc = 1;
  // The diagonal is 1, 1, 2, 4, so the pivot 4 goes first and then a 1. What remains is exactly
  // zero in this integer data, and the factorisation stops at the third step.
  EXPECT_EQ(a.CholeskyPivoted(&ic, &rc), 3);
  EXPECT_EQ(rc, 0.0);
  // Steps that were not reached record their own position, meaning no interchange.
  EXPECT_EQ(ic[2], 2);
  EXPECT_EQ(ic[3], 3);
  a.PivotedCholInverse(&ic, 2);
  // A generalised inverse is not unique, so the test checks the defining property A G A = A
  // instead of single elements.
  DblMatrix A(orig), G(a), AG(4, 4), AGA(4, 4);
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 4, 4, 4, 1.0, A.data, 4, G.data, 4, 0.0, AG.data, 4);
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 4, 4, 4, 1.0, AG.data, 4, A.data, 4, 0.0, AGA.data, 4);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(AGA.data[i], A.data[i], 1e-9);
}

TEST(Cholesky, ModifiedCholeskyOfAnIndefiniteMatrix) {
  SymmMatrix d = packed(2, {4, 0, 0, 1});
  DblVector inc(2);
  IntVector ic(2);
  // A matrix that is already positive definite, with its largest diagonal first, needs no
  // increment and no interchange.
  d.ModifiedCholesky(&inc, &ic);
  EXPECT_EQ(inc[0], 0.0);
  EXPECT_EQ(inc[1], 0.0);
  EXPECT_EQ(d(0, 0), 2.0);
  EXPECT_EQ(d(1, 1), 1.0);
  EXPECT_EQ(ic[0], 0);
  EXPECT_EQ(ic[1], 1);
  // Gill-Murray-Wright on [[1, 2], [2, 1]]: beta^2 = 2/sqrt(3), first increment 4/beta^2 - 1.
  SymmMatrix a = packed(2, {1, 2, 2, 1});
  a.ModifiedCholesky(&inc, &ic);
  // Here beta^2 is 1.1547, so the first pivot is raised from 1 to 4 / 1.1547 = 3.4641. The second
  // would be 1 - 4 / 3.4641 = -0.1547; it is replaced by 0.1547, an increment of 0.3094.
  const double beta2 = 2.0 / std::sqrt(3.0);
  EXPECT_NEAR(inc[0], 4.0 / beta2 - 1.0, 1e-12);
  EXPECT_NEAR(inc[1], 2.0 * (4.0 / (4.0 / beta2) - 1.0), 1e-12);
  // L L' = P A P' + diag(increments)
  const double l00 = a(0, 0), l10 = a(1, 0), l11 = a(1, 1);
  EXPECT_NEAR(l00 * l00, 1 + inc[0], 1e-12);
  EXPECT_NEAR(l10 * l00, 2, 1e-12);
  EXPECT_NEAR(l10 * l10 + l11 * l11, 1 + inc[1], 1e-12);
}

TEST(Cholesky, SolveInvertSpd) {
  SymmMatrix a = spd3();
  DblVector b(3);
  b[0] = 1;
  b[1] = 2;
  b[2] = 3;
  // On success b becomes the solution and the matrix its inverse, both in one call.
  ASSERT_TRUE(b.SolveInvertSPD(a, nullptr, 1e-10));
  // x = A^-1 (1, 2, 3) with the inverse from numpy.
  EXPECT_NEAR(b[0], 0.31390135 - 2 * 0.12107623 - 3 * 0.02242152, 1e-7);
  EXPECT_NEAR(a(0, 0), 0.31390135, 1e-8);
  SymmMatrix s = spd3();
  DblVector scale(3), c(3);
  c[0] = 1;
  c[1] = 2;
  c[2] = 3;
  // Passing a scale vector must not alter the answer: the solution and inverse come back in the
  // original units.
  ASSERT_TRUE(c.SolveInvertSPD(s, &scale, 1e-10));
  EXPECT_NEAR(c[0], b[0], 1e-12);
  EXPECT_NEAR(s(2, 1), a(2, 1), 1e-12);
}

TEST(Cholesky, FailedSolveInvertLeavesTheMatrixAlone) {
  const double e = 1e-7;  // rcond about 1e-14
  // The second pivot is about 1e-14 but still positive, so it is the tolerance that has to turn
  // this matrix away.
  SymmMatrix a = packed(2, {1, 1 - e * e / 2, 1 - e * e / 2, 1});
  SymmMatrix before;
  a.Copy(before);
  DblVector b(2);
  b[0] = 1;
  b[1] = 1;
  EXPECT_FALSE(b.SolveInvertSPD(a, nullptr, 1e-10));
  EXPECT_TRUE(is_na(b[0]) && is_na(b[1]));
  // Exact comparison: a rejected matrix must come back bit for bit, not merely close, although the
  // vector is set to NA.
  for (long i = 0; i < 3; ++i) EXPECT_EQ(a.data[i], before.data[i]);
  SymmMatrix na = packed(2, {1, na_value(), na_value(), 1});
  // A tolerance of 0 leaves only the NA itself to cause the failure.
  EXPECT_FALSE(b.SolveInvertSPD(na, nullptr, 0.0));
}

TEST(Cholesky, InverseOfASingularFactorRaisesTheMatrixError) {
  SymmMatrix l = packed(2, {1, 0, 0, 0});  // a factor with a zero pivot
  ClearError();
  EXPECT_FALSE(symm_chol_inverse(l));
  EXPECT_EQ(ErrorCode(), 15);
  ClearError();
}

TEST(Cholesky, ColumnScalingByNorms) {
  DblMatrix x(2, 3);
  x(0, 0) = 3;
  x(1, 0) = 4;
  x(0, 1) = 0;
  x(1, 1) = 0;
  x(0, 2) = 1;
  x(1, 2) = 0;
  DblVector scale(3);
  double lo = 0, hi = 0;
  DblMatrix::ColumnScaling(x, &scale, &lo, &hi);
  // Column (3, 4) has norm 5 and scale 1/5. A zero column gets scale 1 instead of a division by
  // zero, and shows only through the smallest norm, 0.
  EXPECT_DOUBLE_EQ(scale[0], 0.2);
  EXPECT_EQ(scale[1], 1.0);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 5.0);
}

TEST(Cholesky, SolvesAgainstTheInverse) {
  SymmMatrix l = spd3();
  ASSERT_EQ(l.Cholesky(nullptr), 0);
  DblMatrix x(3, 2);
  for (int i = 0; i < 6; ++i) x.data[i] = i + 1;
  DblMatrix y;
  x.Copy(y);
  // The solver takes the factor, not the matrix; the check multiplies by a freshly built matrix
  // because l no longer holds it.
  y.CholSolve(l);
  // A y = x
  SymmMatrix a = spd3();
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += a(i, k) * y(k, j);
      EXPECT_NEAR(s, x(i, j), 1e-12);
    }
  DblMatrix r(2, 3);
  for (int i = 0; i < 6; ++i) r.data[i] = i + 1;
  DblMatrix z;
  r.Copy(z);
  z.CholSolveRight(l);  // z A = r
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += z(i, k) * a(k, j);
      EXPECT_NEAR(s, r(i, j), 1e-12);
    }
  DblVector v(3);
  v[0] = 1;
  v[1] = 0;
  v[2] = 0;
  // Solving for the first unit vector yields the first column of the inverse.
  v.CholSolveLeading(l, 3);
  EXPECT_NEAR(v[0], 0.31390135, 1e-8);
}

TEST(Cholesky, BandNormAndConditionAgreeWithPacked) {
  // Tridiagonal [[2, -1, 0], [-1, 2, -1], [0, -1, 2]]: 1-norm 4, condition from the packed route.
  SymmBandMatrix b(3, 1);
  SymmMatrix p = packed(3, {2, -1, 0, -1, 2, -1, 0, -1, 2});
  for (int j = 0; j < 3; ++j) {
    b.at(j, j) = 2;
    if (j + 1 < 3) b.at(j + 1, j) = -1;
  }
  // The norm belongs to the unfactored matrix, so it must be taken before b is overwritten; the
  // middle column gives 1 + 2 + 1 = 4.
  const double norm = b.Norm1();
  EXPECT_EQ(norm, 4.0);
  EXPECT_EQ(symm_norm1(p), 4.0);
  // Band storage needs one row for the diagonal and one for the subdiagonal, hence the leading
  // dimension 2.
  ASSERT_EQ(LAPACKE_dpbtrf_work(LAPACK_COL_MAJOR, 'L', 3, 1, b.data, 2), 0);
  ASSERT_EQ(p.Cholesky(nullptr), 0);
  EXPECT_NEAR(b.RCondChol(norm), p.RCondChol(norm), 1e-12);
  EXPECT_NEAR(b.RCondChol(norm), 1.0 / 8.0, 1e-12);  // inverse 1-norm 2, so 1 / (4 * 2)
}

}  // namespace
