// Range formats, copies by address and the echoed command texts.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_range_spec.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_commands.h"
#include "output/tables/tests/table_test_support.h"

namespace {

class TableCommands : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(TableCommands, RangeFormatGrowsWithinItsReach) {
  DenseSheet t(3, 3);
  fill_grid(t, 0, 0, {"1|2|3"});
  ASSERT_TRUE(set_range_format(t, "A1:B1", 0x32));
  EXPECT_EQ(t.GetCell(0, 0)->record.format, 0x32);
  EXPECT_EQ(t.GetCell(2, 0)->record.format, kDefaultCellFormat);
  // E22 is column 4, row 21 counted from zero, so the sheet grows to 5 by 22. The later request
  // for row 60 is too far and fails instead of growing the sheet.
  ASSERT_TRUE(set_range_format(t, "E22", 0x31));
  EXPECT_EQ(t.Columns(), 5);
  EXPECT_EQ(t.Rows(), 22);
  EXPECT_FALSE(set_range_format(t, "A1:A60", 0x31));
  EXPECT_EQ(ErrorCode(), kErrInvalidCellRange);
  ClearError();
  // An address with letters only runs over the full height, down to row index 21 here.
  ASSERT_TRUE(set_range_format(t, "B:C", 0x34));  // whole columns
  EXPECT_EQ(t.GetCell(2, 21)->record.format, 0x34);
}

TEST_F(TableCommands, CopyByAddressAndWholeTable) {
  DenseSheet source(5, 5);
  fill_grid(source, 0, 0, {"1|2|3|4", "5|6|7|8", "9|10|11|12"});
  DenseSheet target(2, 2);
  // Only the filled 4 by 3 block arrives, shifted by one column and one row, and the 2 by 2 target
  // grows to take it.
  ASSERT_TRUE(copy_table_to(source, target, 1, 1));
  EXPECT_EQ(grid_text(target, 1, 1, 4, 3), (std::vector<std::string>{"1|2|3|4", "5|6|7|8", "9|10|11|12"}));
  DenseSheet other(1, 1);
  // The destination address comes first, then the two corners of the source; B2 to C3 holds 6, 7,
  // 10 and 11.
  ASSERT_TRUE(copy_range_by_address(source, other, "A1", "B2", "C3", false));
  EXPECT_EQ(grid_text(other, 0, 0, 1, 1), (std::vector<std::string>{"6|7", "10|11"}));
  // Rows in addresses count from 1, so B0 is not a cell.
  EXPECT_FALSE(copy_range_by_address(source, other, "A1", "B0", "C3", false));
  EXPECT_EQ(ErrorCode(), kErrInvalidCellRange);
}

TEST_F(TableCommands, EchoedCommandTexts) {
  // The key list holds column numbers and ends at -1. A descending key gets a minus sign, so 1 and
  // 0 become "-B A".
  const int keys[3] = {1, 0, -1};
  const bool desc[3] = {true, false, false};
  // The numbers are zero-based, column before row: (0, 1) to (2, 9) is written as A2:C10.
  EXPECT_EQ(sort_command_text("tab1", 0, 1, 2, 9, keys, desc), "tab1.sort(A2:C10) -B A ");
  EXPECT_EQ(transpose_command_text("tab1", 2, 4, 3, 6), "tab1.transpose(C5:D7) ");
}

}  // namespace
