// Singular value decompositions of matrix objects. Singular values from numpy (computed once);
// the factors, unique only up to sign, are checked through A = U S V' and orthonormality.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

// rows x rows of a' b (columns of a against columns of b).
double column_dot(const Matrix& a, int i, const Matrix& b, int j) {
  double sum = 0;
  for (int r = 0; r < a.Rows(); ++r) sum += a.At(r, i) * b.At(r, j);
  return sum;
}

// Checks q'q against the identity, so unit length and mutual orthogonality are tested at once.
void expect_orthonormal_columns(const Matrix& q, int columns) {
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < columns; ++j) EXPECT_NEAR(column_dot(q, i, q, j), i == j ? 1.0 : 0.0, 1e-12);
}

// The rows of a must be equally long and at least one must exist. The singular values run from
// largest to smallest, with min(rows, columns) entries, because the tests index them that far.
struct SvdCase {
  std::vector<std::vector<double>> a;
  std::vector<double> singular;  // numpy.linalg.svd(a, compute_uv=False)
};

class MatrixSvdTest : public ::testing::TestWithParam<SvdCase> {
protected:
  void SetUp() override { ClearError(); }
  std::unique_ptr<Matrix> Source() const {
    const SvdCase& c = GetParam();
    // The constructor takes columns before rows, while At takes the row first.
    auto m = std::make_unique<Matrix>(static_cast<int>(c.a[0].size()), static_cast<int>(c.a.size()));
    for (size_t i = 0; i < c.a.size(); ++i)
      for (size_t j = 0; j < c.a[i].size(); ++j) m->At(static_cast<int>(i), static_cast<int>(j)) = c.a[i][j];
    return m;
  }
};

TEST_P(MatrixSvdTest, EconomyFactorsRebuildTheMatrix) {
  const SvdCase& c = GetParam();
  auto a = Source();
  // A second copy serves for the comparison, so the test holds even if the decomposition
  // overwrites a.
  const std::unique_ptr<Matrix> original = Source();
  const int m = a->Rows(), n = a->Cols(), k = std::min(m, n);
  Matrix u, s, v;
  ASSERT_TRUE(a->SvdEconomy(u, s, v));
  ASSERT_EQ(u.Rows(), m);
  ASSERT_EQ(u.Cols(), k);
  ASSERT_EQ(s.Rows(), k);
  ASSERT_EQ(s.Cols(), 1);
  ASSERT_EQ(v.Rows(), n);
  ASSERT_EQ(v.Cols(), k);
  for (int i = 0; i < k; ++i) EXPECT_NEAR(s.At(i, 0), c.singular[static_cast<size_t>(i)], 1e-12);
  expect_orthonormal_columns(u, k);
  expect_orthonormal_columns(v, k);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      // Entry (i, j) of U S V'. The factor v comes back untransposed, hence v.At(j, t).
      double x = 0;
      for (int t = 0; t < k; ++t) x += u.At(i, t) * s.At(t, 0) * v.At(j, t);
      EXPECT_NEAR(x, original->At(i, j), 1e-12);
    }
}

TEST_P(MatrixSvdTest, FullFactorsRebuildTheMatrix) {
  const SvdCase& c = GetParam();
  auto a = Source();
  const std::unique_ptr<Matrix> original = Source();
  const int m = a->Rows(), n = a->Cols();
  Matrix u, s, v;
  ASSERT_TRUE(a->SvdFull(u, s, v));
  ASSERT_EQ(u.Rows(), m);
  ASSERT_EQ(u.Cols(), m);
  ASSERT_EQ(s.Rows(), m);
  ASSERT_EQ(s.Cols(), n);
  ASSERT_EQ(v.Rows(), n);
  ASSERT_EQ(v.Cols(), n);
  // S is rectangular with the singular values on its diagonal. In the 3 x 2 case row 2 has no
  // diagonal cell, so singular[2] is never read.
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(s.At(i, j), i == j ? c.singular[static_cast<size_t>(i)] : 0.0, 1e-12);
  // In the 3 x 2 case the third column of U meets no singular value, so the rebuild below cannot
  // see it and only this check covers it.
  expect_orthonormal_columns(u, m);
  expect_orthonormal_columns(v, n);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      double x = 0;
      for (int t = 0; t < std::min(m, n); ++t) x += u.At(i, t) * s.At(t, t) * v.At(j, t);
      EXPECT_NEAR(x, original->At(i, j), 1e-12);
    }
}

// Tall, wide and square shapes. The squared singular values add up to the sum of the squared
// entries: in the rank-one case 25 + 0 = 1 + 4 + 4 + 16.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MatrixSvdTest,
    ::testing::Values(SvdCase{{{1, 2}, {3, 4}, {5, 6}}, {9.525518091565107, 0.514300580658644}},
                      SvdCase{{{1, 2, 3}, {4, 5, 6}}, {9.508032000695724, 0.7728696356734843}},
                      // Rank one: the second singular value is zero.
                      SvdCase{{{1, 2}, {2, 4}}, {5.0, 0.0}}));

}  // namespace
