// The preview grid: row labels, renamed column names, descriptions, merged values and widths.
#include <gtest/gtest.h>

#include <string>

#include "core/objects/nob_label.h"
#include "data/merge/import_preview.h"
#include "data/merge/tests/import_test_pages.h"
#include "data/workfile/sample/sample.h"

namespace {

using namespace import_test;

// Fills a preview grid from hand-made lists and reads it back cell by cell. SetContents takes the
// source series, the destination series, the sample, the row map and the rename text; Prepare then
// lays out the grid, and the cell, column and width calls follow. The second test leaves out the
// optional parts and picks source rows through a row list.
class ImportPreviewTest : public ImportFixture {};

TEST_F(ImportPreviewTest, LabelsNamesAndValues) {
  auto src = undated_page(3);
  series* gdp = numeric(*src, "GDP", {1, dNA, 3});
  seriesAlpha* name = alpha(*src, "NAME", {"a", "", "c"});
  gdp->SetDescription(vstring(std::string(100, 'd')));
  series_list objects(src.get());
  objects.Add(gdp, 0, "GDP", false, -1, false);
  objects.Add(name, 0, "NAME", false, -1, false);
  auto dst = dated_page(10, "2000", 3);
  series* old = numeric(*dst, "GDP", {10, 20, 30});
  seriesAlpha* oldName = alpha(*dst, "NAME", {"x", "y", "z"});
  series_list destination(dst.get());
  destination.Add(old, 0, "GDP", false, -1, false);
  destination.Add(oldName, 0, "NAME", false, -1, false);
  sample smpl(dst.get());
  // There is one entry for each source row: the first lands on destination row 2, the second
  // repeats a row and gets an empty label, and the negative third is unmatched.
  const std::vector<int> rowMap{2, kPreviewRepeatedRow, -3};

  WFImportPreview preview;
  preview.SetContents(&objects, nullptr, &destination, nullptr, &smpl, &rowMap, "* *_UK", "");
  preview.Prepare(0);
  EXPECT_EQ(preview.ColumnCount(), 3);
  EXPECT_EQ(preview.RowCount(), 5);
  EXPECT_EQ(preview.CellText(0, 1), "GDP_UK");  // upper case, as the import names it
  EXPECT_EQ(preview.CellText(1, 1), std::string(79, 'd')) << "descriptions are cut to 79 characters";
  EXPECT_EQ(preview.CellText(2, 0), dst->ObsText(2).str());
  EXPECT_EQ(preview.CellText(3, 0), "") << "a repeated destination row";
  EXPECT_EQ(preview.CellText(4, 0), "unmatched");
  // The source's 1 wins over the 30 in destination row 2; destination values fill in where the
  // source is NA or blank.
  EXPECT_EQ(preview.CellText(2, 1), "1");
  EXPECT_EQ(preview.CellText(3, 1), "20") << "a source NA shows the destination's value";
  EXPECT_EQ(preview.CellText(3, 2), "y");
  EXPECT_EQ(preview.ColumnKind(1), 2);
  EXPECT_EQ(preview.ColumnKind(2), 1);
  EXPECT_EQ(preview.ColumnAlignment(1), 'R');
  EXPECT_EQ(preview.ColumnAlignment(2), 'L');
  EXPECT_EQ(preview.ColumnWidth(2), 7) << "raised to the renamed name NAME_UK";
}

TEST_F(ImportPreviewTest, WithoutSampleOrRowMap) {
  auto src = undated_page(2);
  seriesAlpha* text = alpha(*src, "T", {"abcdef", "gh"});
  series_list objects(src.get());
  objects.Add(text, 0, "T", false, -1, false);
  WFImportPreview preview;
  preview.SetContents(&objects, nullptr, nullptr, nullptr, nullptr, nullptr, "", "");
  // These flags leave out the header rows, so grid row 0 is the first source row.
  preview.Prepare(0x2);
  EXPECT_EQ(preview.HeaderRowCount(), 0);
  EXPECT_EQ(preview.RowCount(), 2);
  EXPECT_EQ(preview.CellText(0, 0), "?");
  EXPECT_EQ(preview.CellText(0, 1), "abcdef");
  EXPECT_EQ(preview.ColumnWidth(1), 7);
  const std::vector<int> rows{1};
  // The row list picks source row 1 alone. The headers stay off without a new call to Prepare.
  preview.SetContents(&objects, &rows, nullptr, nullptr, nullptr, nullptr, "", "");
  EXPECT_EQ(preview.RowCount(), 1);
  EXPECT_EQ(preview.CellText(0, 1), "gh");
}

}  // namespace
