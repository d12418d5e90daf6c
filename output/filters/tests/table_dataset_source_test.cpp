// A table as the dataset writer reads it: cell kinds, merges, borders, justification, the
// display-format texts the dataset library understands, hidden rows, heights and widths.
#include <gtest/gtest.h>

#include "output/filters/table_dataset_source.h"
#include "output/filters/tests/sample_table.h"

namespace {

TEST(TableDatasetSource, CellsOfTheSampleTable) {
  std::unique_ptr<DenseTable> t = filter_sample_table();
  t->PutFormattedNumber(2, 5, 738959, 0x0080);  // a day number (2024-03-15) shown as a date
  TableDatasetSource source(*t);
  EXPECT_EQ(source.Rows(), 6);
  EXPECT_EQ(source.Columns(), 3);
  EXPECT_DOUBLE_EQ(source.ColumnWidthChars(0), 12);

  const ForeignTableCell heading = source.Cell(1, 0);
  EXPECT_EQ(heading.kind, ForeignTableCell::kText);
  EXPECT_EQ(heading.text, "Estimates");
  EXPECT_EQ(heading.mergeRange, 1);
  EXPECT_EQ(heading.justification, 2);
  EXPECT_EQ(source.Cell(2, 0).kind, ForeignTableCell::kEmpty);  // covered by the merge
  EXPECT_EQ(source.Cell(0, 0).text, "");

  const ForeignTableCell header = source.Cell(1, 1);
  EXPECT_EQ(header.justification, 1);
  EXPECT_NE(header.borders, 0);
  EXPECT_EQ(header.fontFace, "Arial");

  const ForeignTableCell number = source.Cell(1, 2);
  EXPECT_EQ(number.kind, ForeignTableCell::kNumber);
  EXPECT_DOUBLE_EQ(number.value, 1.234567);
  EXPECT_EQ(number.displayFormat, "f.4");
  EXPECT_TRUE(IsNA(source.Cell(1, 3).value));

  const ForeignTableCell date = source.Cell(2, 5);
  EXPECT_EQ(date.kind, ForeignTableCell::kText);
  EXPECT_EQ(date.text, "3/15/2024");  // as the table shows it

  EXPECT_FALSE(source.RowSkipped(2));
  t->SetRowFlags(2, rowflag::kHidden);
  EXPECT_TRUE(source.RowSkipped(2));
  EXPECT_GT(source.RowHeightPoints(0), 0);
}

TEST(TableDatasetSource, DisplayFormatTexts) {
  const struct {
    FormatCode code;
    const char* text;
  } cases[] = {
      {0x0032, "f.2"}, {0x1030, "f.0t"}, {0x0043, "e"}, {0x0029, "g"}, {0x0019, ""},
      {0x8032, ""},    {0x0052, "f.2%"}, {0x0051, ""},  {0x0063, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dataset_display_format(c.code), c.text) << std::hex << c.code;
}

}  // namespace
