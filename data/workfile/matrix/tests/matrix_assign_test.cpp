/*
 * Exercises assignment between the matrix types together with deletion of rows and columns, the
 * symmetry test, copies into double arrays and outer products into a given target. The shape rules
 * run from a table: each case builds its source, assigns it to a 1 x 1 target of the wanted type,
 * and is judged by the error state and, when no error is expected, by the target's values and
 * type. The state is global, so it is cleared before each case and between provoked errors.
 */
#include <functional>
#include <string>

#include "core/errors/error_codes.h"
#include "data/workfile/matrix/matrix_assign.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

using MatrixAssignTest = MatrixTest;

// Targets start at 1 x 1, so a larger source fits only by resizing. A type not listed gives null,
// which ShapeRules would dereference, so a new target type needs its own case here.
std::unique_ptr<BaseMatrix> make_kind(int type) {
  switch (type) {
    case kObjMatrix: return std::make_unique<Matrix>(1, 1);
    case kObjVector: return std::make_unique<Vector>(1, true);
    case kObjRowVector: return std::make_unique<Vector>(1, false);
    case kObjCoef: return std::make_unique<coefficient>(1);
    case kObjSym: return std::make_unique<TriangularMatrix>(1);
    default: return nullptr;
  }
}

struct ShapeCase {
  const char* what;
  // A factory and not a finished object, because the sources are owned by move-only pointers and
  // the table is const.
  std::function<std::unique_ptr<BaseMatrix>()> source;
  int targetType;
  bool resize;
  int error;
  Rows expected;  // when no error
  int expectedType;
};

TEST_F(MatrixAssignTest, ShapeRules) {
  const ShapeCase cases[] = {
      {"matrix into matrix resizes", [] { return matrix_of({{1, 2}, {3, 4}}); }, kObjMatrix, true, 0,
       Rows{{1, 2}, {3, 4}}, kObjMatrix},
      {"different shape without resizing", [] { return matrix_of({{1, 2}}); }, kObjMatrix, false,
       kErrResizeNotAllowed, {}, 0},
      {"vector into row vector transposes", [] { return vector_of({1, 2, 3}); }, kObjRowVector, true, 0,
       Rows{{1, 2, 3}}, kObjRowVector},
      {"row vector into coef transposes", [] { return vector_of({4, 5}, false); }, kObjCoef, true, 0,
       Rows{{4}, {5}}, kObjCoef},
      {"two-column matrix into vector", [] { return matrix_of({{1, 2}, {3, 4}}); }, kObjVector, true,
       kErrVectorColumns, {}, 0},
      {"non-square matrix into sym", [] { return matrix_of({{1, 2, 3}, {4, 5, 6}}); }, kObjSym, true,
       kErrSymmetric, {}, 0},
      {"non-symmetric square matrix into sym", [] { return matrix_of({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}); },
       kObjSym, true, kErrSymmetric, {}, 0},
      {"symmetric matrix into sym", [] { return matrix_of({{1, 2}, {2, 3}}); }, kObjSym, true, 0,
       Rows{{1, 2}, {2, 3}}, kObjSym},
      {"sym into matrix expands", [] {
         auto s = std::make_unique<TriangularMatrix>(2);
         s->At(0, 0) = 1; s->At(1, 0) = 2; s->At(1, 1) = 3;
         return std::unique_ptr<BaseMatrix>(std::move(s));
       }, kObjMatrix, true, 0, Rows{{1, 2}, {2, 3}}, kObjMatrix},
      {"sym into vector is a type error", [] {
         // 174 is the code that operand_error_code gives for '='. A symmetric matrix of order 2 is
         // refused by its type, unlike the two-column full matrix above, which gets the column
         // error.
         return std::unique_ptr<BaseMatrix>(std::make_unique<TriangularMatrix>(2));
       }, kObjVector, true, 174, {}, 0},
      {"one by one sym fills a vector", [] {
         // Order 1 is the exception to that refusal: a single cell is also a valid one-element
         // vector.
         auto s = std::make_unique<TriangularMatrix>(1);
         s->At(0, 0) = 8;
         return std::unique_ptr<BaseMatrix>(std::move(s));
       }, kObjVector, true, 0, Rows{{8}}, kObjVector},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ClearError();
    auto source = c.source();
    auto target = make_kind(c.targetType);
    target->AssignFrom(source.get(), c.resize);
    EXPECT_EQ(ErrorCode(), c.error);
    if (!c.error) {
      EXPECT_EQ(rows_of(*target), c.expected);
      EXPECT_EQ(target->TypeCode(), c.expectedType);
    }
  }
}

TEST_F(MatrixAssignTest, TransposedCopySwapsLabels) {
  auto v = vector_of({1, 2, 3});
  v->SetRowLabels("A B C");
  Vector row(1, false);
  row.AssignFrom(v.get(), true);
  // The labels follow their elements: what named the rows of the column vector names the columns
  // of the row vector, and no row labels stay behind.
  EXPECT_EQ(row.ColumnLabels(), "A B C");
  EXPECT_FALSE(row.HasRowLabels());
}

TEST_F(MatrixAssignTest, MissingSourceAndSelfAssignment) {
  Matrix m(1, 1);
  m.AssignFrom(nullptr, true);
  EXPECT_EQ(ErrorCode(), kErrNoSource);
  ClearError();
  m.At(0, 0) = 3;
  // Source and target are the same object, so the assignment must not discard the old values
  // before reading them; the 3 has to survive.
  m.AssignFrom(&m, true);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(m.At(0, 0), 3);
}

TEST_F(MatrixAssignTest, SeriesConversionsWithoutTheSeriesLayer) {
  // A scalar is neither a matrix nor something to convert from series, so the '=' type error is
  // expected and not the error of the default conversions.
  Scalar notAMatrix(2.0);
  Matrix m(1, 1);
  m.AssignFrom(&notAMatrix, true);
  EXPECT_EQ(ErrorCode(), 174);  // "Scalar assigned to matrix"
}

TEST_F(MatrixAssignTest, SymmetryTestTolerance) {
  // A difference of 5e-11 passes and one of 1e-3 does not, so the tolerance lies between them. The
  // last matrix fails for being 1 x 2, whatever its values.
  EXPECT_TRUE(is_symmetric(*matrix_of({{1, 1 + 5e-11}, {1, 1}})));
  EXPECT_FALSE(is_symmetric(*matrix_of({{1, 1.001}, {1, 1}})));
  EXPECT_TRUE(is_symmetric(*matrix_of({{1, dNA}, {2, 1}})));  // NA pairs pass
  EXPECT_FALSE(is_symmetric(*matrix_of({{1, 2}})));
}

TEST_F(MatrixAssignTest, DeleteRowsOnceEachWithLabels) {
  auto m = matrix_of({{1, 2}, {3, 4}, {5, 6}, {7, 8}});
  m->SetRowLabels("A B C D");
  // Indices count from 0 and may be unsorted and repeated. All refer to the original rows: 3 and 1
  // go once each, leaving rows 0 and 2 with labels A and C.
  EXPECT_TRUE(m->DeleteRowsCols(true, {3, 1, 3}));
  EXPECT_EQ(rows_of(*m), (Rows{{1, 2}, {5, 6}}));
  EXPECT_EQ(m->RowLabelList(), "A C ");
}

TEST_F(MatrixAssignTest, DeleteColumnsAndRefusals) {
  auto m = matrix_of({{1, 2, 3}, {4, 5, 6}});
  EXPECT_TRUE(m->DeleteRowsCols(false, {1}));
  EXPECT_EQ(rows_of(*m), (Rows{{1, 3}, {4, 6}}));
  // Dropping both remaining columns would leave an empty matrix. The refusal must come before any
  // change, which the unchanged rows below confirm.
  EXPECT_FALSE(m->DeleteRowsCols(false, {0, 1}));
  EXPECT_EQ(ErrorCode(), kErrDropCount);
  ClearError();
  EXPECT_EQ(rows_of(*m), (Rows{{1, 3}, {4, 6}}));
  EXPECT_FALSE(m->DeleteRowsCols(true, {5}));
  EXPECT_EQ(ErrorCode(), kErrIndexRange);
  ClearError();
  auto v = vector_of({1, 2, 3});
  // A vector refuses to lose its column without raising an error, so callers need the return value
  // and cannot go by the error code alone.
  EXPECT_FALSE(v->DeleteRowsCols(false, {0}));
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(MatrixAssignTest, SymmetricDeletesOnlyTheEnd) {
  TriangularMatrix s(5);
  for (int j = 0; j < 5; ++j)
    for (int i = j; i < 5; ++i) s.At(i, j) = 10 * i + j;
  // Rows 4 and 3 form the tail of the matrix, in whatever order they are listed. Index 0 is not at
  // the end and is refused.
  EXPECT_TRUE(s.DeleteRowsCols(true, {4, 3}));
  EXPECT_EQ(s.Order(), 3);
  EXPECT_EQ(s.At(2, 1), 21);
  EXPECT_FALSE(s.DeleteRowsCols(true, {0}));
  EXPECT_EQ(ErrorCode(), kErrSymEndOnly);
}

TEST_F(MatrixAssignTest, CopyToDoubleArray) {
  double out[3] = {};
  EXPECT_TRUE(copy_to_double_array(*vector_of({1, 2, 3}), out, 3, false));
  EXPECT_EQ(out[2], 3);
  // A single value is spread over the whole array, which is why out[2] is also 7. Two values for
  // three places are an error, and so is an NA when the last argument is false.
  EXPECT_TRUE(copy_to_double_array(*matrix_of({{7}}), out, 3, false));
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(out[2], 7);
  EXPECT_FALSE(copy_to_double_array(*vector_of({1, 2}), out, 3, false));
  EXPECT_EQ(ErrorCode(), kErrSizeMismatch);
  ClearError();
  EXPECT_FALSE(copy_to_double_array(*vector_of({1, dNA, 2}), out, 3, false));
  EXPECT_EQ(ErrorCode(), kErrMissingValue);
}

TEST_F(MatrixAssignTest, OuterProductInto) {
  Matrix m(2, 2);
  outer_product_into(*vector_of({1, 2}), *vector_of({3, 4}), m);
  EXPECT_EQ(rows_of(m), (Rows{{3, 4}, {6, 8}}));
  // Three columns by two rows, while the outer product of two 2-element vectors is 2 x 2; the
  // target is not resized to fit.
  Matrix wrong(3, 2);
  outer_product_into(*vector_of({1, 2}), *vector_of({3, 4}), wrong);
  EXPECT_EQ(ErrorCode(), kErrSizesDoNotMatch);
}

}  // namespace
