/*
 * Pins down how matrix objects resize, label, index, transpose and mark NA, and which error codes
 * their refusals leave. A test builds a small object, changes it with one call and reads the
 * result back as plain rows. Sizes, Element and CheckIndex take the column first and the row
 * second, while At takes the row first. The error state is shared, so a test that goes on after an
 * expected error clears it.
 */
#include <cstring>

#include "core/errors/error_codes.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

using MatrixObjectTest = MatrixTest;

TEST_F(MatrixObjectTest, ResizeKeepsOrRefillsValues) {
  auto m = matrix_of({{1, 2}, {3, 4}});
  EXPECT_TRUE(m->Resize(2, 2, 9.0, false));
  EXPECT_EQ(rows_of(*m), (Rows{{1, 2}, {3, 4}}));  // same size: nothing filled
  // With keep, old values stay at their row and column although each column grows from 2 to 3
  // values; only the new cells take the fill.
  EXPECT_TRUE(m->Resize(3, 3, 7.0, true));
  EXPECT_EQ(rows_of(*m), (Rows{{1, 2, 7}, {3, 4, 7}, {7, 7, 7}}));
  EXPECT_TRUE(m->Resize(1, 2, 5.0, false));
  EXPECT_EQ(rows_of(*m), (Rows{{5}, {5}}));
}

TEST_F(MatrixObjectTest, NonPositiveResizeIsRefusedAndChangesNothing) {
  auto m = matrix_of({{1, 2}});
  EXPECT_FALSE(m->Resize(0, 2, 0.0, false));
  EXPECT_EQ(ErrorCode(), kErrNonPositiveDimension);
  ClearError();
  EXPECT_EQ(rows_of(*m), (Rows{{1, 2}}));
  TriangularMatrix s(2);
  EXPECT_FALSE(s.SetRows(0, 0.0, false));
  EXPECT_EQ(ErrorCode(), kErrNonPositiveDimension);
}

TEST_F(MatrixObjectTest, EmptyMatrixHasNoElements) {
  Matrix empty;
  EXPECT_EQ(empty.Length(), 0);
  empty.Fill(3.0);
  EXPECT_EQ(empty.Rows(), 0);
  // Three columns and no rows: a zero size is accepted at construction without an error, although
  // Resize refuses it.
  Matrix zeroRows(3, 0);
  EXPECT_EQ(zeroRows.Length(), 0);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(MatrixObjectTest, VectorResizeRules) {
  Vector v(3, true);
  EXPECT_TRUE(v.Resize(1, 5, 0.0, false));
  EXPECT_EQ(v.Rows(), 5);
  EXPECT_FALSE(v.Resize(2, 5, 0.0, false));
  EXPECT_EQ(ErrorCode(), kErrVectorColumns);
  ClearError();
  EXPECT_EQ(v.Rows(), 5);
  Vector row(3, false);
  EXPECT_EQ(row.TypeCode(), kObjRowVector);
  EXPECT_FALSE(row.Resize(3, 2, 0.0, false));
  EXPECT_EQ(ErrorCode(), kErrRowVectorRows);
}

TEST_F(MatrixObjectTest, OversizedRequestLeavesOneByOne) {
  // 50000 x 50000 is 2.5 billion doubles, about 20 GB. A constructor has no return value, so the
  // refusal shows only in the error state and in the 1 x 1 size.
  Matrix m(50000, 50000, false);
  EXPECT_EQ(ErrorCode(), kErrTooLarge);
  ClearError();
  EXPECT_EQ(m.Rows(), 1);
  EXPECT_EQ(m.Cols(), 1);
  auto n = matrix_of({{1}});
  EXPECT_FALSE(n->Resize(50000, 50000, 0.0, false));
  EXPECT_EQ(ErrorCode(), kErrTooLarge);
}

TEST_F(MatrixObjectTest, SymmetricElementsAreOneStoredValue) {
  TriangularMatrix s(3);
  EXPECT_EQ(s.Length(), 6);
  *s.Element(0, 2) = 5.0;  // column 0, row 2
  EXPECT_EQ(*s.Element(2, 0), 5.0);
  EXPECT_EQ(s.LinearIndex(2, 0), s.LinearIndex(0, 2));
  EXPECT_EQ(s.LinearIndex(1, 1), 3);  // packed lower triangle by columns: 00 10 20 11
}

TEST_F(MatrixObjectTest, SymmetricResizeKeepsOnlyWithKeep) {
  TriangularMatrix s(2);
  s.At(1, 0) = 4.0;
  // The order stays 2, yet without keep the values are refilled, unlike Matrix::Resize, which
  // leaves a matrix of unchanged size alone.
  EXPECT_TRUE(s.SetRows(2, 1.0, false));
  EXPECT_EQ(s.At(1, 0), 1.0);
  s.At(1, 0) = 4.0;
  EXPECT_TRUE(s.SetRows(3, 0.0, true));
  EXPECT_EQ(s.At(1, 0), 4.0);
  EXPECT_EQ(s.At(2, 1), 0.0);
  EXPECT_FALSE(s.Resize(2, 3, 0.0, false));
  EXPECT_EQ(ErrorCode(), kErrSymmetric);
}

TEST_F(MatrixObjectTest, LabelsWithDefaults) {
  Matrix m(2, 3);
  m.SetRowLabels("A \"B\"");
  EXPECT_EQ(m.RowLabel(0, true), "A");
  EXPECT_EQ(m.RowLabel(1, true), "B");
  // Lookups count from 0 but default names count from 1, so index 2, which has no label of its
  // own, reads R3.
  EXPECT_EQ(m.RowLabel(2, true), "R3");
  EXPECT_EQ(m.RowLabel(2, false), "");
  EXPECT_EQ(m.RowIndex("b", false), 1);
  EXPECT_EQ(m.ColumnIndex("C2", false), 1);
  EXPECT_EQ(m.ColumnIndex("x", true), -1);
  EXPECT_EQ(ErrorCode(), kErrNotFound);
  ClearError();
  m.SetColumnLabels("X Y");
  // Hiding labels does not delete them: ColumnName falls back to the default until they are shown
  // again, when Y returns.
  m.SetShowLabels(false);
  EXPECT_EQ(m.ColumnLabels(true), "");
  EXPECT_EQ(m.ColumnName(1, true), "C2");
  m.SetShowLabels(true);
  EXPECT_EQ(m.ColumnName(1, true), "Y");
}

TEST_F(MatrixObjectTest, IndexErrorsNameThePlace) {
  auto m = matrix_of({{1, 2}, {3, 4}});
  m->SetNameRaw("M");
  EXPECT_FALSE(m->CheckIndex(2, 1, true));  // column 3, row 2
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  EXPECT_EQ(ErrorMessage().str(), "(2,3) is not a valid index for matrix M.");
}

TEST_F(MatrixObjectTest, StoredNARoundTrip) {
  auto v = vector_of({1.0, dNA, kStoredNA});
  encode_stored_na(*v);
  uint64_t bits;
  // The bit pattern is compared instead of the value, so even a neighbouring double would fail;
  // memcpy reads the bits without breaking the aliasing rules.
  std::memcpy(&bits, &(*v)[1], 8);
  EXPECT_EQ(bits, 0x3841039D428A8B8FULL);
  decode_stored_na(*v);
  EXPECT_EQ((*v)[0], 1.0);
  EXPECT_TRUE(IsNA((*v)[1]));
  EXPECT_TRUE(IsNA((*v)[2]));  // a genuine 1e-37 comes back as NA
}

TEST_F(MatrixObjectTest, TransposeInPlace) {
  auto m = matrix_of({{1, 2, 3}, {4, 5, 6}});
  EXPECT_TRUE(m->TransposeInPlace());
  EXPECT_EQ(rows_of(*m), (Rows{{1, 4}, {2, 5}, {3, 6}}));
  auto v = vector_of({1, 2});
  EXPECT_TRUE(v->TransposeInPlace());
  EXPECT_EQ(v->TypeCode(), kObjRowVector);
  EXPECT_EQ(rows_of(*v), (Rows{{1, 2}}));
}

TEST_F(MatrixObjectTest, ToVectorAndUnitVector) {
  auto m = matrix_of({{1, 2}, {3, 4}});
  EXPECT_EQ(m->ToVector(), nullptr);
  EXPECT_EQ(ErrorCode(), kErrTwoDimensional);
  ClearError();
  auto row = matrix_of({{1, 2, 3}});
  std::unique_ptr<BaseMatrix> v(row->ToVector());
  EXPECT_EQ(v->TypeCode(), kObjRowVector);
  Vector unit(1, true);
  // Length 3 with the one at position 2, counted from 1; the old length of 1 does not matter.
  unit.MakeUnit(3, 2);
  EXPECT_EQ(rows_of(unit), (Rows{{0}, {1}, {0}}));
}

TEST_F(MatrixObjectTest, NATestsAndReplace) {
  auto v = vector_of({1, dNA, 3});
  EXPECT_TRUE(v->HasNA());
  EXPECT_TRUE(v->HasValue());
  EXPECT_FALSE(v->CheckNoNA());
  EXPECT_EQ(ErrorCode(), kErrNAFound);
  ClearError();
  v->ReplaceValue(dNA, 0.0);
  EXPECT_EQ(rows_of(*v), (Rows{{1}, {0}, {3}}));
}

}  // namespace
