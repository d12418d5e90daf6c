// The result-table builder: merges, lines, justification, wrapped text and header rows.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "output/tables/dense_table.h"

namespace {
using namespace cellflag;

class TableBuilder : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
  // Collects the flags of one row with the justification bits masked off. New cells carry a
  // default justification, so without the mask a cell with no merge or border flags would not
  // compare equal to 0.
  std::vector<uint32_t> RowFlagWords(Table& t, int row) {
    std::vector<uint32_t> out;
    for (int c = 0; c < t.Columns(); ++c) out.push_back(t.GetCellFlags(c, row) & ~kJustMask);
    return out;
  }
};

// A run is marked on each of its cells, and the flag tells at which end the anchor lies. Merging 1
// to 3 with anchor 1 sets the left-run flag on 1, 2 and 3; merging 2 to 4 with anchor 4 sets the
// right-run flag on 2, 3 and 4. The anchor cell also gets kMergeAnchor.
TEST_F(TableBuilder, MergeLayouts) {
  struct Case {
    int first, last, anchor;
    std::vector<uint32_t> expected;  // columns 0..5, justification masked off
  } cases[] = {
      {1, 3, 1, {0, kMergeAnchor | kMergeLeftRun, kMergeLeftRun, kMergeLeftRun, 0, 0}},
      {2, 4, 4, {0, 0, kMergeRightRun, kMergeRightRun, kMergeAnchor | kMergeRightRun, 0}},
  };
  for (const Case& c : cases) {
    DenseTable t(6, 1);
    t.MergeCells(c.first, c.last, c.anchor, 0);
    EXPECT_EQ(RowFlagWords(t, 0), c.expected) << c.anchor;
    int anchor = -1, far = -1;
    // Asking from the middle cell shows that the range can be found from inside the run. For 2 to
    // 4 anchored at 4 the answer is anchor 4 and far end 2, so far may be smaller than anchor.
    EXPECT_TRUE(t.MergedRange(c.first + 1, 0, anchor, far));
    EXPECT_EQ(anchor, c.anchor);
    EXPECT_EQ(far, c.anchor == c.first ? c.last : c.first);
    // Merging again with the same arguments unmerges.
    t.MergeCells(c.first, c.last, c.anchor, 0);
    EXPECT_EQ(RowFlagWords(t, 0), std::vector<uint32_t>(6, 0)) << c.anchor;
  }
}

// A line between two cells is stored twice, as the right border of one and the left border of the
// other, or as bottom and top. Adding or removing it through one cell must update both, or the
// neighbours would disagree about the shared edge.
TEST_F(TableBuilder, LinesAreKeptOnBothNeighbours) {
  DenseTable t(3, 3);
  t.AddCellLines(1, 1, kRightBorder | kBottomBorder);
  EXPECT_TRUE(t.GetCellFlags(1, 1) & kRightBorder);
  EXPECT_TRUE(t.GetCellFlags(2, 1) & kLeftBorder);
  EXPECT_TRUE(t.GetCellFlags(1, 2) & kTopBorder);
  t.RemoveCellLines(1, 1, kRightBorder);
  EXPECT_FALSE(t.GetCellFlags(1, 1) & kRightBorder);
  EXPECT_FALSE(t.GetCellFlags(2, 1) & kLeftBorder);
  EXPECT_TRUE(t.GetCellFlags(1, 2) & kTopBorder);
}

TEST_F(TableBuilder, BoxAndInnerLines) {
  DenseTable t(4, 3);
  // The range is columns 0 to 2 and rows 0 to 1, both ends included. The checks cover the outline,
  // the inner lines and the copies kept by cells just outside the box.
  t.SetLines(0, 0, 2, 1, 0x1 | 0x4 | 0x8, 0);
  EXPECT_TRUE(t.GetCellFlags(0, 0) & kTopBorder);
  EXPECT_TRUE(t.GetCellFlags(0, 0) & kLeftBorder);
  EXPECT_TRUE(t.GetCellFlags(2, 1) & kRightBorder);
  EXPECT_TRUE(t.GetCellFlags(3, 1) & kLeftBorder);
  EXPECT_TRUE(t.GetCellFlags(1, 0) & kRightBorder);  // inner vertical
  EXPECT_TRUE(t.GetCellFlags(1, 0) & kBottomBorder); // inner horizontal
  EXPECT_TRUE(t.GetCellFlags(1, 2) & kTopBorder);    // below the box
}

TEST_F(TableBuilder, InnerVerticalLinesSkipMergedRuns) {
  DenseTable t(4, 1);
  t.MergeCells(0, 2, 0, 0);
  // Columns 0 to 2 form one merged cell, so no line may cut through it; the first inner line falls
  // between columns 2 and 3.
  t.ApplyLines(0, 0, 3, 0, 0x4, false, true);
  EXPECT_FALSE(t.GetCellFlags(0, 0) & kRightBorder);
  EXPECT_FALSE(t.GetCellFlags(1, 0) & kRightBorder);
  EXPECT_TRUE(t.GetCellFlags(2, 0) & kRightBorder);
  EXPECT_TRUE(t.GetCellFlags(3, 0) & kLeftBorder);
}

TEST_F(TableBuilder, JustificationCodes) {
  DenseTable t(2, 1);
  t.PutString(0, 0, "a", 4);
  t.SetJust(0, 0, 0, 0, 2, true);
  EXPECT_EQ(t.GetCellFlags(0, 0) & kJustMask, 2u);
  // A value that is not a justification code leaves the earlier setting alone instead of being
  // masked into the flags. The vertical case below does the same when both alignment bits are set.
  t.SetJust(0, 0, 0, 0, 3, true);  // not a code
  EXPECT_EQ(t.GetCellFlags(0, 0) & kJustMask, 2u);
  t.SetJust(0, 0, 0, 0, kVAlignMiddle, false);
  EXPECT_EQ(t.GetCellFlags(0, 0) & kVAlignMask, kVAlignMiddle);
  t.SetJust(0, 0, 0, 0, kVAlignMask, false);  // both bits
  EXPECT_EQ(t.GetCellFlags(0, 0) & kVAlignMask, kVAlignMiddle);
}

TEST_F(TableBuilder, WrappedText) {
  DenseTable t(2, 10);
  t.SetColWidth(0, 200);
  t.SetColWidth(1, 100);  // 30 characters in all
  int row = 0;
  t.PutWrappedText(row, "fits on one line");
  EXPECT_EQ(row, 0);
  EXPECT_EQ(t.CellText(0, 0, false), "fits on one line");
  row = 1;
  // This text has 56 characters against a width of 30, so it must break. Continuation lines are
  // indented by at least eight spaces, which leaves them less room and brings the text to three
  // rows.
  t.PutWrappedText(row, "alpha beta gamma delta epsilon zeta eta theta iota kappa");
  // row is left on the last row written, not on the next free one.
  EXPECT_EQ(row, 3);
  EXPECT_EQ(t.CellText(0, 1, false).substr(0, 5), "alpha");
  EXPECT_EQ(t.CellText(0, 2, false).substr(0, 8), std::string(8, ' '));
  EXPECT_EQ(t.CellText(0, 3, false).substr(0, 8), std::string(8, ' '));
  for (int r = 1; r <= 3; ++r) EXPECT_LT(t.CellText(0, r, false).size(), 30u) << r;
}

TEST_F(TableBuilder, SampleHeaderAndHiddenTail) {
  // A fixed clock keeps the date stamp independent of the time of the run. Only the "Date: "
  // prefix is compared.
  set_table_stamp_clock([] { return std::time_t(0); });
  DenseTable t(3, 20);
  int row = 0;
  t.PutSampleHeader("1990 2000", 11, row, true);
  // Three text lines and a double rule fill rows 0 to 3. Unlike PutWrappedText, row ends on the
  // next free row.
  EXPECT_EQ(row, 4);
  EXPECT_EQ(t.CellText(0, 0, false).substr(0, 6), "Date: ");
  EXPECT_EQ(t.CellText(0, 1, false), "Sample: 1990 2000");
  EXPECT_EQ(t.CellText(0, 2, false), "Included observations: 11");
  EXPECT_EQ(t.RowFlags(3), rowflag::kDoubleRule);
  // Starting at the row count leaves nothing to hide, so all 20 rows stay visible.
  t.HideRowsFrom(t.Rows());
  EXPECT_EQ(t.CountVisibleRows(kRowModeOutput), 20);
  t.HideRowsFrom(row);
  EXPECT_EQ(t.CountVisibleRows(kRowModeOutput), 4);
  // The clock is set outside the table, so it is reset here to keep the fixed time from lasting
  // beyond this test.
  set_table_stamp_clock(nullptr);
}

TEST_F(TableBuilder, BlankRowKinds) {
  DenseTable t(3, 2);
  t.BlankRow(0, 0, 2, 1);
  // Columns outside the table are clipped, so -5 to 9 covers columns 0 to 2 and adds none. The
  // last argument picks the rule: 1 is double, 0 is single.
  t.BlankRow(1, -5, 9, 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(t.GetCellFlags(c, 0), kDoubleRule);
    EXPECT_EQ(t.GetCellFlags(c, 1), kSingleRule);
  }
}

TEST_F(TableBuilder, TextLinesAndDefaultCells) {
  DenseTable t(1, 5);
  int row = 0;
  // Both "\r\n" and "\n" end a line, and no carriage return stays in the text. row ends on the
  // last line written.
  t.PutTextLines(row, "one\r\ntwo\nthree");
  EXPECT_EQ(row, 2);
  EXPECT_EQ(t.CellText(0, 2, false), "three");
  t.SetCellNumber(0, 3, 2.5);
  // The cell keeps the automatic code, and Justification() works out the side when asked: right
  // for a number.
  EXPECT_EQ(t.GetCellFlags(0, 3) & kJustMask, kJustAuto);
  EXPECT_EQ(t.GetCell(0, 3)->Justification(), 2);
}

}  // namespace
