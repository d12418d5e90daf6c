/*
 * Checks how index lists written as text or held in objects become positions, and how such lists
 * then delete or extract parts of a matrix. Users count from 1 and may give labels, while the
 * resolved lists that extraction takes count from 0. A flag chooses the dimension: true for rows,
 * false for columns. Refused input is checked through the shared error code, which is cleared
 * between checks so that each one reads its own error.
 */
#include "core/errors/error_codes.h"
#include "data/workfile/matrix/matrix_index_lists.h"
#include "data/workfile/matrix/scalar_string_objects.h"
#include "data/workfile/matrix/string_value.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

using IndexListTest = MatrixTest;

TEST_F(IndexListTest, LabelsGoThroughTheAskedDimension) {
  Matrix m(3, 3);
  m.SetRowLabels("A B C");
  m.SetColumnLabels("X B Y");
  std::vector<int> rows, cols;
  // "A" labels only a row, so finding it shows that the row labels were searched. In the next list
  // a label and a number are mixed, and the number 3 becomes position 2.
  EXPECT_TRUE(resolve_index_text(m, "\"A\" \"B\"", true, rows));
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));
  EXPECT_TRUE(resolve_index_text(m, "\"B\" 3", false, cols));
  EXPECT_EQ(cols, (std::vector<int>{1, 2}));
  std::vector<int> unknown;
  EXPECT_FALSE(resolve_index_text(m, "\"Q\"", true, unknown));
  EXPECT_EQ(ErrorCode(), kErrNotFound);
}

TEST_F(IndexListTest, ObjectItems) {
  Matrix m(2, 4);
  m.SetRowLabels("A B C D");
  std::vector<int> out;
  // Fractions are cut off, not rounded: 2.7 counts as 2 and gives position 1.
  EXPECT_TRUE(resolve_index_object(m, vector_of({2.7, 4}).get(), true, out));
  EXPECT_EQ(out, (std::vector<int>{1, 3}));
  Scalar s(3.9);
  EXPECT_TRUE(resolve_index_object(m, &s, true, out));
  // Only the last entry is read, so the check holds whether the call appends to the list or
  // replaces it.
  EXPECT_EQ(out.back(), 2);
  StringValue words(vstring("D A"));
  EXPECT_TRUE(resolve_index_object(m, &words, true, out));
  EXPECT_EQ(out.back(), 0);
  // One bad value fails the whole call, even after a valid 1; zero is bad because users count from
  // 1.
  EXPECT_FALSE(resolve_index_object(m, vector_of({1, 0}).get(), true, out));
  EXPECT_EQ(ErrorCode(), kErrBadIndexValue);
  ClearError();
  EXPECT_FALSE(resolve_index_object(m, vector_of({dNA}).get(), true, out));
  EXPECT_EQ(ErrorCode(), kErrBadIndexValue);
  ClearError();
  EXPECT_FALSE(resolve_index_object(m, nullptr, true, out));
  EXPECT_EQ(ErrorCode(), kErrInternalProgram);
  ClearError();
  EXPECT_FALSE(resolve_index_object(m, &m, true, out));
  EXPECT_EQ(ErrorCode(), kErrNonNumeric);
}

TEST_F(IndexListTest, DeleteByLabelText) {
  auto m = matrix_of({{1, 2}, {3, 4}, {5, 6}});
  m->SetRowLabels("A B C");
  // A blank text is an error and does not mean all rows or none; the final comparison would show
  // any row lost here.
  EXPECT_FALSE(delete_by_label_text(*m, true, "  "));
  EXPECT_EQ(ErrorCode(), kErrEmptyRangeSpec);
  ClearError();
  EXPECT_TRUE(delete_by_label_text(*m, true, "\"B\""));
  EXPECT_EQ(rows_of(*m), (Rows{{1, 2}, {5, 6}}));
}

TEST_F(IndexListTest, SymmetricExtraction) {
  TriangularMatrix s(3);
  // Each value spells its own cell, 21 being row 2, column 1, so the expected results show which
  // cells were taken.
  for (int j = 0; j < 3; ++j)
    for (int i = j; i < 3; ++i) s.At(i, j) = 10 * i + j;
  std::unique_ptr<nobject> one(extract_by_index_lists(s, {2}, {0}));
  ASSERT_EQ(one->TypeCode(), kObjScalar);
  EXPECT_EQ(static_cast<Scalar&>(*one).Value(), 20);
  // Both lists name the same positions in a different order, so the result stays symmetric, and
  // its rows come out as 0, 2 and not as 2, 0.
  std::unique_ptr<nobject> block(extract_by_index_lists(s, {2, 0}, {0, 2}));
  ASSERT_EQ(block->TypeCode(), kObjSym);
  EXPECT_EQ(rows_of(static_cast<BaseMatrix&>(*block)), (Rows{{0, 20}, {20, 22}}));
  std::unique_ptr<nobject> rect(extract_by_index_lists(s, {1, 2}, {0}));
  // Different lists give a plain matrix, even when it has a single column.
  ASSERT_EQ(rect->TypeCode(), kObjMatrix);
  EXPECT_EQ(rows_of(static_cast<BaseMatrix&>(*rect)), (Rows{{10}, {20}}));
  EXPECT_EQ(extract_by_index_lists(s, {3}, {0}), nullptr);
  EXPECT_EQ(ErrorCode(), kErrIndexRange);
}

}  // namespace
