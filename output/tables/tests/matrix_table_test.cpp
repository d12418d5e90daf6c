// The matrix spreadsheet and its text output.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "output/tables/matrix_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// googletest builds a new fixture for each test, so m starts fresh and values typed by one test do
// not reach the next. The error state lives outside the fixture, hence the clearing before and
// after.
class MatrixTables : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    // Element takes the column first, then the row: column 0 becomes 10, 11, 12 and column 1
    // becomes 20, 21 and NA.
    for (int c = 0; c < 2; ++c)
      for (int r = 0; r < 3; ++r) *m.Element(c, r) = 10 * (c + 1) + r;
    *m.Element(1, 2) = dNA;
  }
  void TearDown() override { ClearError(); }
  Matrix m{2, 3};
};

TEST_F(MatrixTables, HeadersAndValues) {
  MatrixTable t(&m);
  EXPECT_EQ(t.TableType(), kTableMatrix);
  EXPECT_EQ(t.Columns(), 3);
  EXPECT_EQ(t.Rows(), 3 + MatrixTable::kFirstDataRow);
  EXPECT_EQ(t.GetCell(0, 0), nullptr);
  EXPECT_EQ(t.CellText(1, 0, false), "C1");
  EXPECT_EQ(t.CellText(2, 0, false), "C2");
  EXPECT_EQ(t.CellText(0, 31, false), "R1");
  EXPECT_EQ(t.CellText(0, 33, false), "R3");
  // Labels take column 0 and row 0 and the data starts at row 31, so cell (1, 32) is Element(0, 1)
  // = 10 + 1.
  EXPECT_EQ(t.GetNumber(1, 32), 11);
  EXPECT_EQ(t.GetNumber(2, 31), 20);
  EXPECT_TRUE(IsNA(t.GetNumber(2, 33)));
}

TEST_F(MatrixTables, TextOutputSkipsHiddenLabelRows) {
  MatrixTable t(&m);
  t.ShowLabelRows(false);
  const std::vector<std::string> lines = t.AsText(-1, -1, -1, -1, false);
  // Header row, three data rows and the closing rule.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find("C1"), std::string::npos);
  EXPECT_NE(lines[3].find("NA"), std::string::npos);
}

TEST_F(MatrixTables, TypingValuesAndLabels) {
  MatrixTable t(&m);
  t.SetChars(1, 31, "2.5");
  EXPECT_EQ(*m.Element(0, 0), 2.5);
  // Text that does not read as a number is stored as NA rather than refused.
  t.SetChars(1, 32, "abc");
  EXPECT_TRUE(IsNA(*m.Element(0, 1)));
  t.SetChars(1, 0, "first col");
  EXPECT_EQ(t.CellText(1, 0, false), "first col");
  // The command lists both columns: the untouched one under its default C2, and the label
  // containing a space in quotes.
  EXPECT_EQ(t.LastCommand(), ".setcollabels \"first col\" C2");
  // A plain number is refused as a label: the column stays C2 and no error code is left pending.
  t.SetChars(2, 0, "12");
  EXPECT_EQ(ErrorCode(), 0);  // reported
  EXPECT_EQ(t.CellText(2, 0, false), "C2");
  t.SetChars(0, 33, "last");
  EXPECT_EQ(t.CellText(0, 33, false), "last");
}

TEST_F(MatrixTables, LabelRowsShowUpToTheLastLineAndOneSpare) {
  MatrixTable t(&m);
  t.ShowLabelRows(true);
  int shown = 0;
  for (int r = 1; r <= MatrixTable::kLabelRows; ++r)
    if (!(t.RowFlags(r) & rowflag::kHidden)) ++shown;
  EXPECT_EQ(shown, 2);
  t.ShowLabelRows(false);
  for (int r = 1; r <= MatrixTable::kLabelRows; ++r) EXPECT_TRUE(t.RowFlags(r) & rowflag::kHidden) << r;
}

}  // namespace
