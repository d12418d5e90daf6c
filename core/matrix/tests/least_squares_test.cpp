// The SVD least-squares solve: a full-rank regression, a rank-deficient system (minimum norm) and
// the size checks.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "core/matrix/least_squares.h"

namespace {

class LeastSquaresTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

DblMatrix matrix_of(int rows, int cols, std::initializer_list<double> colMajor) {
  DblMatrix a(rows, cols);
  int k = 0;
  for (double v : colMajor) a.data[(k / rows) * a.ld + k % rows] = v, ++k;
  return a;
}

DblVector vector_of(std::initializer_list<double> values) {
  DblVector v(static_cast<int>(values.size()));
  int i = 0;
  for (double d : values) v[i++] = d;
  return v;
}

// y = 3.5 + 1.4 x plus residuals (0.1, -0.1, -0.1, 0.1), which sum to zero and are orthogonal to
// x = 1..4, so the least-squares coefficients are exactly 3.5 and 1.4.
TEST_F(LeastSquaresTest, FourRowRegression) {
  DblMatrix a = matrix_of(4, 2, {1, 1, 1, 1, 1, 2, 3, 4});
  DblVector y = vector_of({5.0, 6.2, 7.6, 9.2});
  DblVector b(2);
  SolveLeastSquares(a, y, b);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_NEAR(b[0], 3.5, 1e-12);
  EXPECT_NEAR(b[1], 1.4, 1e-12);
}

// Two equal columns: every x with x0 + x1 = 2 fits; the smallest is (1, 1).
TEST_F(LeastSquaresTest, RankDeficientGivesMinimumNorm) {
  DblMatrix a = matrix_of(3, 2, {1, 1, 1, 1, 1, 1});
  DblVector y = vector_of({2, 2, 2});
  DblVector x(2);
  SolveLeastSquares(a, y, x);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 1.0, 1e-12);
}

// More columns than rows: the underdetermined system x0 + 2 x1 = 5 has minimum-norm (1, 2).
TEST_F(LeastSquaresTest, WideSystem) {
  DblMatrix a = matrix_of(1, 2, {1, 2});
  DblVector y = vector_of({5});
  DblVector x(2);
  SolveLeastSquares(a, y, x);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 2.0, 1e-12);
}

TEST_F(LeastSquaresTest, SizeMismatchRecordsErrorAndKeepsX) {
  DblMatrix a = matrix_of(3, 2, {1, 2, 3, 4, 5, 6});
  DblVector y = vector_of({1, 2});
  DblVector x = vector_of({7, 8});
  SolveLeastSquares(a, y, x);
  EXPECT_EQ(ErrorCode(), 16);
  EXPECT_EQ(x[0], 7);
  EXPECT_EQ(x[1], 8);
}

TEST_F(LeastSquaresTest, PendingErrorDoesNothing) {
  SetError(5);
  DblMatrix a = matrix_of(1, 1, {2});
  DblVector y = vector_of({4});
  DblVector x = vector_of({9});
  SolveLeastSquares(a, y, x);
  EXPECT_EQ(x[0], 9);
}

}  // namespace
