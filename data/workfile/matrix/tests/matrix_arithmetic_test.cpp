/*
 * Runs the matrix operations on operands small enough to work out by hand and compares values,
 * result types and error codes. Operands come from the shared test helpers; an operation given a
 * null target hands back a new object, which the test owns through a unique_ptr, and rows_of turns
 * it into nested rows. Errors are read from the global error state, so a test that provokes
 * several clears the state in between, or a later check could pass on an earlier code.
 */
#include <cmath>

#include "core/errors/error_codes.h"
#include "data/workfile/matrix/matrix_arithmetic.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

using MatrixArithmeticTest = MatrixTest;

// Takes ownership of an operation's result, seen as a matrix. It must not be used when the target
// was one of the operands, because that object already has an owner and would be deleted twice.
std::unique_ptr<BaseMatrix> own(object* o) { return std::unique_ptr<BaseMatrix>(as_matrix(o)); }

TEST_F(MatrixArithmeticTest, ProductAgainstHandComputation) {
  auto a = matrix_of({{1, 2, 3}, {4, 5, 6}});
  auto b = matrix_of({{7, 8}, {9, 10}, {11, 12}});
  auto c = own(matrix_op(a.get(), b.get(), nullptr, '*'));
  ASSERT_TRUE(c);
  // Row 0 by column 0 is 1*7 + 2*9 + 3*11 = 58, and row 1 by column 1 is 4*8 + 5*10 + 6*12 = 154.
  EXPECT_EQ(rows_of(*c), (Rows{{58, 64}, {139, 154}}));
  EXPECT_EQ(c->TypeCode(), kObjMatrix);
}

// A 1 x 3 by a 3 x 1 gives the single value 4 + 10 + 18 = 32, typed as a vector and not as a
// matrix. The reverse order gives a full 3 x 3 matrix, and two column vectors have inner sizes 1
// and 3, which cannot be multiplied.
TEST_F(MatrixArithmeticTest, ProductShapes) {
  auto row = vector_of({1, 2, 3}, false);
  auto col = vector_of({4, 5, 6});
  auto inner = own(matrix_op(row.get(), col.get(), nullptr, '*'));
  EXPECT_EQ(inner->TypeCode(), kObjVector);
  EXPECT_EQ(rows_of(*inner), (Rows{{32}}));
  auto outer = own(matrix_op(col.get(), row.get(), nullptr, '*'));
  EXPECT_EQ(outer->TypeCode(), kObjMatrix);
  EXPECT_EQ(rows_of(*outer), (Rows{{4, 8, 12}, {5, 10, 15}, {6, 12, 18}}));
  EXPECT_EQ(matrix_op(col.get(), col.get(), nullptr, '*'), nullptr);
  EXPECT_EQ(ErrorCode(), kErrSizesDoNotMatch);
}

TEST_F(MatrixArithmeticTest, ProductIntoItsOwnOperand) {
  auto a = matrix_of({{1, 2}, {3, 4}});
  auto b = matrix_of({{0, 1}, {1, 0}});
  // The target is also the left operand, so cells may not be overwritten while they are still
  // needed. Row 0 is (1*0 + 2*1, 1*1 + 2*0) = (2, 1); storing the 2 first and then reading it back
  // would make the second cell 2. The result is a itself and is therefore not wrapped in own.
  object* r = matrix_op(a.get(), b.get(), a.get(), '*');
  EXPECT_EQ(r, a.get());
  EXPECT_EQ(rows_of(*a), (Rows{{2, 1}, {4, 3}}));
}

TEST_F(MatrixArithmeticTest, ElementWiseWithNA) {
  auto a = matrix_of({{1, dNA}, {6, 8}});
  auto b = matrix_of({{2, 3}, {0, 4}});
  auto sum = own(matrix_op(a.get(), b.get(), nullptr, '+'));
  EXPECT_EQ(sum->Payload()[0], 3);
  // Element takes the column first, so (1, 0) is the top right cell, where a holds NA.
  EXPECT_TRUE(IsNA(*sum->Element(1, 0)));
  auto diff = own(matrix_op(a.get(), b.get(), nullptr, '-'));
  EXPECT_EQ(*diff->Element(1, 1), 4);
  // '$' multiplies and '#' divides cell by cell, unlike '*', which is the matrix product: the
  // second row here is 6*0 and 8*4.
  auto product = own(matrix_op(a.get(), b.get(), nullptr, '$'));
  EXPECT_EQ(rows_of(*product)[1], (std::vector<double>{0, 32}));
  EXPECT_TRUE(IsNA(*product->Element(1, 0)));
  auto quotient = own(matrix_op(a.get(), b.get(), nullptr, '#'));
  EXPECT_EQ(*quotient->Element(0, 0), 0.5);
  EXPECT_TRUE(IsNA(*quotient->Element(0, 1)));  // 6 / 0
  EXPECT_EQ(*quotient->Element(1, 1), 2);
}

TEST_F(MatrixArithmeticTest, SymmetricOperands) {
  TriangularMatrix s(2);
  s.At(0, 0) = 1; s.At(1, 0) = 2; s.At(1, 1) = 3;
  // The sum of two symmetric matrices stays symmetric and keeps the packed type. A product need
  // not be symmetric, so it comes back as a full matrix even when, as here, its values happen to
  // be; adding a full matrix also gives a full one.
  auto sum = own(matrix_op(&s, &s, nullptr, '+'));
  EXPECT_EQ(sum->TypeCode(), kObjSym);
  EXPECT_EQ(rows_of(*sum), (Rows{{2, 4}, {4, 6}}));
  auto product = own(matrix_op(&s, &s, nullptr, '*'));
  EXPECT_EQ(product->TypeCode(), kObjMatrix);
  EXPECT_EQ(rows_of(*product), (Rows{{5, 8}, {8, 13}}));
  auto m = matrix_of({{1, 1}, {1, 1}});
  auto mixed = own(matrix_op(&s, m.get(), nullptr, '+'));
  EXPECT_EQ(mixed->TypeCode(), kObjMatrix);
  EXPECT_EQ(rows_of(*mixed), (Rows{{2, 3}, {3, 4}}));
}

TEST_F(MatrixArithmeticTest, FailedConversionIsNeverSilent) {
  auto m = matrix_of({{1}});
  Scalar s(2.0);
  // operand_error_code returns 0 for '$' and '#', so the loop asks only for some non-zero code and
  // the exact number is checked for '*' alone.
  for (int op : {'*', '+', '$', '#'}) {
    SCOPED_TRACE(op);
    ClearError();
    EXPECT_EQ(matrix_op(m.get(), &s, nullptr, op), nullptr);
    EXPECT_NE(ErrorCode(), 0);
  }
  ClearError();
  matrix_op(m.get(), &s, nullptr, '*');
  EXPECT_EQ(ErrorCode(), 172);  // Matrix multiplied by scalar
}

TEST_F(MatrixArithmeticTest, ScalarOperations) {
  auto m = matrix_of({{1, 2}, {dNA, 4}});
  auto times = own(scalar_op(m.get(), 3.0, nullptr, '*'));
  EXPECT_EQ(rows_of(*times)[0], (std::vector<double>{3, 6}));
  EXPECT_TRUE(IsNA(*times->Element(0, 1)));
  auto minus = own(scalar_op(m.get(), 1.0, nullptr, '-'));
  EXPECT_EQ(*minus->Element(1, 1), 3);
  auto divided = own(scalar_op(m.get(), 0.0, nullptr, '/'));
  EXPECT_TRUE(std::isinf(*divided->Element(0, 0)));
  EXPECT_TRUE(IsNA(*divided->Element(0, 0)));  // an infinity reads as NA
  EXPECT_EQ(rows_of(*m)[0], (std::vector<double>{1, 2}));  // operand untouched
}

TEST_F(MatrixArithmeticTest, CheckedProductsWithTransposition) {
  auto a = matrix_of({{1, 2}, {3, 4}, {5, 6}});  // 3 x 2
  Matrix c(2, 2);
  // The two flags transpose the first and the second operand. A'A starts with 1 + 9 + 25 = 35, and
  // the last row of AA' starts with 5*1 + 6*2 = 17.
  matrix_multiply(*a, *a, c, true, false);       // A'A
  EXPECT_EQ(rows_of(c), (Rows{{35, 44}, {44, 56}}));
  Matrix d(3, 3);
  matrix_multiply(*a, *a, d, false, true);       // AA'
  EXPECT_EQ(rows_of(d)[2], (std::vector<double>{17, 39, 61}));
  // The constructor takes columns before rows, so this target is 3 x 2 while A'A is 2 x 2. The
  // product does not resize its target but reports the mismatch.
  Matrix wrong(2, 3);
  matrix_multiply(*a, *a, wrong, true, false);
  EXPECT_EQ(ErrorCode(), kErrSizesDoNotMatch);
  ClearError();
  TriangularMatrix w(2);
  w.At(0, 0) = 2; w.At(1, 0) = 1; w.At(1, 1) = 3;
  Matrix wb(3, 2);
  sym_times_matrix(w, *a, wb, true);            // W A'
  // The first row of W A' is 2*1 + 1*2, 2*3 + 1*4 and 2*5 + 1*6.
  EXPECT_EQ(rows_of(wb), (Rows{{4, 10, 16}, {7, 15, 23}}));
  Matrix aw(2, 3);
  matrix_times_sym(*a, w, aw, false);           // A W
  EXPECT_EQ(rows_of(aw)[0], (std::vector<double>{4, 7}));
  Matrix bad(2, 2);
  matrix_times_sym(*a, w, bad, false);
  EXPECT_EQ(ErrorCode(), kErrSizesDoNotMatch);
}

TEST_F(MatrixArithmeticTest, Kronecker) {
  auto a = matrix_of({{1, 2}, {3, 4}});
  auto b = matrix_of({{0, 5}, {6, 7}});
  std::unique_ptr<BaseMatrix> k(kronecker(*a, b.get(), nullptr));
  // Every cell of a is replaced by that cell times the whole of b, so the top right block is 2*b =
  // {{0, 10}, {12, 14}}.
  EXPECT_EQ(rows_of(*k), (Rows{{0, 5, 0, 10}, {6, 7, 12, 14}, {0, 15, 0, 20}, {18, 21, 24, 28}}));
  Matrix big(3, 2), other(5, 4);
  std::unique_ptr<BaseMatrix> sized(kronecker(big, &other, nullptr));
  // Row and column counts multiply separately: 2*4 rows and 3*5 columns.
  EXPECT_EQ(sized->Rows(), 8);
  EXPECT_EQ(sized->Cols(), 15);
  Scalar s(1.0);
  kronecker(*a, &s, nullptr);
  EXPECT_EQ(ErrorCode(), kErrKroneckerOperand);
}

TEST_F(MatrixArithmeticTest, ElementCompareFamily) {
  auto a = matrix_of({{1, dNA}, {3, 4}});
  auto b = matrix_of({{1, dNA}, {5, 2}});
  std::unique_ptr<BaseMatrix> eq(element_compare(a.get(), b.get(), kFnEEQ, nullptr));
  EXPECT_EQ(*eq->Element(0, 0), 1);
  EXPECT_TRUE(IsNA(*eq->Element(1, 0)));
  // The plain comparison gives NA for a pair of missing values, while this form counts the pair as
  // equal and gives 1.
  std::unique_ptr<BaseMatrix> eqna(element_compare(a.get(), b.get(), kFnEEQNA, nullptr));
  EXPECT_EQ(*eqna->Element(1, 0), 1);
  std::unique_ptr<BaseMatrix> mins(element_compare(a.get(), b.get(), kFnEMIN, nullptr));
  EXPECT_EQ(rows_of(*mins)[1], (std::vector<double>{3, 2}));
  std::unique_ptr<BaseMatrix> index(element_compare(a.get(), b.get(), kFnIEEQ, nullptr));
  // Positions in storage order (by columns); the NA pair keeps its position.
  EXPECT_EQ(rows_of(*index), (Rows{{0, 2}, {-1, -1}}));
  auto v = vector_of({1, 2});
  element_compare(a.get(), v.get(), kFnEEQ, nullptr);
  EXPECT_EQ(ErrorCode(), kErrSizesDoNotMatch);
  ClearError();
  // Both operands hold four rows and one column, so the sizes agree and it is the vector type
  // against the matrix type that is refused.
  auto vr = vector_of({1, 2, 3, 4});
  auto vm = matrix_of({{1}, {2}, {3}, {4}});
  element_compare(vr.get(), vm.get(), kFnEEQ, nullptr);
  EXPECT_EQ(ErrorCode(), kErrDifferentTypes);
}

TEST_F(MatrixArithmeticTest, ReciprocalOuterAndVectorScaling) {
  auto v = vector_of({2, 0, dNA});
  auto inv = own(element_reciprocal(v.get(), nullptr));
  EXPECT_EQ((*static_cast<Vector*>(inv.get()))[0], 0.5);
  EXPECT_TRUE(IsNA(inv->Payload()[1]));
  std::unique_ptr<Matrix> outer(outer_product(*vector_of({1, 2}), *vector_of({3, 4})));
  EXPECT_EQ(rows_of(*outer), (Rows{{3, 4}, {6, 8}}));
  auto m = matrix_of({{1, 2}, {3, 4}});
  std::unique_ptr<BaseMatrix> cols(add_scaled_vector(*m, *vector_of({1, 2}, false), 10.0, nullptr));
  // Each column gets 10 times its own entry of the row vector: 10 is added down column 0 and 20
  // down column 1.
  EXPECT_EQ(rows_of(*cols), (Rows{{11, 22}, {13, 24}}));
  std::unique_ptr<BaseMatrix> scaled(scale_by_vector_power(*m, *vector_of({4, 9}), -0.5, nullptr));
  // Row r is multiplied by v[r] to the given power: 4^-0.5 = 1/2 for the first row and 9^-0.5 =
  // 1/3 for the second.
  EXPECT_EQ(rows_of(*scaled), (Rows{{0.5, 1}, {1, 4.0 / 3.0}}));
  scale_by_vector_power(*m, *vector_of({1, 2, 3}), 1.0, nullptr);
  EXPECT_EQ(ErrorCode(), kErrSizeMismatch);
  ClearError();
  TriangularMatrix s(2);
  s.At(0, 0) = 1; s.At(1, 0) = 2; s.At(1, 1) = 3;
  std::unique_ptr<BaseMatrix> dsd(scale_by_vector_power(s, *vector_of({2, 3}), 1.0, nullptr));
  // A symmetric matrix is scaled from both sides to stay symmetric, so cell (i, j) gets v[i]*v[j]:
  // 2*2*3 = 12 off the diagonal and 3*3*3 = 27 at the end.
  EXPECT_EQ(rows_of(*dsd), (Rows{{4, 12}, {12, 27}}));
}

TEST_F(MatrixArithmeticTest, AccumulationAndUpdates) {
  auto m = matrix_of({{1, 2}, {3, 4}});
  auto b = matrix_of({{10, 20}, {30, 40}});
  // The last argument adds b transposed: the top right cell becomes 2 + 30 and the bottom left 3 +
  // 20.
  accumulate(*m, *b, 1, true);
  EXPECT_EQ(rows_of(*m), (Rows{{11, 32}, {23, 44}}));
  rank_one_update(*m, *vector_of({1, 2}), *vector_of({1, 1}), -1);
  // With weight -1 the product x y' is subtracted, which takes 1 from the first row and 2 from the
  // second.
  EXPECT_EQ(rows_of(*m), (Rows{{10, 31}, {21, 42}}));
  TriangularMatrix s(2);
  sym_rank_one_update(s, *vector_of({1, 2}), 1);
  EXPECT_EQ(rows_of(s), (Rows{{1, 2}, {2, 4}}));
  EXPECT_EQ(vector_of({1, 2, 3})->Dot(*vector_of({4, 5, 6})), 32);
  vector_of({1})->Dot(*vector_of({1, 2}));
  EXPECT_EQ(ErrorCode(), kErrSizesDoNotMatch);
}

TEST_F(MatrixArithmeticTest, WholeMatrixRelations) {
  auto a = matrix_of({{1, dNA}});
  auto b = matrix_of({{0, 5}});
  EXPECT_EQ(all_elements_relate(*a, *a, 0), 1);  // NA equals NA
  EXPECT_EQ(all_elements_relate(*a, *b, 1), 1);  // the NA pair does not break ">"
  EXPECT_EQ(all_elements_relate(*b, *a, 1), 0);
  EXPECT_EQ(matrix_of({{1, 2}, {3, 4}})->AllElementsRelate(0.0, 1), 1);
  EXPECT_EQ(matrix_of({{1, -2}, {3, 4}})->AllElementsRelate(0.0, 1), 0);
}

}  // namespace
