// Cholesky-based inverses and least squares, the QL eigen path, pseudo-inverses and ranks, LU and
// QR, polynomial roots, and covariances of matrix objects. Reference values from numpy (held
// here) or from the defining identities.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "data/workfile/matrix/matrix_cholesky.h"
#include "data/workfile/matrix/matrix_covariance.h"
#include "data/workfile/matrix/matrix_eigen.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

// Only the lower triangle of rows is read, so an expectation written as a full matrix must be
// symmetric for the two to agree.
std::unique_ptr<TriangularMatrix> sym_from(const Rows& rows) {
  const int n = static_cast<int>(rows.size());
  auto s = std::make_unique<TriangularMatrix>(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) s->At(i, j) = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
  return s;
}

// The width is taken from the first row, so rows must not be empty and no later row may be longer.
// The constructor wants columns first, whereas At wants the row first.
std::unique_ptr<Matrix> matrix_from(const Rows& rows) {
  auto m = std::make_unique<Matrix>(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows[i].size(); ++j) m->At(static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
  return m;
}

// The sizes are asserted first so that the loops stay inside both operands. A failed assertion
// leaves only this helper; the calling test goes on. Value takes the column before the row.
void expect_rows_near(const BaseMatrix& m, const Rows& expected, double tol = 1e-12) {
  ASSERT_EQ(m.Rows(), static_cast<int>(expected.size()));
  ASSERT_EQ(m.Cols(), static_cast<int>(expected[0].size()));
  for (int r = 0; r < m.Rows(); ++r)
    for (int c = 0; c < m.Cols(); ++c)
      EXPECT_NEAR(m.Value(c, r), expected[static_cast<size_t>(r)][static_cast<size_t>(c)], tol) << r << "," << c;
}

// A plain triple loop, so that factorizations are checked without relying on the library's own
// product. Cells are summed with +=, so out has to start at zero, and a's columns must equal b's
// rows in number because nothing here checks it.
std::unique_ptr<Matrix> product(const BaseMatrix& a, const BaseMatrix& b) {
  auto out = std::make_unique<Matrix>(b.Cols(), a.Rows(), true);
  for (int i = 0; i < a.Rows(); ++i)
    for (int j = 0; j < b.Cols(); ++j)
      for (int k = 0; k < a.Cols(); ++k) out->At(i, j) += a.Value(k, i) * b.Value(j, k);
  return out;
}

// Brings a computed matrix into the nested form that expect_rows_near takes as its expectation.
Rows rows_of_matrix(const BaseMatrix& m) {
  Rows out(static_cast<size_t>(m.Rows()), std::vector<double>(static_cast<size_t>(m.Cols())));
  for (int r = 0; r < m.Rows(); ++r)
    for (int c = 0; c < m.Cols(); ++c) out[static_cast<size_t>(r)][static_cast<size_t>(c)] = m.Value(c, r);
  return out;
}

// Positive definite: elimination leaves the pivots 4, 4 and 2.55, whose product is the determinant
// 40.8 used below.
const Rows kPositive = {{4, 2, 0.6}, {2, 5, 1.5}, {0.6, 1.5, 3}};
const Rows kPositiveInverse = {{0.3125, -0.125, 0},
                               {-0.125, 0.2852941176470588, -0.11764705882352942},
                               {0, -0.11764705882352942, 0.3921568627450981}};
// The second pivot is 1 - 2*2 = -3, so a Cholesky factorization has to stop there, yet the
// determinant is 20 and an inverse exists.
const Rows kIndefinite = {{1, 2, 3}, {2, 1, 4}, {3, 4, 1}};

class MatrixDecompositionsTest : public MatrixTest {};

TEST_F(MatrixDecompositionsTest, CholeskyPivotsAndDropping) {
  auto s = sym_from({{4, 2}, {2, 3}});
  // The factor replaces the matrix, and -1 means success because 0 and up name the failing pivot.
  // Here L has 2, then 2/2 = 1, then the root of 3 - 1.
  EXPECT_EQ(s->Cholesky(false, kCholeskyPivotTolerance), -1);
  EXPECT_DOUBLE_EQ(s->At(0, 0), 2);
  EXPECT_DOUBLE_EQ(s->At(1, 0), 1);
  EXPECT_DOUBLE_EQ(s->At(1, 1), std::sqrt(2.0));
  // The second pivot falls to 1e-12 of its diagonal: error 15 at index 1, or column 1 dropped.
  const Rows nearlySingular = {{1, 1}, {1, 1 + 1e-12}};
  auto fails = sym_from(nearlySingular);
  EXPECT_EQ(fails->Cholesky(false, kCholeskyPivotTolerance), 1);
  EXPECT_EQ(ErrorCode(), 15);
  ClearError();
  auto drops = sym_from(nearlySingular);
  std::vector<int> flags;
  // Dropping marks the collinear column with 1 in flags and shrinks the matrix to the columns that
  // remain, with no error raised.
  EXPECT_EQ(drops->CholeskyDropCollinear(false, flags, kCholeskyPivotTolerance), 1);
  EXPECT_EQ(flags, (std::vector<int>{0, 1}));
  EXPECT_EQ(drops->Order(), 1);
  EXPECT_DOUBLE_EQ(drops->At(0, 0), 1);
  EXPECT_EQ(ErrorCode(), 0);
  // Trailing: a zero in the first column of the trailing block reports index 1.
  auto trailing = sym_from({{9, 1, 1}, {1, 0, 0}, {1, 0, 2}});
  EXPECT_EQ(trailing->Cholesky(true, kCholeskyPivotTolerance), 1);
  EXPECT_EQ(ErrorCode(), 15);
}

// L L' = S with L = [[2,0,0],[1,3,0],[-1,1,2]], worked by hand.
TEST_F(MatrixDecompositionsTest, CholeskyFactorIntoACallersTarget) {
  auto s = sym_from({{4, 2, -2}, {2, 10, 2}, {-2, 2, 6}});
  // Two rows of five columns filled with 7: wrong in shape and in content, so the zeros above the
  // diagonal prove that the target is both resized and cleared.
  Matrix target(5, 2);
  target.Fill(7);
  EXPECT_EQ(s->CholeskyFactorMatrix(&target), &target);
  expect_rows_near(target, {{2, 0, 0}, {1, 3, 0}, {-1, 1, 2}});
  // With a null target the factor is a new matrix that the caller owns; with a target, the same
  // pointer comes back and must not be deleted a second time.
  std::unique_ptr<Matrix> made(s->CholeskyFactorMatrix(nullptr));
  ASSERT_NE(made, nullptr);
  expect_rows_near(*made, {{2, 0, 0}, {1, 3, 0}, {-1, 1, 2}});
  // A failure hands back null; the caller's target stays alive, resized and zeroed.
  auto indefinite = sym_from(kIndefinite);
  EXPECT_EQ(indefinite->CholeskyFactorMatrix(&target), nullptr);
  EXPECT_EQ(ErrorCode(), 15);
  ClearError();
  expect_rows_near(target, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
}

TEST_F(MatrixDecompositionsTest, InversesAndDeterminants) {
  std::unique_ptr<TriangularMatrix> inv(sym_from(kPositive)->Inverse());
  ASSERT_NE(inv, nullptr);
  expect_rows_near(*inv, kPositiveInverse);
  EXPECT_NEAR(sym_from(kPositive)->Determinant(), 40.8, 1e-12);
  // 2 x 2 indefinite by the closed form; 3 x 3 indefinite through the LU fall-back.
  auto two = sym_from({{1, 2}, {2, 1}});
  // The determinant is 1 - 4 = -3, so the diagonal becomes 1/-3 and the off-diagonal -2/-3.
  ASSERT_TRUE(two->Invert());
  expect_rows_near(*two, {{-1.0 / 3, 2.0 / 3}, {2.0 / 3, -1.0 / 3}});
  auto three = sym_from(kIndefinite);
  // The first cell is its cofactor over the determinant: (1*1 - 4*4) / 20 = -0.75.
  ASSERT_TRUE(three->Invert());
  expect_rows_near(*three, {{-0.75, 0.5, 0.25}, {0.5, -0.4, 0.1}, {0.25, 0.1, -0.15}});
  // Without the fall-back the indefinite matrix fails; a singular one fails either way.
  auto noFallback = sym_from(kIndefinite);
  // Room for the calculation, supplied by the caller at the same order as the matrix. The outcome
  // is read from the error state.
  TriangularMatrix work(3);
  invert_sym_in_place(*noFallback, work);
  EXPECT_EQ(ErrorCode(), 15);
  ClearError();
  // The second row is twice the first, so the second pivot is 4 - 2*2 = 0 and the matrix has no
  // inverse for the fall-back to find.
  EXPECT_FALSE(sym_from({{1, 2, 3}, {2, 4, 6}, {3, 6, 10}})->Invert());
  EXPECT_EQ(ErrorCode(), 15);
  ClearError();
  // Not positive definite: determinant 0 and no error.
  EXPECT_EQ(sym_from(kIndefinite)->Determinant(), 0);
  EXPECT_EQ(ErrorCode(), 0);
  // The full-matrix form.
  auto full = matrix_of({{4, 2, 0.6}, {2, 5, 1.5}, {0.6, 1.5, 3}});
  invert_symmetric_full(*full);
  expect_rows_near(*full, kPositiveInverse);
}

TEST_F(MatrixDecompositionsTest, CholeskySolveTargets) {
  auto s = sym_from(kPositive);
  // The solver takes the Cholesky factor and not the matrix itself, so the factorization must
  // succeed before any of the solves below.
  ASSERT_EQ(s->Cholesky(false, kCholeskyPivotTolerance), -1);
  // b = A (1, 2, 3)': the solution goes down a column or along a row.
  const std::vector<double> x = {1, 2, 3};
  // Builds a fresh right-hand side for each solve, so no result depends on what an earlier call
  // left in b. The first entry is 4*1 + 2*2 + 0.6*3 = 9.8.
  auto rhs = [&] { return vector_of({4 + 4 + 1.8, 2 + 10 + 4.5, 0.6 + 3 + 9}); };
  Vector column(3, true);
  auto b1 = rhs();
  cholesky_solve(*s, column, b1.get());
  Vector row(3, false);
  auto b2 = rhs();
  cholesky_solve(*s, row, b2.get());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(column[i], x[static_cast<size_t>(i)], 1e-12);
    EXPECT_NEAR(row[i], x[static_cast<size_t>(i)], 1e-12);
  }
  // A 2 x 2 target has neither a column nor a row of length 3 for the solution, which gives error
  // 125.
  Matrix small(2, 2);
  auto b3 = rhs();
  cholesky_solve(*s, small, b3.get());
  EXPECT_EQ(ErrorCode(), 125);
}

TEST_F(MatrixDecompositionsTest, SolveSymmetricOfAFullMatrix) {
  // numpy.linalg.solve of the same system.
  auto a = matrix_of({{4, 2, 0}, {2, 5, 1}, {0, 1, 3}});
  auto b = vector_of({2, 3, 4});
  Vector x(3, true);
  a->SolveSymmetric(*b, x);
  ASSERT_EQ(ErrorCode(), 0);
  const std::vector<double> expected = {0.40909090909090906, 0.18181818181818182, 1.2727272727272727};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], expected[static_cast<size_t>(i)], 1e-14);
  // A matrix that is not symmetric, and one that is symmetric but indefinite.
  auto skew = matrix_of({{4, 2}, {1, 5}});
  auto b2 = vector_of({1, 1});
  Vector x2(2, true);
  skew->SolveSymmetric(*b2, x2);
  EXPECT_EQ(ErrorCode(), 124);
  ClearError();
  // Symmetry is satisfied here, so the failure comes from the factorization: the second pivot is 1
  // - 4 = -3, hence 15 and not 124.
  matrix_of({{1, 2}, {2, 1}})->SolveSymmetric(*b2, x2);
  EXPECT_EQ(ErrorCode(), 15);
}

TEST_F(MatrixDecompositionsTest, SymmetricAndFullForms) {
  auto m = matrix_of({{4, 2, 0.6}, {2, 5, 1.5}, {0.6, 1.5, 3}});
  std::unique_ptr<TriangularMatrix> s(m->ToSymmetric(nullptr, true));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Order(), 3);
  // The cell above the diagonal is served by the stored one below it, so either index order gives
  // 0.6.
  EXPECT_EQ(s->At(0, 2), 0.6);
  // Into a target of another order, which is set to the source's.
  TriangularMatrix target(5);
  m->ToSymmetric(&target, true);
  EXPECT_EQ(target.Order(), 3);
  EXPECT_EQ(target.At(2, 1), 1.5);
  // Without the check only squareness counts: the lower triangle is taken.
  auto lower = matrix_of({{1, 9}, {2, 3}});
  std::unique_ptr<TriangularMatrix> taken(lower->ToSymmetric(nullptr, false));
  // The 9 above the diagonal is ignored and the 2 below it is read for both positions.
  EXPECT_EQ(taken->At(0, 1), 2);
  lower->ToSymmetric(&target, true);
  EXPECT_EQ(ErrorCode(), 124);
  ClearError();
  matrix_of({{1, 2, 3}, {4, 5, 6}})->ToSymmetric(&target, false);
  EXPECT_EQ(ErrorCode(), 124);
  ClearError();
  // And back: a 1 x 4 target is resized to 3 x 3, both halves filled.
  Matrix back(4, 1);
  // The values are only copied, so the comparison allows no tolerance at all.
  s->ToMatrix(&back);
  expect_rows_near(back, {{4, 2, 0.6}, {2, 5, 1.5}, {0.6, 1.5, 3}}, 0);
}

// X = [1, x1, x2] over five rows, y = (1, 3, 2, 5, 7): numpy's least squares.
const Rows kXX = {{5, 15, 19}, {15, 55, 71}, {19, 71, 103}};
// X'y for the same data: the first entry is the sum of y, 1 + 3 + 2 + 5 + 7 = 18.
const std::vector<double> kXy = {18, 68, 86};
const std::vector<double> kCoefficients = {-0.6714285714285758, 1.6499999999999901, -0.17857142857142094};
const Rows kXXInverse = {{1.1142857142857152, -0.35, 0.03571428571428643},
                         {-0.35, 0.275, -0.125},
                         {0.03571428571428643, -0.125, 0.08928571428571443}};

TEST_F(MatrixDecompositionsTest, LeastSquaresFromMoments) {
  // The three regressors are independent, so allowing columns to be dropped must change neither
  // the count nor the estimates. The moments are rebuilt on each pass, which keeps the two runs
  // apart.
  for (const bool drop : {false, true}) {
    auto xx = sym_from(kXX);
    auto xy = vector_of({kXy[0], kXy[1], kXy[2]});
    Vector coef(3, true);
    TriangularMatrix inv(3);
    EXPECT_EQ(least_squares_from_moments(*xx, *xy, coef, inv, drop, nullptr), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(coef[i], kCoefficients[static_cast<size_t>(i)], 1e-10) << drop;
    expect_rows_near(inv, kXXInverse, 1e-10);
  }
  // The augmented form [[y'y, y'X], [X'y, X'X]] gives the same.
  Rows augmented = {{88, 18, 68, 86}};
  for (int i = 0; i < 3; ++i) {
    // Each further row starts with its X'y entry, followed by the matching row of X'X, so y takes
    // index 0 and the regressors move up by one.
    augmented.push_back({kXy[static_cast<size_t>(i)]});
    for (double v : kXX[static_cast<size_t>(i)]) augmented.back().push_back(v);
  }
  auto m = sym_from(augmented);
  Vector coef(3, true);
  TriangularMatrix inv(3);
  // The returned 3 counts regressors only; the y row is not among them.
  EXPECT_EQ(least_squares_from_augmented_moments(*m, coef, inv, false, nullptr), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(coef[i], kCoefficients[static_cast<size_t>(i)], 1e-10);
  expect_rows_near(inv, kXXInverse, 1e-10);
}

TEST_F(MatrixDecompositionsTest, LeastSquaresDropsARepeatedRegressor) {
  // x1 repeated as a fourth regressor: the fit is that of the three distinct ones.
  Rows xx = {{5, 15, 19, 15}, {15, 55, 71, 55}, {19, 71, 103, 71}, {15, 55, 71, 55}};
  auto moments = sym_from(xx);
  auto xy = vector_of({18, 68, 86, 68});
  Vector coef(4, true);
  TriangularMatrix inv(4);
  std::vector<int> kept;
  // Of the two equal columns the earlier one is kept. The results keep the original length of 4,
  // so positions still match the regressors: the dropped one has coefficient 0 and a zero row in
  // the inverse.
  EXPECT_EQ(least_squares_from_moments(*moments, *xy, coef, inv, true, &kept), 3);
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(coef[i], kCoefficients[static_cast<size_t>(i)], 1e-9);
  EXPECT_EQ(coef[3], 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(inv.At(3, i), 0);
  EXPECT_NEAR(inv.At(1, 1), 0.275, 1e-9);
  // The augmented form keeps index 0 (y) and drops index 4.
  Rows augmented = {{88, 18, 68, 86, 68}};
  for (int i = 0; i < 4; ++i) {
    // The vector is read again after the first solve, so this also needs that call to leave its
    // right-hand side unchanged.
    augmented.push_back({xy->begin()[i]});
    for (double v : xx[static_cast<size_t>(i)]) augmented.back().push_back(v);
  }
  auto m = sym_from(augmented);
  EXPECT_EQ(least_squares_from_augmented_moments(*m, coef, inv, true, &kept), 3);
  // In this form the kept indices count y as well, so there are four of them although three
  // regressors remain.
  EXPECT_EQ(kept, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NEAR(coef[1], kCoefficients[1], 1e-9);
  EXPECT_EQ(coef[3], 0);
}

TEST_F(MatrixDecompositionsTest, GeneralizedInverseOfARankDeficientSym) {
  auto s = sym_from({{2, 2, 1}, {2, 2, 1}, {1, 1, 3}});
  // Column 1 repeats column 0 and is left out, so the rank is 2. The kept block has determinant
  // 2*3 - 1*1 = 5, which gives 3/5, -1/5 and 2/5.
  EXPECT_EQ(sym_generalized_inverse(*s, kCholeskyPivotTolerance), 2);
  // The kept block [[2, 1], [1, 3]] inverted, row and column 1 zero.
  expect_rows_near(*s, {{0.6, 0, -0.2}, {0, 0, 0}, {-0.2, 0, 0.4}});
}

TEST_F(MatrixDecompositionsTest, QlEigenpairsAgreeWithNumpy) {
  struct Case {
    Rows a;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {{{2, 1}, {1, 2}}, {1, 3}},
      {kPositive, {2.0045845125687465, 2.8474199084736527, 7.1479955789576035}},
      {{{6, 2, 1, 0.5}, {2, 5, 2, 1}, {1, 2, 4, 1.5}, {0.5, 1, 1.5, 3}},
       {1.838645128770486, 2.7118167779113307, 4.508872344229273, 8.940665749088915}},
  };
  for (const Case& c : cases) {
    auto s = sym_from(c.a);
    // Values and vectors are requested from the same object one after the other, so the first call
    // must leave the matrix intact. The values come in ascending order, with the vectors in the
    // matching columns.
    std::unique_ptr<Vector> values(s->Eigenvalues());
    std::unique_ptr<Matrix> vectors(s->Eigenvectors());
    ASSERT_NE(values, nullptr);
    ASSERT_NE(vectors, nullptr);
    const int n = s->Order();
    for (int i = 0; i < n; ++i) EXPECT_NEAR((*values)[i], c.values[static_cast<size_t>(i)], 1e-12);
    // A v = lambda v column by column, and V'V = I.
    for (int j = 0; j < n; ++j)
      for (int r = 0; r < n; ++r) {
        // sum is row r of A times vector j, while dot is the product of vectors r and j. One loop
        // over r serves both because there are as many vectors as rows. Testing these identities
        // avoids fixing the sign of a vector, which is arbitrary.
        double sum = 0, dot = 0;
        for (int k = 0; k < n; ++k) {
          sum += c.a[static_cast<size_t>(r)][static_cast<size_t>(k)] * vectors->At(k, j);
          dot += vectors->At(k, r) * vectors->At(k, j);
        }
        EXPECT_NEAR(sum, c.values[static_cast<size_t>(j)] * vectors->At(r, j), 1e-12);
        EXPECT_NEAR(dot, r == j ? 1 : 0, 1e-12);
      }
  }
}

TEST_F(MatrixDecompositionsTest, EigenDecomposeOfAFullSymmetricMatrix) {
  Matrix values, vectors;
  ASSERT_TRUE(matrix_from(kPositive)->EigenDecompose(values, vectors));
  // The eigenvalues fill column 0 of a matrix here, smallest first, so the largest is in row 2 and
  // its vector in column 2.
  EXPECT_NEAR(values.At(0, 0), 2.0045845125687465, 1e-12);
  EXPECT_NEAR(values.At(2, 0), 7.1479955789576035, 1e-12);
  // The eigenvector of the largest eigenvalue, up to sign (numpy).
  const double sign = vectors.At(0, 2) < 0 ? 1 : -1;
  // Multiplying by sign makes the vector's first component negative, which leaves one definite
  // value for the second.
  EXPECT_NEAR(sign * vectors.At(1, 2), -0.7576638277942775, 1e-12);
  EXPECT_FALSE(matrix_of({{1, 2}, {3, 4}})->EigenDecompose(values, vectors));
  EXPECT_EQ(ErrorCode(), 124);
}

TEST_F(MatrixDecompositionsTest, QlStopsAfterThirtyIterations) {
  EXPECT_DOUBLE_EQ(pythag(3, 4), 5);
  // Zero lengths must give 0; a version that divides by the larger side without testing it would
  // return NaN.
  EXPECT_EQ(pythag(0, 0), 0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with NaN are false, so the convergence test cannot succeed and only the iteration
  // limit ends the loop, with error 122.
  tridiagonal_ql({1, nan}, {0, 1}, nullptr);
  EXPECT_EQ(ErrorCode(), 122);
}

TEST_F(MatrixDecompositionsTest, SymmetricPseudoInverseAndSquareRoot) {
  auto s = sym_from({{2, 2}, {2, 2}});
  TriangularMatrix out(2);
  // The eigenvalues are 4 and 0. The zero one is left out and not inverted, which leaves 1/4 times
  // a matrix of halves, or 0.125 in every cell.
  ASSERT_TRUE(s->SymPseudoInverse(out, default_pinv_tolerance(), true));
  expect_rows_near(out, {{0.125, 0.125}, {0.125, 0.125}});
  s->At(1, 0) = dNA;
  // One missing input cell makes the output missing, yet the call returns true and sets no error,
  // so callers have to look at the values.
  ASSERT_TRUE(s->SymPseudoInverse(out, default_pinv_tolerance(), true));
  EXPECT_TRUE(IsNA(out.At(0, 0)) && IsNA(out.At(1, 0)));
  EXPECT_EQ(ErrorCode(), 0);
  // F F' reproduces S, and with the inverse flag S^-1.
  Matrix f;
  // The return value is the number of eigenvalues used, here all three. A square root factor is
  // not unique, so the test multiplies it by its transpose instead of comparing its cells.
  EXPECT_EQ(sym_from(kPositive)->EigenSquareRootFactor(f, false, default_pinv_tolerance()), 3);
  Matrix ft(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ft.At(i, j) = f.At(j, i);
  expect_rows_near(*product(f, ft), kPositive);
  EXPECT_EQ(sym_from(kPositive)->EigenSquareRootFactor(f, true, default_pinv_tolerance()), 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ft.At(i, j) = f.At(j, i);
  expect_rows_near(*product(f, ft), kPositiveInverse);
}

TEST_F(MatrixDecompositionsTest, RankAndPseudoInverse) {
  // Taken literally, a tolerance of -1 would let both singular values, 5 and 0, count. The rank of
  // 1 shows that a negative value selects a tolerance instead of being one.
  EXPECT_EQ(matrix_of({{1, 2}, {2, 4}})->Rank(-1), 1);
  Matrix identity;
  identity.MakeIdentity(3);
  EXPECT_EQ(identity.Rank(-1), 3);
  // The singular values are 1 and 0.4, and only the first exceeds 0.5. With an NA tolerance none
  // is counted.
  EXPECT_EQ(matrix_of({{1, 0}, {0, 0.4}})->Rank(0.5), 1);
  EXPECT_EQ(matrix_of({{1, 0}, {0, 0.4}})->Rank(dNA), 0);
  EXPECT_EQ(sym_from({{1, 2}, {2, 4}})->Rank(-1), 1);
  Matrix out;
  ASSERT_TRUE(matrix_of({{1, 2}, {3, 4}, {5, 6}})->PseudoInverse(out, 0, true));
  expect_rows_near(out, {{-1.3333333333333337, -0.3333333333333329, 0.6666666666666666},
                         {1.083333333333334, 0.33333333333333304, -0.4166666666666667}});
  // A zero singular value must be skipped even at tolerance 0, or the result would hold a division
  // by zero. The same out serves matrices of different shapes, so each call sets its size.
  ASSERT_TRUE(matrix_of({{1, 0}, {0, 0}})->PseudoInverse(out, 0, true));
  expect_rows_near(out, {{1, 0}, {0, 0}});
  ASSERT_TRUE(matrix_of({{1}, {0}, {0}})->PseudoInverse(out, 0, true));
  expect_rows_near(out, {{1, 0, 0}});
  EXPECT_FALSE(matrix_of({{1, 2, 3}, {4, 5, 6}})->PseudoInverse(out, 0, true));
  EXPECT_EQ(ErrorCode(), 16);
  EXPECT_EQ(CurrentErrorState().detail.str(), "- number of columns cannot exceed number of rows");
  ClearError();
  // Unlike Rank, a negative tolerance is refused here when the last argument is false.
  EXPECT_FALSE(matrix_of({{1, 2}, {3, 4}})->PseudoInverse(out, -1, false));
  EXPECT_EQ(ErrorCode(), 603);
}

TEST_F(MatrixDecompositionsTest, LuAndQrReproduceTheMatrix) {
  const Rows a = {{2, 1, 1}, {4, 3, 3}, {8, 7, 9}, {6, 7, 9}};
  Matrix p, l, u;
  ASSERT_TRUE(matrix_from(a)->LuFactor(p, l, u));
  EXPECT_EQ(l.Rows(), 4);
  EXPECT_EQ(u.Rows(), 3);
  // The permutation stands on the left of the factors, so A = P L U without transposing P. With
  // four rows and three columns L is 4 x 3 and U is 3 x 3.
  expect_rows_near(*product(*product(p, l), u), a);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(l.At(j, j), 1);
  Matrix q, r, perm;
  // Without a permutation the factors give A itself. When one is requested the columns are
  // reordered, and Q R equals A times the permutation, as the next check has it.
  ASSERT_TRUE(matrix_from(a)->QrFactor(q, &r, nullptr));
  expect_rows_near(*product(q, r), a);
  ASSERT_TRUE(matrix_from(a)->QrFactor(q, &r, &perm));
  expect_rows_near(*product(q, r), rows_of_matrix(*product(*matrix_from(a), perm)));
  // One row against three columns: a matrix wider than it is tall is refused.
  EXPECT_FALSE(matrix_of({{1, 2, 3}})->QrFactor(q, &r, nullptr));
  EXPECT_EQ(ErrorCode(), 19);
}

TEST_F(MatrixDecompositionsTest, PolynomialRoots) {
  std::vector<double> re, im;
  // (z - 1)(z - 2)(z - 3), and z^2 + 1.
  ASSERT_TRUE(real_polynomial_roots({1, -6, 11, -6}, re, im));
  std::vector<double> sorted = re;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sorted[static_cast<size_t>(i)], i + 1, 1e-12);
    EXPECT_NEAR(im[static_cast<size_t>(i)], 0, 1e-12);
  }
  ASSERT_TRUE(real_polynomial_roots({1, 0, 1}, re, im));
  EXPECT_NEAR(re[0], 0, 1e-15);
  EXPECT_NEAR(std::fabs(im[0]), 1, 1e-15);
  // The roots are i and -i in either order; a zero sum together with size 1 identifies the
  // conjugate pair.
  EXPECT_NEAR(im[0] + im[1], 0, 1e-15);
}

TEST_F(MatrixDecompositionsTest, CovarianceAndCorrelation) {
  auto d = matrix_of({{1, 2}, {2, 1}, {4, 7}, {3, 5}, {dNA, 1}});
  std::unique_ptr<TriangularMatrix> sample(d->Covariance(false));
  std::unique_ptr<TriangularMatrix> population(d->Covariance(true));
  std::unique_ptr<TriangularMatrix> corr(correlation_of_columns(*d));
  // The row with NA is left out for both columns, leaving four rows. The squared deviations of the
  // first column add up to 5, giving 5/3 with the sample divisor and 5/4 with the population one.
  expect_rows_near(*sample, {{1.6666666666666665, 3.1666666666666665}, {3.1666666666666665, 7.583333333333333}});
  expect_rows_near(*population, {{1.25, 2.375}, {2.375, 5.6875}});
  expect_rows_near(*corr, {{1, 0.8907337387831412}, {0.8907337387831412, 1}});
  // One valid row: all NA with the sample divisor, zeros with the population one.
  auto one = matrix_of({{1, 2}, {dNA, 3}});
  // The sample divisor is 1 - 1 = 0, so no value can be formed.
  std::unique_ptr<TriangularMatrix> na(one->Covariance(false));
  std::unique_ptr<TriangularMatrix> zeros(one->Covariance(true));
  EXPECT_TRUE(IsNA(na->At(0, 0)) && IsNA(na->At(1, 0)));
  EXPECT_EQ(zeros->At(1, 0), 0);
  // A zero variance gives NA in its row and column, the diagonal included.
  std::unique_ptr<TriangularMatrix> flat(sym_from({{0, 0}, {0, 4}})->CovToCorr());
  EXPECT_TRUE(IsNA(flat->At(0, 0)) && IsNA(flat->At(1, 0)));
  EXPECT_EQ(flat->At(1, 1), 1);
  // The pair statistic of two vectors.
  auto x = vector_of({1, 2, 4, 3}), y = vector_of({2, 1, 7, 5});
  // The statistic arrives as a general object that the caller owns; it holds a Scalar, which the
  // cast below depends on. Vectors of different lengths give null and error 16.
  std::unique_ptr<nobject> r(x->PairStatistic(*y, true, false));
  EXPECT_NEAR(static_cast<Scalar*>(r.get())->Value(), 0.8907337387831412, 1e-14);
  EXPECT_EQ(x->PairStatistic(*vector_of({1, 2}), true, false), nullptr);
  EXPECT_EQ(ErrorCode(), 16);
}

TEST_F(MatrixDecompositionsTest, CoMomentsAndVariances) {
  auto x = matrix_of({{1, 2}, {3, 4}});
  // The column means are not subtracted: these are averages of plain products over the two rows,
  // 38/2 = 19 here and 200/2 = 100 for the fourth order. A column index may repeat.
  EXPECT_DOUBLE_EQ(third_comoment(*x, 0, 0, 1), (1 * 1 * 2 + 3 * 3 * 4) / 2.0);
  EXPECT_DOUBLE_EQ(fourth_comoment(*x, 0, 1, 1, 1), (1 * 8 + 3 * 64) / 2.0);
  Vector out(3, true);
  auto s = sym_from({{4, 0, 0}, {0, -1, 0}, {0, 0, dNA}});
  // With the flag false a negative diagonal entry is reported as NA, and with true as 0.
  sym_diagonal_variances(*s, out, false);
  EXPECT_EQ(out[0], 4);
  EXPECT_TRUE(IsNA(out[1]) && IsNA(out[2]));
  sym_diagonal_variances(*s, out, true);
  EXPECT_EQ(out[1], 0);
}

TEST_F(MatrixDecompositionsTest, GeneralQuadraticForms) {
  auto w = matrix_of({{2, 1}, {0, 3}});
  auto x = matrix_of({{1, 2}, {3, 4}});
  Matrix out(2, 2);
  // X'WX and XWX' (numpy).
  ASSERT_TRUE(w->QuadraticForm(*x, out, false));
  // W is not symmetric, so a transposed operand would show. W X is {{5, 8}, {9, 12}}, and the
  // first cell is 1*5 + 3*9 = 32.
  expect_rows_near(out, {{32, 44}, {46, 64}});
  ASSERT_TRUE(w->QuadraticForm(*x, out, true));
  expect_rows_near(out, {{16, 34}, {36, 78}});
  // Three rows by four columns: the middle matrix of a quadratic form has to be square, and the
  // detail text names the operation.
  auto notSquare = matrix_of({{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}});
  EXPECT_FALSE(notSquare->QuadraticForm(*matrix_of({{1}, {1}, {1}, {1}}), *std::make_unique<Matrix>(1, 1), false));
  EXPECT_EQ(ErrorCode(), 622);
  EXPECT_EQ(CurrentErrorState().detail.str(), "in quadratic form");
  ClearError();
  // The form is 2 x 2, and an output of another size is refused with error 127 and not resized.
  Matrix wrong(3, 3);
  EXPECT_FALSE(w->QuadraticForm(*x, wrong, false));
  EXPECT_EQ(ErrorCode(), 127);
  ClearError();
  // X S X for symmetric X and S (numpy).
  auto s = sym_from({{2, 1}, {1, 3}});
  auto xs = sym_from({{1, 2}, {2, 1}});
  TriangularMatrix xsx(2);
  ASSERT_TRUE(s->QuadraticFormSym(*xs, xsx));
  // X S is {{4, 7}, {5, 5}}, so the first cell is 4*1 + 7*2 = 18. With both operands symmetric the
  // result is symmetric too, which is why a triangular target can hold it.
  expect_rows_near(xsx, {{18, 15}, {15, 15}});
}

}  // namespace
