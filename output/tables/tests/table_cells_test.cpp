// Cells, dense storage and the attribute tables.
#include <gtest/gtest.h>

#include "core/base/display_format.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "platform/tabrixcommon/na.h"

namespace {

class TableCells : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

// Nine characters is the most the record holds itself; the tenth moves the text to separate
// storage. Going back to a short text must reset that pointer, or the record would describe two
// texts at once.
TEST_F(TableCells, TextUpToNineCharactersIsStoredInline) {
  DenseTable t(3, 3);
  t.PutString(0, 0, "123456789", 4);
  EXPECT_EQ(t.Record(0, 0)->kind, kCellInlineText);
  t.PutString(0, 0, "1234567890", 4);
  EXPECT_EQ(t.Record(0, 0)->kind, kCellLongText);
  ASSERT_NE(t.Record(0, 0)->text, nullptr);
  t.PutString(0, 0, "short", 4);
  EXPECT_EQ(t.Record(0, 0)->kind, kCellInlineText);
  EXPECT_EQ(t.Record(0, 0)->text, nullptr);
  EXPECT_EQ(t.CellText(0, 0, false), "short");
  t.PutString(1, 1, "", 4);
  // An empty string is still stored as text, yet the position counts as empty, so kind alone does
  // not tell whether a cell has content.
  EXPECT_EQ(t.Record(1, 1)->kind, kCellInlineText);
  EXPECT_TRUE(t.IsCellEmpty(1, 1, true));
}

TEST_F(TableCells, NewPositionsAndClearing) {
  DenseTable t(2, 2);
  const CellRecord& fresh = *t.Record(1, 1);
  EXPECT_EQ(fresh.flags, 4u);
  EXPECT_EQ(fresh.kind, kCellNone);
  EXPECT_EQ(fresh.indent, 1);
  EXPECT_EQ(fresh.font, -1);
  EXPECT_EQ(fresh.format, 25);

  t.PutString(0, 0, "a long text here", cellflag::kRightBorder | cellflag::kMergeAnchor | cellflag::kDoubleRule | 2);
  CellRecord& rec = *t.Record(0, 0);
  rec.SetComment("note");
  rec.color = 3;
  rec.font = 2;
  rec.format = 0x33;
  // Clear removes the content and the look but leaves what belongs to the position: borders, merge
  // flags, justification and number format. The double rule goes. The result is not a fresh
  // record, since indent becomes 0 where a new one has 1.
  rec.Clear();
  EXPECT_EQ(rec.flags, cellflag::kRightBorder | cellflag::kMergeAnchor | 2u);
  EXPECT_EQ(rec.kind, kCellNone);
  EXPECT_EQ(rec.color, 0);
  EXPECT_EQ(rec.font, -1);
  EXPECT_EQ(rec.indent, 0);
  EXPECT_EQ(rec.format, 0x33);
  EXPECT_EQ(rec.attributes, nullptr);
}

TEST_F(TableCells, PutNumberIntoTextKeepsAttributesAndTakesFlags) {
  DenseTable t(2, 2);
  t.PutString(0, 0, "text", 4);
  // The cell is changed as a copy and then stored again with PutCell, which has to carry the
  // indent and the comment along.
  CellData cell = *t.GetCell(0, 0);
  cell.record.indent = 5;
  cell.record.SetComment("kept");
  t.PutCell(0, 0, cell);
  // Replacing text by a number overwrites the flags with those passed in, while the indent and
  // comment stay.
  t.PutNumber(0, 0, 2.5, 8.3f, 2);
  const CellData& n = *t.GetCell(0, 0);
  EXPECT_EQ(n.kind(), kCellNumber);
  EXPECT_EQ(n.record.flags, 2u);
  EXPECT_EQ(n.record.indent, 5);
  EXPECT_EQ(n.record.Comment(), "kept");
  EXPECT_EQ(n.record.format & 0xF0, 0x30);  // fixed decimals
  EXPECT_EQ(n.record.format & 0x0F, 3);
  EXPECT_EQ(t.GetNumber(0, 0), 2.5);
}

// The spec packs a format into one float. A positive one means fixed decimals, with the digit
// after the point as their count: 8.3 gives 3 and 8.0 gives 0. A negative one selects kind 0x10
// with its whole part as digits, capped at 15, so -20 gives 15. Zero changes nothing.
TEST_F(TableCells, NumberSpecs) {
  struct Case {
    float spec;
    int kind, digits;
  } cases[] = {{8.3f, 0x30, 3}, {8.0f, 0x30, 0}, {-7.0f, 0x10, 7}, {-20.0f, 0x10, 15}};
  for (const Case& c : cases) {
    uint16_t format = kDefaultCellFormat;
    apply_number_spec(format, c.spec);
    EXPECT_EQ(format & 0xF0, c.kind) << c.spec;
    EXPECT_EQ(format & 0x0F, c.digits) << c.spec;
  }
  uint16_t kept = 0x33;
  apply_number_spec(kept, 0);
  EXPECT_EQ(kept, 0x33);
  DenseTable t(1, 1);
  t.PutFormattedNumber(0, 0, 1.0, 0x32);
  // A spec of 0 leaves the stored format in place, so the cell keeps its two decimals. -99 does
  // the same for SetNumberDigits below.
  t.SetNumber(0, 0, 3.0, 0);
  EXPECT_EQ(t.GetCell(0, 0)->record.format, 0x32);
  CellData c = *t.GetCell(0, 0);
  c.SetNumberDigits(4.0, -99);
  EXPECT_EQ(c.record.format, 0x32);
}

TEST_F(TableCells, NumberTextWithParenthesesAndJustification) {
  DenseTable t(2, 1);
  t.PutFormattedNumberFlags(0, 0, 1.5, 0x32, cellflag::kParens | cellflag::kJustLeft);
  // The sign position of the formatted number stays in front of the parenthesis.
  EXPECT_EQ(t.CellText(0, 0, false), " (1.50)");
  // The second form of the text leaves out parentheses and fixed decimals and gives the bare
  // value.
  EXPECT_EQ(t.CellText(0, 0, true), "1.5");
  t.PutFormattedNumberFlags(0, 0, -1.5, 0x32, cellflag::kParens);
  EXPECT_EQ(t.CellText(0, 0, false), "(-1.50)");
  // Right justification drops the blank kept for the sign, while left justification below keeps
  // it, so positive and negative numbers line up.
  t.PutFormattedNumberFlags(0, 0, 1.5, 0x32, cellflag::kJustRight);
  EXPECT_EQ(t.CellText(0, 0, false), "1.50");
  t.PutFormattedNumberFlags(0, 0, 1.5, 0x32, cellflag::kJustLeft);
  EXPECT_EQ(t.CellText(0, 0, false), " 1.50");
  t.PutFormattedNumberFlags(1, 0, dNA, 0x32, 2);
  // The caller supplies the text for NA; with a null pointer in the bare form the result is empty.
  EXPECT_EQ(t.GetCell(1, 0)->Text(&t, false, "NA"), "NA");
  EXPECT_EQ(t.GetCell(1, 0)->Text(&t, true, nullptr), "");
}

TEST_F(TableCells, PrefixAndSuffixFrameNumbersButNotNA) {
  DenseSheet t(2, 1);
  t.PutFormattedNumberFlags(0, 0, 12.0, 0x30, 2);
  t.PutFormattedNumberFlags(1, 0, dNA, 0x30, 2);
  t.SetRangePrefix(0, 0, 1, 0, "$");
  t.SetRangeSuffix(0, 0, 1, 0, "m");
  const FormatCode code = 0x30;
  EXPECT_EQ(t.CellText(0, 0, false), std::string("$") + format_value(12.0, &code, false) + "m");
  EXPECT_EQ(t.GetCell(1, 0)->Text(&t, false, "NA"), "NA");
  // Prefixes and suffixes share one string table, so "$" and "m" make two entries. Each is stored
  // once and counts the cells that refer to it; the NA cell counts too, although it does not show
  // them.
  EXPECT_EQ(t.StringTable()->Count(), 2);
  EXPECT_EQ(t.StringTable()->At(0)->uses, 2);
}

TEST_F(TableCells, CompactSheetDropsUnusedPrefix) {
  DenseSheet t(1, 1);
  t.PutNumber(0, 0, 1, 0, 2);
  t.SetRangePrefix(0, 0, 0, 0, "#");
  ASSERT_EQ(t.StringTable()->Count(), 1);
  // An empty prefix drops the cell's reference. That was the last use, so the entry leaves the
  // table and the cell goes back to -1, meaning no prefix.
  t.SetRangePrefix(0, 0, 0, 0, "");
  EXPECT_EQ(t.StringTable()->Count(), 0);
  EXPECT_EQ(t.GetCell(0, 0)->record.Prefix(), -1);
}

TEST_F(TableCells, GrowsWhenWrittenPastTheEdge) {
  DenseTable t(3, 2);
  t.SetColWidth(1, 240);
  // Writing at column 5, row 2 of a 3 by 2 table grows it to 6 by 3. The columns passed over get
  // the default flags and existing widths survive.
  t.PutString(t.Columns() + 2, t.Rows(), "x", 4);
  EXPECT_EQ(t.Columns(), 6);
  EXPECT_EQ(t.Rows(), 3);
  EXPECT_EQ(t.ExtendedColumns(), 6);
  EXPECT_EQ(t.GetColWidth(1), 240);
  for (int c = 3; c < 5; ++c) EXPECT_EQ(t.Record(c, 0)->flags, 4u);
  EXPECT_EQ(t.CellText(5, 2, false), "x");
  // Reading outside the table gives null and must not grow it, unlike writing.
  EXPECT_EQ(t.GetCell(0, 10), nullptr);
  EXPECT_EQ(t.Rows(), 3);
}

TEST_F(TableCells, OutsideAndNonPositiveErrors) {
  DenseTable t(2, 2);
  // A write at a negative position is dropped without an error; EnsureCell with true as its last
  // argument reports the same position.
  t.PutString(-1, 0, "no", 4);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(t.EnsureCell(-1, 0, true));
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  ClearError();
  // A refused size leaves the table at its old dimensions.
  EXPECT_FALSE(t.Resize(0, 3));
  EXPECT_EQ(ErrorCode(), kErrTableDimension);
  EXPECT_EQ(t.Columns(), 2);
}

TEST_F(TableCells, CellDataKinds) {
  DenseTable t(3, 1);
  // The kind depends on the value as well as the format: under the same 0x80, 20000 reports 7 and
  // -3 reports 6.
  t.PutFormattedNumber(0, 0, 20000, 0x80);
  t.PutFormattedNumber(1, 0, -3, 0x80);
  t.PutString(2, 0, "txt", 4);
  EXPECT_EQ(t.GetCellData(0, 0).kind, 7);
  EXPECT_EQ(t.GetCellData(1, 0).kind, 6);
  EXPECT_EQ(t.GetCellData(2, 0).kind, 2);
  EXPECT_TRUE(IsNA(t.GetNumber(0, 0)));
  // The number is stored as its text, so the cell reports the text kind and GetNumber gives NA.
  t.PutNumberText(1, 0, 2.25);
  EXPECT_TRUE(IsNA(t.GetNumber(1, 0)));
  EXPECT_EQ(t.GetCellData(1, 0).kind, 2);
}

// A position without content still returns a cell, so that its lines can be drawn, but not all
// stored flags pass through. The border stays while the justification 2 becomes 4; the double rule
// stays while the underline is dropped and centring is added.
TEST_F(TableCells, EmptyPositionShowsItsBorders) {
  DenseTable t(2, 2);
  t.Record(0, 0)->flags = cellflag::kRightBorder | 2;
  EXPECT_EQ(t.GetCell(0, 0)->record.flags, 0x84u);
  t.Record(1, 0)->flags = cellflag::kDoubleRule | cellflag::kUnderLine;
  EXPECT_EQ(t.GetCell(1, 0)->record.flags, cellflag::kDoubleRule | cellflag::kJustCentre);
}

TEST_F(TableCells, UsedSizeTrimAndResize) {
  DenseTable t(5, 5);
  int c = 0, r = 0;
  t.UsedSize(c, r);
  // An empty table still counts as one by one, so trimming never asks for a zero size.
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 1);
  t.PutString(2, 3, "x", 4);
  t.UsedSize(c, r);
  EXPECT_EQ(c, 3);
  EXPECT_EQ(r, 4);
  EXPECT_TRUE(t.TrimToUsed());
  EXPECT_EQ(t.Columns(), 3);
  EXPECT_EQ(t.Rows(), 4);
  // Resize can cut one direction while extending the other. The "x" in column 2 is lost, and
  // reading its old position gives an empty string.
  ASSERT_TRUE(t.Resize(2, 5));
  EXPECT_EQ(t.Rows(), 5);
  EXPECT_EQ(t.CellText(2, 3, false), "");
}

// Of six rows, row 1 is hidden everywhere, row 3 is left out of output and row 4 out of the
// window. Output therefore shows rows 0, 2, 4 and 5, so visible index 2 is row 4.
TEST_F(TableCells, RowWalkAndVisibleRows) {
  DenseTable t(1, 6);
  t.SetRowFlags(1, rowflag::kHidden);
  t.SetRowFlags(3, rowflag::kNotInOutput);
  t.SetRowFlags(4, rowflag::kNotInWindow);
  EXPECT_EQ(t.CountVisibleRows(kRowModeOutput), 4);
  EXPECT_EQ(t.CountVisibleRows(kRowModeWindow), 4);
  EXPECT_EQ(t.CountVisibleRows(kRowModeAll), 5);
  EXPECT_EQ(t.VisibleToRow(2, kRowModeOutput), 4);
  EXPECT_EQ(t.VisibleToRow(1, kRowModeOutput), 2);
  // FirstVisibleRow sets the position from which NextVisibleRow goes on. The table keeps that
  // position, so the calls must come in this order.
  EXPECT_EQ(t.FirstVisibleRow(0, kRowModeOutput), 0);
  EXPECT_EQ(t.NextVisibleRow(kRowModeOutput), 2);
  EXPECT_EQ(t.NextVisibleRow(kRowModeOutput), 4);
  // In a frozen table the hidden flags no longer shift the numbering: visible index 2 is row 2.
  t.SetFrozen(true);
  EXPECT_EQ(t.VisibleToRow(2, kRowModeOutput), 2);
  EXPECT_EQ(t.GetRowHeight(99), 0);
}

TEST_F(TableCells, ShapeEdges) {
  Table plain(3, 2, 100);
  EXPECT_EQ(plain.GetRowHeight(0), 10);
  // The base Table has one height for its rows, so setting the height of a single row has no
  // effect.
  plain.SetRowHeight(0, 30);
  EXPECT_EQ(plain.GetRowHeight(0), 10);
  plain.SetSize(0, 0, 100, 10);
  EXPECT_EQ(plain.GetColWidth(0), 0);
  EXPECT_EQ(plain.GetCell(0, 0), nullptr);
  EXPECT_EQ(ErrorCode(), kErrInternalProgram);
}

TEST_F(TableCells, FontsAreSharedByEqualDescriptions) {
  DenseSheet t(2, 1);
  LogFont big = default_table_font();
  big.height = 14;
  t.SetRangeFont(0, 0, 0, 0, big, false, 63);
  // Applying an equal font again neither adds an entry nor counts the cell a second time.
  t.SetRangeFont(0, 0, 0, 0, big, false, 63);
  ASSERT_NE(t.FontTable(), nullptr);
  EXPECT_EQ(t.FontTable()->Count(), 1);
  EXPECT_EQ(t.FontTable()->At(0)->uses, 1);
  LogFont courier = default_table_font();
  courier.SetFace("Courier");
  courier.height = 20;
  // The last argument selects which font properties to take. Here only the height changes, and the
  // face stays Arial although courier names another.
  t.SetRangeFont(0, 0, 0, 0, courier, false, 2);  // height only
  const LogFont got = t.CellFont(0, 0);
  EXPECT_EQ(got.height, 20);
  EXPECT_EQ(got.Face(), "Arial");
}

TEST_F(TableCells, ColourCombinationsAreLimited) {
  DenseTable t(300, 1);
  EXPECT_TRUE(t.SetRangeTextColor(0, 0, 0, 0, t.TextColor(), false, true));
  // record.color is one-based, with 0 meaning no combination, hence the - 1 to index the table.
  const int first = t.GetCell(0, 0)->record.color - 1;
  EXPECT_EQ(t.ComboTable()->At(first)->text, 255);
  // Each pass uses a new colour and so needs a new combination. The table has 300 columns, enough
  // to pass the limit of 255, and the loop stops once the limit is reported.
  for (int c = 0; c < 300 && !t.TooManyCombinations(); ++c) {
    ASSERT_TRUE(t.SetRangeTextColor(c, 0, c, 0, 0x010000 + c, false, true)) << c;
    if (c < 254) {
      EXPECT_GT(t.GetCell(c, 0)->record.color, 0) << c;
    }
  }
  EXPECT_TRUE(t.TooManyCombinations());
  // Past the limit a new colour is refused with an error, not replaced by a near one.
  EXPECT_FALSE(t.SetRangeFillColor(0, 0, 0, 0, 0xFF, false, false, true));
  EXPECT_EQ(ErrorCode(), kErrNamedMessage);
  EXPECT_EQ(ErrorMessage().str(), "255 color combinations have been exceeded.");
}

TEST_F(TableCells, CellColoursResolve) {
  DenseTable t(2, 1);
  t.SetRangeTextColor(0, 0, 0, 0, 0x0000FF, false, true);
  t.SetRangeFillColor(0, 0, 0, 0, 0x00FF00, false, false, true);
  EXPECT_EQ(t.TextColorAt(0, 0), 0x0000FF);
  EXPECT_EQ(t.FillColorAt(0, 0), 0x00FF00);
  EXPECT_EQ(t.TextColorAt(1, 0), t.TextColor());
  // Colouring the text and then the fill of a single cell leaves two combinations in the table.
  EXPECT_EQ(t.ComboTable()->Count(), 2);
}

}  // namespace
