// Columns, rows, blocks, placements, appended columns, stacked forms and symmetric blocks of
// matrix objects.
#include <memory>

#include "data/workfile/matrix/matrix_extraction.h"
#include "data/workfile/matrix/tests/matrix_test_support.h"

namespace {

// The member names give rows then columns, so m32 has three rows and two columns. The Matrix
// constructor takes them the other way round: Matrix corner(2, 1) below holds one row of two. Each
// test gets a new fixture, so labels or values changed in one test do not reach the next.
class MatrixExtractionTest : public MatrixTest {
protected:
  std::unique_ptr<Matrix> m32 = matrix_of({{1, 2}, {3, 4}, {5, 6}});
  std::unique_ptr<Matrix> m23 = matrix_of({{1, 2, 3}, {4, 5, 6}});
};

TEST_F(MatrixExtractionTest, ColumnsAndRowsCarryTheirLabels) {
  // Quotes keep a label with a space in one piece, so this text gives two labels, not three.
  m32->SetColumnLabels("first \"second one\"");
  m32->SetRowLabels("a b c");
  std::unique_ptr<Vector> col(m32->Column(1));
  ASSERT_NE(col, nullptr);
  EXPECT_EQ(rows_of(*col), (Rows{{2}, {4}, {6}}));
  EXPECT_EQ(col->ColumnLabel(0, false).str(), "second one");
  EXPECT_EQ(col->RowLabel(2, false).str(), "c");
  std::unique_ptr<Vector> row(m32->Row(2));
  EXPECT_EQ(row->TypeCode(), kObjRowVector);
  EXPECT_EQ(rows_of(*row), (Rows{{5, 6}}));
  EXPECT_EQ(row->RowLabel(0, false).str(), "c");
  // Positions count from 0, so 2 is one past the last of the two columns: the result is null and
  // the error is set.
  EXPECT_EQ(m32->Column(2), nullptr);
  EXPECT_EQ(ErrorCode(), 119);
}

TEST_F(MatrixExtractionTest, SubMatrixShapes) {
  // The arguments are first column, first row, last column, last row, both ends included, and -1
  // as an end means the last one.
  std::unique_ptr<BaseMatrix> whole(m32->SubMatrix(0, 0, -1, -1));
  EXPECT_EQ(rows_of(*whole), rows_of(*m32));
  std::unique_ptr<BaseMatrix> one(m32->SubMatrix(1, 0, 1, 0));
  // A single cell stays a plain matrix, while one column of several rows becomes a vector and one
  // row of several columns a row vector.
  EXPECT_EQ(one->TypeCode(), kObjMatrix);
  EXPECT_EQ(rows_of(*one), (Rows{{2}}));
  std::unique_ptr<BaseMatrix> column(m32->SubMatrix(0, 1, 0, 2));
  EXPECT_EQ(column->TypeCode(), kObjVector);
  std::unique_ptr<BaseMatrix> row(m32->SubMatrix(0, 1, 1, 1));
  EXPECT_EQ(row->TypeCode(), kObjRowVector);
  EXPECT_EQ(rows_of(*row), (Rows{{3, 4}}));
  // The last column lies before the first, which is an error and not an empty block.
  EXPECT_EQ(m32->SubMatrix(1, 0, 0, 0), nullptr);
  EXPECT_EQ(ErrorCode(), 119);
}

TEST_F(MatrixExtractionTest, StackedFormsAndDiagonals) {
  std::unique_ptr<Vector> vech32(m32->Vech()), vech23(m23->Vech()), vec(m23->Vec());
  // Vech takes each column from the diagonal down: 3 + 2 cells for the 3 x 2 matrix. For the 2 x 3
  // one it is 2 + 1, since its third column has no cell on or below the diagonal.
  EXPECT_EQ(vech32->Length(), 5);
  EXPECT_EQ(vech23->Length(), 3);
  EXPECT_EQ(rows_of(*vech23), (Rows{{1}, {4}, {5}}));
  EXPECT_EQ(rows_of(*vec), (Rows{{1}, {4}, {2}, {5}, {3}, {6}}));
  // The diagonal ends with the shorter dimension, here after two cells. The source matrix is a
  // temporary that is gone after this statement, so the result must hold its own values.
  std::unique_ptr<Vector> diagonal(matrix_of({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}})->Diagonal(nullptr));
  EXPECT_EQ(rows_of(*diagonal), (Rows{{1}, {7}}));
  TriangularMatrix s(2);
  s.At(0, 0) = 1;
  s.At(1, 0) = 2;
  s.At(1, 1) = 3;
  std::unique_ptr<Vector> svec(s.Vec()), svech(s.Vech());
  // Vec writes out the full square, so the one stored off-diagonal 2 appears twice; Vech gives it
  // once.
  EXPECT_EQ(rows_of(*svec), (Rows{{1}, {2}, {2}, {3}}));
  EXPECT_EQ(rows_of(*svech), (Rows{{1}, {2}, {3}}));
  std::unique_ptr<BaseMatrix> block(s.SubMatrix(0, 0, 1, 0));
  // The 2 lies above the diagonal and is read from its mirror cell, set through At(1, 0).
  EXPECT_EQ(rows_of(*block), (Rows{{1, 2}}));
}

TEST_F(MatrixExtractionTest, PlacementsCheckBeforeWriting) {
  // A vector stored as a row still has the column's length.
  auto asRow = vector_of({7, 8, 9}, false);
  ASSERT_TRUE(m32->SetColumn(asRow.get(), 0));
  EXPECT_EQ(rows_of(*m32), (Rows{{7, 2}, {8, 4}, {9, 6}}));
  EXPECT_FALSE(m32->SetColumn(vector_of({1, 2}).get(), 0));
  EXPECT_EQ(ErrorCode(), 16);
  ClearError();
  ASSERT_TRUE(m32->SetRow(vector_of({0, -1}).get(), 1));
  EXPECT_EQ(rows_of(*m32), (Rows{{7, 2}, {0, -1}, {9, 6}}));
  // A symmetric matrix is refused for its kind, with a code different from the one for a wrong
  // length.
  TriangularMatrix sym(3);
  EXPECT_FALSE(m32->SetRow(&sym, 0));
  EXPECT_EQ(ErrorCode(), 117);
  ClearError();
  // The position is column, then row. Starting at column 1, a block two wide would need column 2,
  // which m32 does not have.
  EXPECT_FALSE(m32->PlaceSubMatrix(matrix_of({{1, 1}, {1, 1}}).get(), 1, 0));
  EXPECT_EQ(ErrorCode(), 16);
  EXPECT_EQ(rows_of(*m32), (Rows{{7, 2}, {0, -1}, {9, 6}}));
  ClearError();
  ASSERT_TRUE(m32->PlaceSubMatrix(matrix_of({{1, 1}, {1, 1}}).get(), 0, 1));
  EXPECT_EQ(rows_of(*m32), (Rows{{7, 2}, {1, 1}, {1, 1}}));
}

TEST_F(MatrixExtractionTest, AppendColumnsWithOtherRows) {
  auto tall = matrix_of({{10}, {20}, {30}, {40}});
  EXPECT_FALSE(m32->AppendColumns(tall.get(), false, 0));
  EXPECT_EQ(ErrorCode(), 16);
  ClearError();
  // With the flag set, m32 grows to the four rows of the taller matrix, and the last argument, -1,
  // fills the new cells of its old columns.
  ASSERT_TRUE(m32->AppendColumns(tall.get(), true, -1));
  EXPECT_EQ(rows_of(*m32), (Rows{{1, 2, 10}, {3, 4, 20}, {5, 6, 30}, {-1, -1, 40}}));
}

TEST_F(MatrixExtractionTest, SymmetricBlocks) {
  TriangularMatrix p(4), q(2);
  p.Fill(0);
  q.At(0, 0) = 1;
  q.At(1, 0) = 2;
  q.At(1, 1) = 3;
  ASSERT_TRUE(sym_place_block(p, q, 2));
  // The 1 x 2 block goes to column 0, row 3, below the diagonal; the comparison then sees 5 and 6
  // mirrored in the last column too.
  ASSERT_TRUE(sym_place_matrix_block(p, *matrix_of({{5, 6}}), 0, 3, false));
  EXPECT_EQ(rows_of(p), (Rows{{0, 0, 0, 5}, {0, 0, 0, 6}, {0, 0, 1, 2}, {5, 6, 2, 3}}));
  TriangularMatrix back(2);
  ASSERT_TRUE(sym_extract_block(back, p, 2));
  EXPECT_EQ(rows_of(back), rows_of(q));
  // A block of order 2 placed at 3 would reach position 4, past the last position of an order 4
  // matrix.
  EXPECT_FALSE(sym_place_block(p, q, 3));
  EXPECT_EQ(ErrorCode(), 119);
  ClearError();
  Matrix lower(4, 4);
  ASSERT_TRUE(sym_lower_to_matrix(p, lower));
  EXPECT_EQ(rows_of(lower), (Rows{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {5, 6, 2, 3}}));
  Matrix corner(2, 1);
  ASSERT_TRUE(corner.CopySymBlock(p, 3, 0, true));
  EXPECT_EQ(rows_of(corner), (Rows{{5, 6}}));
  // The block has the size of corner, so starting at 3, 3 its two columns would run past the end
  // of p.
  EXPECT_FALSE(corner.CopySymBlock(p, 3, 3, true));
  EXPECT_EQ(ErrorCode(), 119);
}

}  // namespace
