// Cross products, quadratic forms, the Cholesky factor, the symmetric eigenproblem and the linear
// solve of matrix objects, against hand-computed values (X'SX checked once with numpy).
#include <cmath>
#include <memory>

#include "data/workfile/matrix/matrix_cross_products.h"
#include "data/workfile/matrix/matrix_linear_algebra.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

class MatrixMomentsTest : public MatrixTest {
protected:
  void SetUp() override {
    MatrixTest::SetUp();
    x = matrix_of({{1, 2}, {3, 4}, {5, 6}});
    s = sym_of(2, 1, 3);  // [[2, 1], [1, 3]]
  }
  // The 2 x 2 sym [[a, b], [b, c]].
  static std::unique_ptr<TriangularMatrix> sym_of(double a, double b, double c) {
    auto out = std::make_unique<TriangularMatrix>(2);
    out->At(0, 0) = a;
    out->At(1, 0) = b;
    out->At(1, 1) = c;
    return out;
  }
  static void expect_sym(const TriangularMatrix* m, double a, double b, double c) {
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->Order(), 2);
    EXPECT_DOUBLE_EQ(m->At(0, 0), a);
    EXPECT_DOUBLE_EQ(m->At(1, 0), b);
    EXPECT_DOUBLE_EQ(m->At(1, 1), c);
  }
  std::unique_ptr<Matrix> x;
  std::unique_ptr<TriangularMatrix> s;
};

TEST_F(MatrixMomentsTest, CrossProducts) {
  std::unique_ptr<TriangularMatrix> xx(x->CrossProduct(nullptr));
  expect_sym(xx.get(), 35, 44, 56);
  // Into a target of the right order.
  TriangularMatrix target(2);
  EXPECT_EQ(x->CrossProduct(&target), &target);
  expect_sym(&target, 35, 44, 56);
  // A target of another order is refused and left as it was.
  TriangularMatrix wrong(3);
  wrong.Fill(7);
  EXPECT_EQ(x->CrossProduct(&wrong), nullptr);
  EXPECT_EQ(ErrorCode(), 125);
  EXPECT_EQ(wrong.At(2, 2), 7);
  ClearError();
  std::unique_ptr<TriangularMatrix> ss(s->CrossProduct(nullptr));
  expect_sym(ss.get(), 5, 5, 10);
}

TEST_F(MatrixMomentsTest, QuadraticForms) {
  auto ones = vector_of({1, 1});
  EXPECT_DOUBLE_EQ(quad_form_sym(*s, *ones), 7);
  auto three = vector_of({1, 1, 1});
  EXPECT_TRUE(IsNA(quad_form_sym(*s, *three)));
  EXPECT_EQ(ErrorCode(), 127);
  ClearError();
  auto square = matrix_of({{1, 2}, {3, 4}});
  TriangularMatrix out(2);
  ASSERT_TRUE(quadratic_form(*s, *square, out));
  expect_sym(&out, 35, 50, 72);
  EXPECT_FALSE(quadratic_form(*s, *x, out));
  EXPECT_EQ(ErrorCode(), 127);
  EXPECT_EQ(CurrentErrorState().detail.str(), "in quadratic form");
}

TEST_F(MatrixMomentsTest, SymmetricFactors) {
  // [[4, 2], [2, 3]] = L L' with L = [[2, 0], [1, sqrt 2]].
  std::unique_ptr<Matrix> l(sym_of(4, 2, 3)->CholeskyFactor());
  ASSERT_NE(l, nullptr);
  EXPECT_DOUBLE_EQ(l->At(0, 0), 2);
  EXPECT_DOUBLE_EQ(l->At(0, 1), 0);
  EXPECT_DOUBLE_EQ(l->At(1, 0), 1);
  EXPECT_DOUBLE_EQ(l->At(1, 1), std::sqrt(2.0));
  EXPECT_EQ(sym_of(1, 2, 4)->CholeskyFactor(), nullptr);
  EXPECT_EQ(ErrorCode(), 15);
  ClearError();
  // [[2, 1], [1, 2]]: eigenvalues 1 and 3 with eigenvectors (1, -1) and (1, 1) over sqrt 2.
  auto e = sym_of(2, 1, 2);
  std::unique_ptr<Vector> values(e->Eigenvalues());
  ASSERT_NE(values, nullptr);
  EXPECT_NEAR((*values)[0], 1, 1e-14);
  EXPECT_NEAR((*values)[1], 3, 1e-14);
  std::unique_ptr<Matrix> vectors(e->Eigenvectors());
  ASSERT_NE(vectors, nullptr);
  const double r = 1 / std::sqrt(2.0);
  EXPECT_NEAR(std::fabs(vectors->At(0, 0)), r, 1e-14);
  EXPECT_NEAR(vectors->At(0, 0) + vectors->At(1, 0), 0, 1e-14);
  EXPECT_NEAR(std::fabs(vectors->At(0, 1)), r, 1e-14);
  EXPECT_NEAR(vectors->At(0, 1) - vectors->At(1, 1), 0, 1e-14);
}

TEST_F(MatrixMomentsTest, Solve) {
  // 2a + b = 3, a + 3b = 5: a = 4/5, b = 7/5.
  auto b = vector_of({3, 5});
  std::unique_ptr<Vector> solution(matrix_solve(*s, *b));
  ASSERT_NE(solution, nullptr);
  EXPECT_NEAR((*solution)[0], 0.8, 1e-15);
  EXPECT_NEAR((*solution)[1], 1.4, 1e-15);
  EXPECT_EQ(matrix_solve(*matrix_of({{1, 2}, {2, 4}}), *b), nullptr);
  EXPECT_EQ(ErrorCode(), 15);
}

}  // namespace
