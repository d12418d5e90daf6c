// The stored table record: write, read back, compare every cell and attribute.
#include <gtest/gtest.h>

#include <memory>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/objects/workio_file.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_record.h"
#include "output/tables/tests/table_test_support.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Writes tables to a memory file, reads them back and compares the two; further tests feed the
// reader hand-built bytes. RoundTrip lets the table write itself, attaches a buffer to the
// resulting entry and returns the sheet read from it, checking the error state after each half.
// The comparison then covers sizes, rows, cells and widths, both the stored fields and what is
// shown from them. The error state is shared, so tests clear it at start and end.
class TableRecord : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  std::unique_ptr<DenseSheet> RoundTrip(DenseTable& table) {
    auto stream = std::make_shared<MemoryByteStream>();
    workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
    ObjEntry entry;
    table.Write(file, entry);
    EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
    diskBuffer in;
    EXPECT_TRUE(in.Attach(entry, file));
    std::unique_ptr<DenseSheet> back(TableRecordIO::Read(in, file));
    EXPECT_EQ(ErrorCode(), 0) << ErrorMessage().str();
    return back;
  }
};

void expect_same_cells(DenseTable& a, DenseTable& b) {
  // The loops below index both tables by the size of a, so unequal sizes must stop the comparison
  // here. ASSERT leaves this helper, not the calling test.
  ASSERT_EQ(a.Columns(), b.Columns());
  ASSERT_EQ(a.Rows(), b.Rows());
  for (int r = 0; r < a.Rows(); ++r) {
    EXPECT_EQ(a.RowFlags(r), b.RowFlags(r)) << r;
    EXPECT_EQ(a.GetRowHeight(r), b.GetRowHeight(r)) << r;
    for (int c = 0; c < a.Columns(); ++c) {
      const CellRecord& x = *a.Record(c, r);
      const CellRecord& y = *b.Record(c, r);
      SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
      EXPECT_EQ(x.flags, y.flags);
      EXPECT_EQ(x.kind, y.kind);
      EXPECT_EQ(x.color, y.color);
      EXPECT_EQ(x.indent, y.indent);
      EXPECT_EQ(x.font, y.font);
      EXPECT_EQ(x.format, y.format);
      EXPECT_EQ(x.Text(), y.Text());
      if (x.kind == kCellNumber) {
        // Comparing the bits shows that the exact pattern survives, that of dNA included, which a
        // comparison of values might not tell.
        EXPECT_EQ(std::bit_cast<uint64_t>(x.Number()), std::bit_cast<uint64_t>(y.Number()));
      }
      // Both pointers are followed next, so a list present on one side alone has to stop the
      // check.
      ASSERT_EQ(x.attributes != nullptr, y.attributes != nullptr);
      if (x.attributes) {
        EXPECT_TRUE(*x.attributes == *y.attributes);
      }
      EXPECT_EQ(a.CellText(c, r, false), b.CellText(c, r, false));
      EXPECT_EQ(a.TextColorAt(c, r), b.TextColorAt(c, r));
      EXPECT_EQ(a.FillColorAt(c, r), b.FillColorAt(c, r));
      // Equal font indexes are not enough: each sheet has its own font table, so the fonts behind
      // them are compared too.
      EXPECT_TRUE(a.CellFont(c, r).SameFont(b.CellFont(c, r)));
    }
  }
  for (int c = 0; c < a.Columns(); ++c) EXPECT_EQ(a.GetColWidth(c), b.GetColWidth(c)) << c;
}

TEST_F(TableRecord, EveryCellAndAttributeSurvives) {
  DenseSheet t(4, 5);
  t.SetTitle("Results of the regression");
  t.SetColWidth(0, 240);
  fill_grid(t, 0, 0, {"Variable|Coef|SE|Note", "C|1.25|0.5|a long comment text", "X|-3|NA|"});
  t.PutFormattedNumberFlags(1, 3, dNA, 0x33, 2);
  t.PutFormattedNumberFlags(2, 3, 0.125, 0x33, 2 | cellflag::kParens);
  t.MergeCells(0, 2, 0, 4);
  t.PutString(0, 4, "merged heading", cellflag::kJustCentre | cellflag::kMergeAnchor | cellflag::kMergeLeftRun);
  t.SetLines(0, 0, 3, 0, 0x1, 0);
  t.SetRowFlags(1, rowflag::kSingleRule);
  t.SetCellComment(1, 1, "checked");
  t.SetRangePrefix(1, 1, 1, 2, "$");
  t.SetRangeSuffix(2, 1, 2, 1, "%");
  t.SetRangeTextColor(0, 0, 3, 0, 0x0000FF, false, true);
  t.SetRangeFillColor(1, 1, 1, 1, 0x00FFFF, false, false, true);
  LogFont bold = default_table_font(true);
  t.SetRangeFont(0, 0, 3, 0, bold, false, 63);
  CellData cell = *t.GetCell(3, 2);
  cell.record.SetColorValue(0.75, false);
  cell.record.SetColorValue(0.25, true);
  t.PutCell(3, 2, cell);
  t.SetFixed(1, 1);
  t.SetPrintHeaderRow(0);

  std::unique_ptr<DenseSheet> back = RoundTrip(t);
  ASSERT_NE(back, nullptr);
  expect_same_cells(t, *back);
  EXPECT_EQ(back->Title(), t.Title());
  EXPECT_EQ(back->CellText(1, 1, false).front(), '$');
  EXPECT_EQ(back->GetCellComment(1, 1), "checked");
  EXPECT_EQ(back->GetCell(1, 2)->record.Prefix(), t.GetCell(1, 2)->record.Prefix());
  EXPECT_EQ(back->GetCell(3, 2)->record.ColorValue(false), 0.75);
  EXPECT_EQ(back->FixedCols(), 1);
  EXPECT_EQ(back->PrintHeaderRow(), 0);
  EXPECT_TRUE(back->Frozen());
  // A loaded sheet starts at 0, 0, while the one built in memory reports -1, so the two are
  // expected to differ here.
  int c = 0, r = 0;
  back->GetScrollPos(c, r);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  t.GetScrollPos(c, r);
  EXPECT_EQ(c, -1);
  // The bold font was given to the four cells of the first row, and reading has to restore that
  // count of uses.
  EXPECT_EQ(back->FontTable()->At(0)->uses, 4);
  EXPECT_EQ(back->AsText(-1, -1, -1, -1, false), t.AsText(-1, -1, -1, -1, false));
}

TEST_F(TableRecord, LargeMostlyEmptySheetsAreStoredTrimmed) {
  // The used part is stored with some room: 5 x 5 becomes 10 x 10, or 100 of 10,000 cells. In the
  // last case the used part is 2 x 2, yet the whole grid is kept.
  struct Case {
    int columns, rows, usedCols, usedRows, storedCols, storedRows;
  } cases[] = {
      {100, 100, 5, 5, 10, 10},    // 0.01 of the grid
      {100, 60, 90, 60, 100, 60},  // 0.9: whole
      {50, 100, 2, 2, 50, 100},    // 5000 cells: never trimmed
  };
  for (const Case& k : cases) {
    DenseSheet t(k.columns, k.rows);
    // One text at the far corner sets the used extent; whatever the stored size, it has to be
    // there afterwards.
    t.PutString(k.usedCols - 1, k.usedRows - 1, "x", 4);
    std::unique_ptr<DenseSheet> back = RoundTrip(t);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Columns(), k.storedCols) << k.columns << "x" << k.rows;
    EXPECT_EQ(back->Rows(), k.storedRows) << k.columns << "x" << k.rows;
    EXPECT_EQ(back->CellText(k.usedCols - 1, k.usedRows - 1, false), "x");
  }
}

TEST_F(TableRecord, UnknownAttributeKindsAreSkippedBySize) {
  // An attribute list with a kind this reader does not know, then a comment.
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  diskBuffer out(file, 33, 2 + 2 + 3 + 2 + 2 + 2 + 2);
  out.PutShort(2);  // size of an unknown element
  out.PutBytes("\x01\x02", 2);
  out.PutBytes("\x00", 0);
  out.PutShort(2);  // then a comment of two characters
  out.PutChars("ok", 2);
  ObjEntry entry;
  file.WriteEntry(&entry, 33, &out, out.RecordSize(), nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  CellRecord rec;
  // The kind is passed in, not read from the buffer. The unknown kind must consume its size and
  // its two bytes exactly, or the comment's length would be read from the wrong place.
  rec.ReadAttribute(in, 42);
  rec.ReadAttribute(in, kAttrComment);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(rec.Comment(), "ok");
  ASSERT_NE(rec.attributes, nullptr);
  // Just the comment is kept; the skipped element leaves no entry.
  EXPECT_EQ(rec.attributes->Items().size(), 1u);
}

}  // namespace

namespace {

TEST(TableRecordCorruption, CountsTheRecordCannotHoldAreRejected) {
  ClearError();
  auto stream = std::make_shared<MemoryByteStream>();
  workIOFile file(stream, workIOFile::kCreate, 1, 0, nullptr, nullptr, 0);
  // Room for the title and four numbers, with no cell data. A million columns by a million rows
  // claims 10^12 cells, which the reader has to refuse from the counts.
  diskBuffer out(file, kRecordTable, kEntryHeader64Bytes + 2 + 4 + 4 + 4);
  ObjEntry title;
  const vstring text("t");
  out.PutString(title, &text, false, nullptr);
  out.PutShort(12);
  out.PutInt(1000000);  // columns
  out.PutInt(1000000);  // rows
  out.PutInt(1000000);
  ObjEntry entry;
  file.WriteEntry(&entry, kRecordTable, &out, out.RecordSize(), nullptr, 0, 0, false);
  diskBuffer in;
  ASSERT_TRUE(in.Attach(entry, file));
  std::unique_ptr<DenseSheet> sheet(TableRecordIO::Read(in, file));
  EXPECT_EQ(sheet, nullptr);
  EXPECT_EQ(ErrorCode(), kErrBadWorkfile);
  ClearError();
}

}  // namespace
