/*
 * Compares matrix products, row and diagonal extraction and strided permutation with results
 * computed element by element. Results go into default-constructed objects in several tests, so
 * those calls must also set the size.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"

namespace {

DblMatrix filled(int r, int c, double seed) {
  DblMatrix m(r, c);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i) m(i, j) = std::cos(seed + 0.9 * i + 0.4 * j);
  return m;
}

TEST(MatrixProducts, ViewsOfRowsAndDiagonals) {
  DblMatrix m = filled(4, 3, 0.0);
  DblMatrix head, tail;
  // A negative count means all but that many: the head drops the last row of four, the tail drops
  // the first two and so starts at row 2.
  m.HeadRows(head, -1);
  m.TailRows(tail, -2);
  EXPECT_EQ(head.rows, 3);
  EXPECT_EQ(tail.rows, 2);
  EXPECT_EQ(tail(0, 1), m(2, 1));
  // In a 4 by 3 matrix, offset 1 meets (0,1) and (1,2), while offset -1 meets (1,0), (2,1) and
  // (3,2).
  DblVector above = m.Diag(1), below = m.Diag(-1);
  EXPECT_EQ(above.count, 2);
  EXPECT_EQ(above[1], m(1, 2));
  EXPECT_EQ(below.count, 3);
  EXPECT_EQ(below[2], m(3, 2));
}

TEST(MatrixProducts, GemmGemvSandwichAndKronecker) {
  const DblMatrix A = filled(3, 2, 0.3), B = filled(3, 4, 1.1);
  DblMatrix C(2, 4);
  for (int i = 0; i < 8; ++i) C.data[i] = na_value();
  C.GemmTN(A, B, 1.0, 0.0);  // an old NA does not survive beta 0
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int l = 0; l < 3; ++l) s += A(l, i) * B(l, j);
      EXPECT_NEAR(C(i, j), s, 1e-14);
    }
  DblVector x(2);
  x[0] = 1;
  x[1] = -2;
  DblVector y;
  MatVecMul(y, A, x);
  EXPECT_NEAR(y[2], A(2, 0) - 2 * A(2, 1), 1e-15);
  SymmMatrix S(2);
  S(0, 0) = 2;
  // Only the lower triangle is assigned. The loop below also reads S(0, 1), which relies on the
  // accessor mirroring it.
  S(1, 0) = 0.5;
  S(1, 1) = 1;
  SymmMatrix out;
  MakeSandwichT(out, S, A);  // A S A'
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 2; ++q) s += A(i, p) * S(p, q) * A(j, q);
      EXPECT_NEAR(out(i, j), s, 1e-14);
    }
  SymmMatrix K;
  SymmKronProduct(K, S, S);
  EXPECT_EQ(K.order, 4);
  // Row 3 of the product pairs indices (1,1) and column 0 pairs (0,0). Likewise (2,1) pairs (1,0)
  // with (0,1), so both elements are 0.5 * 0.5.
  EXPECT_EQ(K(3, 0), S(1, 0) * S(1, 0));
  EXPECT_EQ(K(2, 1), S(1, 0) * S(0, 1));
}

TEST(MatrixProducts, PermuteStridedElements) {
  double v[] = {10, 0, 11, 0, 12, 0};
  const int perm[] = {2, 0, 1};
  // Slot i receives old element perm[i], with elements two doubles apart: slot 0 takes old element
  // 2, which is 12.
  PermuteInPlace(3, v, 2, perm);
  EXPECT_EQ(v[0], 12.0);
  EXPECT_EQ(v[2], 10.0);
  EXPECT_EQ(v[4], 11.0);
}

}  // namespace
