/*
 * Checks in-place dense products and triangular solves against a triple loop that forms op(A)
 * op(B) directly. The library methods overwrite the matrix they are called on, so a test copies
 * the original into a work matrix before an independent product. The triangular tests also run a
 * solve after a product and expect the original back. Symmetric and triangular operands share one
 * packed type, and the method called decides how it is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/matrix/dbl_matrix.h"
#include "core/matrix/symm_matrix.h"

namespace {

// Different seeds give different matrices, and the same seed gives the same one again.
DblMatrix filled(int r, int c, double seed) {
  DblMatrix m(r, c);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i) m(i, j) = std::sin(seed + 1.3 * i + 0.7 * j);
  return m;
}

// C = op(A) op(B) by plain loops.
DblMatrix product(const DblMatrix& A, bool ta, const DblMatrix& B, bool tb) {
  // The inner length comes from A alone, so op(B) must have that many rows.
  const int m = ta ? A.cols : A.rows, k = ta ? A.rows : A.cols, n = tb ? B.rows : B.cols;
  DblMatrix C(m, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int l = 0; l < k; ++l) s += (ta ? A(l, i) : A(i, l)) * (tb ? B(j, l) : B(l, j));
      C(i, j) = s;
    }
  return C;
}

// The scale applies to the reference b. The size checks return from this helper before a mismatch
// could lead to reads outside b.
void expect_near(const DblMatrix& a, const DblMatrix& b, double scale = 1.0) {
  ASSERT_EQ(a.rows, b.rows);
  ASSERT_EQ(a.cols, b.cols);
  for (int j = 0; j < a.cols; ++j)
    for (int i = 0; i < a.rows; ++i) EXPECT_NEAR(a(i, j), scale * b(i, j), 1e-12) << i << "," << j;
}

// A lower factor with a well-conditioned diagonal, as packed and as dense.
SymmMatrix factor(int n) {
  SymmMatrix L(n);
  // Only entries on or below the diagonal are set. For order 3 the columns are (2, 0.15, 0.25),
  // (3, 0.15) and (4).
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) L(i, j) = i == j ? 2.0 + j : 0.1 * (i - j) + 0.05;
  return L;
}
DblMatrix dense_lower(const SymmMatrix& L) {
  DblMatrix d(L.order, L.order);
  // The upper half is written as zero, so the result is a true triangular factor and not the
  // symmetric matrix that shares its packed storage.
  for (int j = 0; j < L.order; ++j)
    for (int i = 0; i < L.order; ++i) d(i, j) = i >= j ? L(i, j) : 0.0;
  return d;
}

TEST(DenseProducts, GeneralAndSymmetricFactors) {
  // Three and twenty rows put the row count below and above the 4 columns.
  for (int m : {3, 20}) {
    const DblMatrix M = filled(m, 4, 0.1), A = filled(4, 4, 2.0), Am = filled(m, m, 3.0);
    DblMatrix x;
    M.Copy(x);
    x.MultRight(A, 2.0);
    expect_near(x, product(M, false, A, false), 2.0);
    M.Copy(x);
    x.MultRightT(A, 1.0);
    expect_near(x, product(M, false, A, true));
    M.Copy(x);
    x.MultLeft(Am, 1.0);
    expect_near(x, product(Am, false, M, false));
    M.Copy(x);
    x.MultLeftT(Am, -1.0);
    expect_near(x, product(Am, true, M, false), -1.0);
    // The packed factor serves as a full symmetric matrix here, with the lower half mirrored.
    SymmMatrix S = factor(4);
    M.Copy(x);
    x.MultRightSymm(S, 1.0);
    expect_near(x, product(M, false, DblMatrix(S), false));
  }
}

TEST(DenseProducts, TriangularFactors) {
  const int m = 7, n = 5;
  const SymmMatrix L = factor(n);
  const DblMatrix Ld = dense_lower(L), M = filled(m, n, 0.4);
  DblMatrix x;
  M.Copy(x);
  x.MultRightLowerT(L);
  expect_near(x, product(M, false, Ld, true));
  // Solving undoes the product: (M L') L'^-1 = M, (M L) L^-1 = M.
  x.SolveRightLowerT(L);
  expect_near(x, M);
  // The product comes from the plain loops, so this solve is tested without relying on a library
  // product.
  DblMatrix y = product(M, false, Ld, false);
  y.SolveRightLower(L);
  expect_near(y, M);
  const SymmMatrix Lm = factor(m);
  const DblMatrix Mt = filled(m, 3, 1.1);
  DblMatrix z;
  Mt.Copy(z);
  z.MultLeftLower(Lm);
  expect_near(z, product(dense_lower(Lm), false, Mt, false));
}

TEST(DenseProducts, ZeroPivotsAreSkippedAndCounted) {
  SymmMatrix L = factor(3);
  L(1, 1) = 0.0;
  DblMatrix x = filled(2, 3, 0.2);
  // The flag lets the solve pass a zero pivot instead of dividing by it, and the return value
  // counts such pivots.
  EXPECT_EQ(x.SolveRightLowerT(L, true), 1);
  // The two solves treat the skipped column differently: this one sets it to zero, while the other
  // leaves its old value in place.
  EXPECT_EQ(x(0, 1), 0.0);
  DblMatrix y = filled(2, 3, 0.2);
  const double keep = y(1, 1);
  EXPECT_EQ(y.SolveRightLower(L, true), 1);
  EXPECT_EQ(y(1, 1), keep);
}

}  // namespace
