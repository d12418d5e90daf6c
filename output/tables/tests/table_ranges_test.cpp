// Sorting, transposing, copying, insertion and removal, shown as tables before and after.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/tests/table_test_support.h"
#include "platform/ui/ui_host.h"

namespace {
using Grid = std::vector<std::string>;

// Checks range operations on small sheets: a test fills a grid from bar-separated rows, runs the
// operation and compares the cells read back. Cell positions in the calls give the column before
// the row, and both count from 0. The fixture installs a recording UI host, which answers
// questions from a queue and keeps the boxes shown; TearDown takes it out before the host is
// destroyed.
class TableRanges : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    SetUiHost(&host);
  }
  void TearDown() override {
    SetUiHost(nullptr);
    ClearError();
  }
  RecordingUiHost host;
};

TEST_F(TableRanges, SortPutsNumbersBeforeTexts) {
  DenseSheet t(2, 5);
  fill_grid(t, 0, 0, {"3|x3", "b|xb", "1|x1", "|empty", "a|xa"});
  // Up to three keys are given by column; -1 leaves a key unused.
  const int keys[3] = {0, -1, -1};
  const bool desc[3] = {false, false, false};
  ASSERT_TRUE(t.SortRange(0, 0, 1, 4, keys, desc));
  // The empty cell sorts with the texts, ahead of a and b. Descending order reverses the whole
  // sequence, so texts then precede numbers.
  EXPECT_EQ(grid_text(t, 0, 0, 1, 4), (Grid{"1|x1", "3|x3", "|empty", "a|xa", "b|xb"}));
  const bool down[3] = {true, false, false};
  ASSERT_TRUE(t.SortRange(0, 0, 1, 4, keys, down));
  EXPECT_EQ(grid_text(t, 0, 0, 1, 4), (Grid{"b|xb", "a|xa", "|empty", "3|x3", "1|x1"}));
}

TEST_F(TableRanges, SortByTertiaryKeyAloneAndNestedKeys) {
  DenseSheet t(2, 4);
  fill_grid(t, 0, 0, {"2|b", "1|b", "2|a", "1|a"});
  const int tertiary[3] = {-1, -1, 1};
  const bool asc[3] = {false, false, false};
  ASSERT_TRUE(t.SortRange(0, 0, 1, 3, tertiary, asc));
  // Rows with equal keys keep their former order: 2|a was above 1|a and stays there.
  EXPECT_EQ(grid_text(t, 0, 0, 1, 3), (Grid{"2|a", "1|a", "2|b", "1|b"}));
  const int nested[3] = {0, 1, -1};
  ASSERT_TRUE(t.SortRange(0, 0, 1, 3, nested, asc));
  EXPECT_EQ(grid_text(t, 0, 0, 1, 3), (Grid{"1|a", "1|b", "2|a", "2|b"}));
}

TEST_F(TableRanges, SortCarriesRowRules) {
  DenseSheet t(1, 3);
  fill_grid(t, 0, 0, {"3", "1", "2"});
  t.SetRowFlags(0, rowflag::kDoubleRule);
  const int keys[3] = {0, -1, -1};
  const bool asc[3] = {false, false, false};
  ASSERT_TRUE(t.SortRange(0, 0, 0, 2, keys, asc));
  EXPECT_EQ(t.RowFlags(2), rowflag::kDoubleRule);
  EXPECT_EQ(t.RowFlags(0), 0);
}

TEST_F(TableRanges, TransposeBlockGrowsTheTable) {
  DenseSheet t(4, 8);
  // A 2 x 3 block (two columns, three rows) at C5.
  fill_grid(t, 2, 4, {"a|b", "c|d", "e|f"});
  // Two columns by three rows become three by two, so the block reaches column index 4 and a fifth
  // column is added. The old third row, at index 6, is left empty.
  ASSERT_TRUE(t.TransposeRange(2, 4, 3, 6));
  EXPECT_EQ(t.Columns(), 5);
  EXPECT_EQ(grid_text(t, 2, 4, 4, 6), (Grid{"a|c|e", "b|d|f", "||"}));
}

TEST_F(TableRanges, CopyWithinOneTableUsesTheSourceAsItWas) {
  DenseSheet t(4, 4);
  fill_grid(t, 0, 0, {"1|2", "3|4"});
  // Source and target overlap in the cell that holds 4. It is overwritten with 1, yet 4 still
  // arrives at the far corner, so the source values must be taken before they are overwritten.
  ASSERT_TRUE(t.CopyRange(&t, 0, 0, 1, 1, 1, 1, false));
  EXPECT_EQ(grid_text(t, 0, 0, 2, 2), (Grid{"1|2|", "3|1|2", "|3|4"}));
}

TEST_F(TableRanges, CopyTransposedIntoAnotherTable) {
  DenseSheet source(3, 2);
  fill_grid(source, 0, 0, {"1|2|3", "4|5|6"});
  source.SetRangeSuffix(0, 0, 0, 0, "%");
  DenseSheet target(1, 1);
  ASSERT_TRUE(target.CopyRange(&source, 0, 0, 2, 1, 1, 1, true));
  EXPECT_EQ(grid_text(target, 0, 0, 2, 3), (Grid{"||", "|1|4", "|2|5", "|3|6"}));
  // The grid text above shows the bare value, so the copied suffix has to be checked through
  // CellText.
  EXPECT_EQ(target.CellText(1, 1, false), source.CellText(0, 0, false));
  EXPECT_EQ(target.CellText(1, 1, false).back(), '%');
}

TEST_F(TableRanges, CopyRangeErrors) {
  DenseSheet t(2, 2);
  EXPECT_FALSE(t.CopyRange(nullptr, 0, 0, 1, 1, 0, 0, false));
  EXPECT_EQ(ErrorCode(), 2007);
  ClearError();
  EXPECT_FALSE(t.CopyRange(&t, 1, 1, 0, 0, 0, 0, false));
  EXPECT_EQ(ErrorCode(), 2008);
}

TEST_F(TableRanges, InsertAndDeleteModes) {
  struct Case {
    // Modes 0 and 1 shift cells within one column or one row; 2 and 3 take whole rows or columns.
    // Inserting grows the table, while removing a single cell keeps its size and leaves a blank at
    // the end.
    int mode;
    bool remove;
    Grid expected;
  } cases[] = {
      {2, false, {"1|2|3", "||", "4|5|6", "7|8|9"}},
      {3, false, {"1||2|3", "4||5|6", "7||8|9"}},
      {0, false, {"1|2|3", "4||6", "7|5|9", "|8|"}},
      {1, false, {"1|2|3|", "4||5|6", "7|8|9|"}},
      {2, true, {"1|2|3", "7|8|9"}},
      {3, true, {"1|3", "4|6", "7|9"}},
      {0, true, {"1|2|3", "4|8|6", "7||9"}},
      {1, true, {"1|2|3", "4|6|", "7|8|9"}},
  };
  for (const Case& c : cases) {
    DenseSheet t(3, 3);
    fill_grid(t, 0, 0, {"1|2|3", "4|5|6", "7|8|9"});
    ASSERT_TRUE(t.InsertDeleteCells(1, 1, 1, 1, c.remove, c.mode)) << c.mode;
    EXPECT_EQ(grid_text(t, 0, 0, t.Columns() - 1, t.Rows() - 1), c.expected) << c.mode << " " << c.remove;
  }
}

TEST_F(TableRanges, InsertingIntoAMergedRunAsksFirst) {
  DenseSheet t(4, 1);
  t.MergeCells(0, 2, 0, 0);
  host.answers.push_back(kAnswerNo);
  // No returns false and leaves the table as it was; Yes inserts and dissolves the whole merged
  // run, not just the part beside the new column.
  EXPECT_FALSE(t.InsertDeleteCells(1, 0, 1, 0, false, 3));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text,
            "Inserting the chosen cells will cause some merged cells to unmerge.\nWould you like to continue?");
  EXPECT_EQ(t.Columns(), 4);
  host.answers.push_back(kAnswerYes);
  EXPECT_TRUE(t.InsertDeleteCells(1, 0, 1, 0, false, 3));
  EXPECT_EQ(t.Columns(), 5);
  for (int c = 0; c < 5; ++c) EXPECT_FALSE(t.GetCellFlags(c, 0) & (cellflag::kMergeLeftRun | cellflag::kMergeAnchor)) << c;
}

TEST_F(TableRanges, InsertedRowsKeepTheBorderAtTheSeam) {
  DenseSheet t(1, 3);
  t.AddCellLines(0, 0, cellflag::kBottomBorder);  // the line between rows 1 and 2
  ASSERT_TRUE(t.InsertDeleteCells(0, 1, 0, 1, false, 2));
  // The line stays under the first row: the inserted row takes over the top border, and the row
  // pushed down to index 2 loses it.
  EXPECT_TRUE(t.GetCellFlags(0, 1) & cellflag::kTopBorder);
  EXPECT_FALSE(t.GetCellFlags(0, 2) & cellflag::kTopBorder);
}

TEST_F(TableRanges, TypedTextBecomesNumberOrText) {
  DenseSheet t(2, 2);
  t.SetChars(0, 0, "12.5");
  t.SetChars(1, 0, "12.5x");
  EXPECT_EQ(t.GetCellData(0, 0).kind, 6);
  EXPECT_EQ(t.GetCellData(1, 0).kind, 2);
  // The result is 3 only if the evaluator gets the expression without its equals sign.
  set_formula_evaluator([](const std::string& e, double& v) {
    v = e == "1+2" ? 3 : 0;
    return true;
  });
  t.SetChars(0, 1, "=1+2");
  EXPECT_EQ(t.GetNumber(0, 1), 3);
  // The evaluator is shared state, so it is taken out again for the tests that follow.
  set_formula_evaluator(nullptr);
}

TEST_F(TableRanges, FrozenCopyTakesOutputRows) {
  DenseTable view(2, 4);
  fill_grid(view, 0, 0, {"h1|h2", "a|1", "hidden|2", "b|3"});
  // This row is dropped, so row index 3 becomes 2 in the copy, where its row rule turns into a
  // cell flag.
  view.SetRowFlags(2, rowflag::kNotInOutput);
  view.SetRowFlags(3, rowflag::kDoubleRule);
  view.SetTitle("T");
  std::unique_ptr<Table> frozen(view.MakeFrozenCopy());
  EXPECT_EQ(frozen->TableType(), kTableSheet);
  EXPECT_TRUE(frozen->Frozen());
  EXPECT_EQ(grid_text(*frozen, 0, 0, 1, 2), (Grid{"h1|h2", "a|1", "b|3"}));
  EXPECT_TRUE(frozen->GetCellFlags(0, 2) & cellflag::kDoubleRule);
  EXPECT_EQ(frozen->Title(), "T");
}

TEST_F(TableRanges, UsedExtentOfASheet) {
  DenseSheet t(10, 10);
  t.PutString(2, 3, "x", 4);
  // A border alone makes a cell count as used: the text at row index 3 gives four rows, this cell
  // at column index 4 gives five columns.
  t.Record(4, 1)->flags |= cellflag::kRightBorder;
  int rows = 0, cols = 0;
  t.UsedExtent(rows, cols, kRowModeOutput);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(cols, 5);
}

}  // namespace

namespace {

TEST(SheetEditing, MoveCellsWithTheirBorders) {
  ClearError();
  DenseSheet t(4, 3);
  fill_grid(t, 0, 0, {"1|2", "3|4"});
  t.AddCellLines(0, 0, cellflag::kBottomBorder);
  ASSERT_TRUE(t.MoveCells(0, 2, 1, 0, 2, 1));  // A1:B2 to B2
  EXPECT_EQ(grid_text(t, 0, 0, 3, 2), (std::vector<std::string>{"|||", "|1|2|", "|3|4|"}));
  // The bottom line of A1 is also the top line of A2, so both flags move along with the cells and
  // both old ones are cleared.
  EXPECT_TRUE(t.GetCellFlags(1, 1) & cellflag::kBottomBorder);
  EXPECT_TRUE(t.GetCellFlags(1, 2) & cellflag::kTopBorder);
  EXPECT_FALSE(t.GetCellFlags(0, 0) & cellflag::kBottomBorder);
  EXPECT_FALSE(t.GetCellFlags(0, 1) & cellflag::kTopBorder);
}

TEST(SheetEditing, InsertDeleteCommandTexts) {
  DenseSheet t(4, 4);
  struct Case {
    int mode;
    bool remove;
    // With 0 the count comes from the range: columns 1 to 2 give deletecol(b) 2.
    int count;
    const char* text;
  } cases[] = {
      {2, false, 2, "untitled.insertrow(2) 2"},
      {3, true, 0, "untitled.deletecol(b) 2"},
      {0, false, 0, "untitled.insertcell(b2:c3) down"},
      {1, true, 0, "untitled.deletecell(b2:c3) left"},
  };
  for (const Case& c : cases) EXPECT_EQ(t.InsertDeleteCommand(1, 1, 2, 2, c.remove, c.mode, c.count), c.text);
}

}  // namespace
