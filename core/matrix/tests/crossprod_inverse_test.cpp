/*
 * Tests the regression engine on tiny samples whose answers follow from the normal equations. The
 * columns go in as instruments, dependent variables and regressors, and the result uses the same
 * positions: the residual term on the dependent diagonal, the coefficients below it, and the
 * inverse cross-product in the regressor block. The cases then add weights, collinear columns that
 * are refused or dropped, instruments, and empty input. The return value is 0 for success, a
 * positive column position or drop count depending on whether dropping is allowed, or a
 * complemented position when a column may not be dropped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/matrix/crossprod.h"
#include "core/matrix/na.h"
#include "core/matrix/symm_matrix.h"

namespace {

// Columns laid out as the caller does: [instruments | dependent | regressors].
struct Layout {
  // The table g is built from the columns of m, so the matrix is kept beside it and must live as
  // long. The row count comes from the first column, so the others must have the same length.
  DblMatrix m;
  GroupMatrix g;
  explicit Layout(std::initializer_list<std::initializer_list<double>> columns)
      : m(static_cast<int>(columns.begin()->size()), static_cast<int>(columns.size())) {
    int j = 0;
    for (const auto& c : columns) {
      int i = 0;
      for (double v : c) m(i++, j) = v;
      ++j;
    }
    g = GroupMatrix(m);
  }
};

const std::initializer_list<double> kY = {6, 5, 7, 10};
const std::initializer_list<double> kOne = {1, 1, 1, 1};
const std::initializer_list<double> kX = {1, 2, 3, 4};

// y = b0 + b1 x on four rows: b = (3.5, 1.4), SSR = 4.2, (X'X)^-1 = [[1.5, -0.5], [-0.5, 0.2]].
TEST(CrossProdInverse, FourRowRegression) {
  Layout d({kY, kOne, kX});
  SymmMatrix s;
  int rejected = -1;
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 0, false, &rejected, 0, nullptr), 0);
  EXPECT_EQ(rejected, 0);
  // y'y = 210 and b'X'y = 3.5 * 28 + 1.4 * 77 = 205.8, which leaves 4.2.
  EXPECT_NEAR(s(0, 0), 4.2, 1e-12);
  EXPECT_NEAR(s(1, 0), 3.5, 1e-12);
  EXPECT_NEAR(s(2, 0), 1.4, 1e-12);
  EXPECT_NEAR(s(1, 1), 1.5, 1e-12);
  EXPECT_NEAR(s(2, 1), -0.5, 1e-12);
  EXPECT_NEAR(s(2, 2), 0.2, 1e-12);
}

TEST(CrossProdInverse, PlainInverseAndWeightedRegression) {
  Layout d({kOne, kX});
  SymmMatrix s;
  // Without a dependent column the result is the bare inverse: the determinant is 4 * 30 - 10 * 10
  // = 20, so the first element is 30 / 20 = 1.5.
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 0, 0, false, nullptr, 0, nullptr), 0);
  EXPECT_NEAR(s(0, 0), 1.5, 1e-12);
  EXPECT_NEAR(s(1, 0), -0.5, 1e-12);
  // Weighted least squares with w = (1, 2, 1, 0.5) (numpy): b = (3.41176471, 1.26470588).
  Layout r({kY, kOne, kX});
  DblVector w(4);
  w[0] = 1;
  w[1] = 2;
  w[2] = 1;
  w[3] = 0.5;
  SymmMatrix t;
  EXPECT_EQ(t.CrossProdInverse(r.g, nullptr, &w, nullptr, 1, 1, 0, false, nullptr, 0, nullptr), 0);
  // The weighted sums are 4.5, 10 and 26 for X'WX and 28 and 67 for X'Wy. The determinant is 4.5 *
  // 26 - 100 = 17 and the constant is (26 * 28 - 10 * 67) / 17 = 58 / 17.
  EXPECT_NEAR(t(1, 0), 58.0 / 17.0, 1e-12);
  EXPECT_NEAR(t(2, 0), 21.5 / 17.0, 1e-12);
  EXPECT_NEAR(t(0, 0), 4.735294117647058, 1e-12);
}

TEST(CrossProdInverse, DuplicatedRegressorFailsOrIsDropped) {
  Layout d({kY, kOne, kX, kX});
  SymmMatrix s;
  IntVector dropped(3);
  // The filler value would show up if a failed call left old contents in the list.
  dropped[0] = dropped[1] = dropped[2] = 77;
  // With dropping off, the result is the 1-based position of the failing column among the
  // regressors, here the second copy of x, and the whole matrix becomes NA.
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 0, false, nullptr, 0, &dropped), 3);
  EXPECT_TRUE(s.HasNA());
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j <= i; ++j) EXPECT_TRUE(is_na(s(i, j)));
  EXPECT_EQ(dropped.count, 0);  // no stale content

  // With dropping on, the result is the number of dropped columns, while the list holds 0-based
  // positions in the full layout, where y is 0 and the copy is 3.
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 0, true, nullptr, 0, &dropped), 1);
  ASSERT_EQ(dropped.count, 1);
  EXPECT_EQ(dropped[0], 3);
  EXPECT_NEAR(s(0, 0), 4.2, 1e-12);
  EXPECT_NEAR(s(1, 0), 3.5, 1e-12);
  EXPECT_NEAR(s(2, 0), 1.4, 1e-12);
  EXPECT_EQ(s(3, 0), 0.0);
  EXPECT_NEAR(s(1, 1), 1.5, 1e-12);
  EXPECT_NEAR(s(2, 2), 0.2, 1e-12);
  // A dropped column keeps its row, filled with zeros, so the positions of the others do not
  // shift.
  for (int j = 0; j < 4; ++j) EXPECT_EQ(s(3, j), 0.0);
}

TEST(CrossProdInverse, DropOutsideTheDroppableSetFails) {
  // The second copy of x is not the last column: only the last column may be dropped.
  Layout d({kY, kOne, kX, kX, {0.5, -1, 2, 0}});
  SymmMatrix s;
  const int r = s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 0, true, nullptr, 1, nullptr);
  // The position is complemented so that even position 0 gives a negative result; position 2 is
  // returned as -3.
  EXPECT_LT(r, 0);
  EXPECT_EQ(~r, 2);  // position of the rejected copy within the regressors
  EXPECT_TRUE(is_na(s(0, 0)));
}

TEST(CrossProdInverse, DropInsideTheDroppableSetSucceeds) {
  Layout d({kY, kOne, kX, kX});
  SymmMatrix s;
  IntVector dropped;
  // The limit of one droppable column is the same as in the test above, but here the copy is the
  // last column and may go.
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 0, true, nullptr, 1, &dropped), 1);
  ASSERT_EQ(dropped.count, 1);
  EXPECT_EQ(dropped[0], 3);
  EXPECT_NEAR(s(2, 0), 1.4, 1e-12);
}

TEST(CrossProdInverse, RankDeficientCase) {
  // x3 = x1 + x2: one of the three regressors is collinear with the others.
  Layout d({{1, 3, 2, 5, 4}, {1, 0, 1, 2, 3}, {0, 1, 1, 1, 2}, {1, 1, 2, 3, 5}});
  SymmMatrix s;
  IntVector dropped;
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 0, true, nullptr, 0, &dropped), 1);
  ASSERT_EQ(dropped.count, 1);
  // The columns are taken in order, so x1 and x2 are already in when their sum arrives, and it is
  // the one to go.
  EXPECT_EQ(dropped[0], 3);
  // The regression on the kept x1, x2 (no constant) through the normal equations.
  const double x1[] = {1, 0, 1, 2, 3}, x2[] = {0, 1, 1, 1, 2}, y[] = {1, 3, 2, 5, 4};
  double a = 0, b = 0, c = 0, p = 0, q = 0;
  for (int i = 0; i < 5; ++i) {
    a += x1[i] * x1[i];
    b += x1[i] * x2[i];
    c += x2[i] * x2[i];
    p += x1[i] * y[i];
    q += x2[i] * y[i];
  }
  // The sums are 15, 9 and 7, so the determinant is 105 - 81 = 24.
  const double det = a * c - b * b;
  EXPECT_NEAR(s(1, 0), (c * p - b * q) / det, 1e-12);
  EXPECT_NEAR(s(2, 0), (a * q - b * p) / det, 1e-12);
  EXPECT_NEAR(s(1, 1), c / det, 1e-12);
  EXPECT_EQ(s(3, 0), 0.0);
}

TEST(CrossProdInverse, InstrumentsGiveTwoStageLeastSquares) {
  // Z = [1, z] instruments, X = [1, x]: 2SLS b = (2.8333, 1.6667) (numpy), exactly identified.
  const std::initializer_list<double> z = {2, 1, 4, 3};
  Layout d({kOne, z, kY, kOne, kX});
  SymmMatrix s;
  int rejected = -1;
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 2, false, &rejected, 0, nullptr), 0);
  EXPECT_EQ(rejected, 0);
  // Two instruments come first, so y is at 2 and the coefficients are at rows 3 and 4 of column 2.
  // The slope is the cross-product of z and y over that of z and x, both about their means: 5 / 3.
  EXPECT_NEAR(s(3, 2), 17.0 / 6.0, 1e-10);
  EXPECT_NEAR(s(4, 2), 5.0 / 3.0, 1e-10);
  EXPECT_NEAR(s(3, 3), 3.72222222222222, 1e-10);
  EXPECT_NEAR(s(4, 3), -1.38888888888889, 1e-10);
  // With as many instruments as regressors, the projected residual vanishes; this element is not
  // the ordinary sum of squared residuals.
  EXPECT_NEAR(s(2, 2), 0.0, 1e-9);
  // A copied instrument is rejected and the projection uses the others.
  Layout dup({kOne, z, z, kY, kOne, kX});
  SymmMatrix t;
  // The rejected instrument is reported through its own counter and the result stays 0. It still
  // occupies its column, so the coefficients move to rows 4 and 5 of column 3.
  EXPECT_EQ(t.CrossProdInverse(dup.g, nullptr, nullptr, nullptr, 1, 1, 3, false, &rejected, 0, nullptr), 0);
  EXPECT_EQ(rejected, 1);
  EXPECT_NEAR(t(4, 3), 17.0 / 6.0, 1e-10);
  EXPECT_NEAR(t(5, 3), 5.0 / 3.0, 1e-10);
}

TEST(CrossProdInverse, InstrumentsWithADroppedRegressor) {
  const std::initializer_list<double> z = {2, 1, 4, 3};
  Layout d({kOne, z, kY, kOne, kX, kX});
  SymmMatrix s;
  IntVector dropped;
  EXPECT_EQ(s.CrossProdInverse(d.g, nullptr, nullptr, nullptr, 1, 1, 2, true, nullptr, 0, &dropped), 1);
  ASSERT_EQ(dropped.count, 1);
  // The reported position counts the instrument and dependent columns too: 2 + 1 + 2 = 5.
  EXPECT_EQ(dropped[0], 5);
  EXPECT_NEAR(s(3, 2), 17.0 / 6.0, 1e-10);
  EXPECT_NEAR(s(4, 2), 5.0 / 3.0, 1e-10);
  EXPECT_EQ(s(5, 2), 0.0);
  EXPECT_NEAR(s(4, 3), -1.38888888888889, 1e-10);
}

TEST(CrossProdInverse, EmptySampleAndNoRegressors) {
  Layout d({kY, kOne, kX});
  // An empty row list selects no rows, unlike a null pointer, which selects the whole sample.
  IntVector none(0);
  SymmMatrix s;
  const int r = s.CrossProdInverse(d.g, &none, nullptr, nullptr, 1, 1, 0, false, nullptr, 0, nullptr);
  EXPECT_EQ(r, 1);  // a zero cross-product is not positive definite
  EXPECT_TRUE(is_na(s(0, 0)));
  Layout only({kY, kX});
  SymmMatrix t;
  // Both columns are dependent and nothing is left to invert, so the result is the plain
  // cross-product and the call succeeds.
  EXPECT_EQ(t.CrossProdInverse(only.g, nullptr, nullptr, nullptr, 1, 2, 0, false, nullptr, 0, nullptr), 0);
  EXPECT_NEAR(t(0, 0), 36 + 25 + 49 + 100, 1e-12);
  EXPECT_NEAR(t(1, 0), 6 + 10 + 21 + 40, 1e-12);
}

}  // namespace
