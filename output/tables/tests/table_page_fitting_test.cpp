// Rows of a table on a printed page. The figures are counted by hand: 50 rows 20 units high on
// a page whose rectangle runs from 50 to 1000 with the first page's text starting at 100.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_page_fitting.h"

namespace {

class PageFitting : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    for (int i = 0; i <= 50; ++i) positions.push_back(20 * i);
    page.top = 50;
    page.bottom = 1000;
    page.topOffset = 100;
    page.lineHeight = 20;
    page.charWidth = 8;
    table.SetName(vstring("T"), false);
  }
  void TearDown() override { ClearError(); }

  DenseSheet table{3, 50};
  PrintPageGeometry page;
  std::vector<int> positions;
};

TEST_F(PageFitting, UniformRowsCountPrintLines) {
  struct Case {
    bool header, footer;
    int lineHeight;
    double scale;
    int rows;
  };
  const Case cases[] = {
      {false, false, 20, 1.0, 45},  // (1000 - 100) / 20
      {true, true, 20, 1.0, 40},    // (900 - 50 - 50) / 20
      {true, true, 20, 2.0, 20},
      {true, true, 30, 1.0, 26},    // 800 / 30 = 26.7
  };
  table.SetRowHeightMode(0, false);
  page.headerHeight = page.footerHeight = 50;
  for (const Case& c : cases) {
    page.printHeader = c.header;
    page.printFooter = c.footer;
    page.lineHeight = c.lineHeight;
    page.printScale = c.scale;
    const RowsOnPageResult r = RowsOnPage(table, page, 0, 50, positions);
    EXPECT_EQ(r.count, c.rows) << c.lineHeight << " " << c.scale;
    EXPECT_EQ(r.rowsToPrint, c.rows);
  }
}

TEST_F(PageFitting, RowsWithHeightsFillTheRoom) {
  table.SetRowHeightMode(1, true);
  struct Case {
    int start, bottom, headerRow, headerRowMode;
    bool headerOption;
    int count, rowsToPrint;
  };
  const Case cases[] = {
      // room 900 from the top offset: 45 rows reach it exactly, so the last is left out.
      {0, 1000, -1, 0, true, 44, 44},
      {0, 1010, -1, 0, true, 45, 45},  // room 910: 45 rows of 20 fit, 46 do not
      {10, 1000, -1, 0, true, 40, 40}, // later pages start at the rectangle's top: rows 10-49 all fit
      // header row mode 1: two lines reserved, room 950 - 40 = 910 from row 2: 45 rows, plus 2.
      {0, 1000, 0, 1, true, 48, 47},
      // first header option off: one line, room 1000 - 100 - 20 = 880 from row 1: 43 rows, plus 1.
      {0, 1000, 0, 0, false, 45, 44},
      {0, 100, -1, 0, true, -1, -1},   // no room
  };
  for (const Case& c : cases) {
    page.bottom = c.bottom;
    page.headerRowMode = c.headerRowMode;
    page.headerOptionOn = c.headerOption;
    table.SetPrintHeaderRow(c.headerRow);
    const RowsOnPageResult r = RowsOnPage(table, page, c.start, 50, positions);
    EXPECT_EQ(r.count, c.count) << c.start << " " << c.bottom << " " << c.headerRowMode;
    EXPECT_EQ(r.rowsToPrint, c.rowsToPrint) << c.start << " " << c.bottom << " " << c.headerRowMode;
  }
}

TEST_F(PageFitting, RuleAfterTheHeaderRowNeedsNoExtraRow) {
  table.SetRowHeightMode(1, true);
  table.SetPrintHeaderRow(0);
  page.headerRowMode = 1;
  table.SetRowFlags(1, rowflag::kSingleRule);
  EXPECT_EQ(RowsOnPage(table, page, 0, 50, positions).count, 47);
  table.SetRowFlags(1, 0);
  table.SetCellFlags(0, 1, cellflag::kDoubleRule);
  EXPECT_EQ(RowsOnPage(table, page, 0, 50, positions).count, 47);
}

TEST_F(PageFitting, DeviceMetricsFollowTheDeviceScale) {
  page.printScale = 0.8;
  EXPECT_DOUBLE_EQ(PrintLineHeight(page), 16.0);
  EXPECT_DOUBLE_EQ(PrintCharWidth(page), 6.4);
  page.hasOwnScale = true;
  page.ownScale = 1.5;
  EXPECT_DOUBLE_EQ(PrintLineHeight(page), 30.0);
  EXPECT_DOUBLE_EQ(PrintCharWidth(page), 12.0);
}

TEST_F(PageFitting, CheckRowGrowsDenseTablesAndReportsOthers) {
  EXPECT_TRUE(CheckRow(table, 0, true));
  EXPECT_TRUE(CheckRow(table, 79, true));  // a dense table grows to hold the row
  EXPECT_GE(table.Rows(), 80);
  EXPECT_FALSE(CheckRow(table, -1, false));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_FALSE(CheckRow(table, -1, true));
  EXPECT_EQ(ErrorCode(), kErrInvalidIndex);
  EXPECT_EQ(ErrorMessage().str(), "Row 0 is not a valid index for table T.");
}

}  // namespace
