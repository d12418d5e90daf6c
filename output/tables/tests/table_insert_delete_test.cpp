// Insertion and deletion procs on a small grid.
#include <gtest/gtest.h>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/table_insert_delete.h"
#include "output/tables/tests/table_test_support.h"

namespace {

// The fixture is rebuilt for each test, so sheet_ starts as the same 3 by 3 grid whose texts name
// their original position. A moved cell can be recognised by its text.
class InsertDelete : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    fill_grid(sheet_, 0, 0, {"a1|b1|c1", "a2|b2|c2", "a3|b3|c3"});
  }
  void TearDown() override { ClearError(); }
  DenseSheet sheet_{3, 3};
};

TEST_F(InsertDelete, RowsAndColumns) {
  // Positions are one-based and new rows go in before the named one, so the old row 2 ends up as
  // row 4.
  ASSERT_TRUE(TableInsertDeleteLines(sheet_, "2", "2", false, true)) << ErrorCode();
  EXPECT_EQ(grid_text(sheet_, 0, 0, 2, 4), (std::vector<std::string>{"a1|b1|c1", "||", "||", "a2|b2|c2", "a3|b3|c3"}));
  // A range gives its own length, so the count may be empty; this takes out exactly the two rows
  // just inserted.
  ASSERT_TRUE(TableInsertDeleteLines(sheet_, "2:3", "", true, true));
  EXPECT_EQ(grid_text(sheet_, 0, 0, 2, 2), (std::vector<std::string>{"a1|b1|c1", "a2|b2|c2", "a3|b3|c3"}));
  // A number names a column in the column procs.
  ASSERT_TRUE(TableInsertDeleteLines(sheet_, "2", "1", true, false)) << ErrorCode();
  EXPECT_EQ(grid_text(sheet_, 0, 0, 1, 2), (std::vector<std::string>{"a1|c1", "a2|c2", "a3|c3"}));
}

// The print header row follows the rows around it; deleting it leaves the table without one.
TEST_F(InsertDelete, PrintHeaderRowMovesWithItsRow) {
  // Addresses count from 1 but the header index from 0, so index 2 is row "3". Deleting a row
  // above lowers it to 1, and deleting row 3 itself gives -1. Inserting two rows at 2 moves it to
  // 4; inserting one at 3 also pushes it down, to 3.
  const struct {
    const char* at;
    const char* count;
    bool remove;
    int header;
  } cases[] = {{"1", "1", true, 1}, {"2", "1", true, 1}, {"3", "1", true, -1}, {"2", "2", false, 4}, {"3", "1", false, 3}};
  for (const auto& c : cases) {
    DenseSheet sheet(3, 3);
    fill_grid(sheet, 0, 0, {"a1|b1|c1", "a2|b2|c2", "a3|b3|c3"});
    sheet.SetPrintHeaderRow(2);  // the third row
    ASSERT_TRUE(TableInsertDeleteLines(sheet, c.at, c.count, c.remove, true)) << c.at;
    EXPECT_EQ(sheet.PrintHeaderRow(), c.header) << c.at << (c.remove ? " removed" : " inserted");
  }
}

// Each ClearError keeps the code of one case from being taken for the result of the next. A count
// of 0, a cell address where a row is expected, an unknown direction and a blank range are all
// refused.
TEST_F(InsertDelete, Errors) {
  EXPECT_FALSE(TableInsertDeleteLines(sheet_, "2", "0", false, true));
  EXPECT_EQ(ErrorCode(), kErrInsertCount);
  ClearError();
  EXPECT_FALSE(TableInsertDeleteLines(sheet_, "B2", "", false, true));
  EXPECT_EQ(ErrorCode(), 1511);
  ClearError();
  EXPECT_FALSE(TableInsertDeleteCells(sheet_, "B2", "SIDEWAYS", false));
  EXPECT_EQ(ErrorCode(), kErrInsertMethod);
  ClearError();
  EXPECT_FALSE(TableInsertDeleteCells(sheet_, " ", "DOWN", false));
  EXPECT_EQ(ErrorCode(), 1511);
  ClearError();
}

TEST_F(InsertDelete, CellBlocks) {
  // Only column B moves: b2 and b3 go down one row, and the sheet gains a fourth row to hold b3.
  ASSERT_TRUE(TableInsertDeleteCells(sheet_, "B2", "DOWN", false)) << ErrorCode();
  EXPECT_EQ(grid_text(sheet_, 1, 0, 1, 3), (std::vector<std::string>{"b1", "", "b2", "b3"}));
  ASSERT_TRUE(TableInsertDeleteCells(sheet_, "B2", "UP", true));
  EXPECT_EQ(grid_text(sheet_, 1, 0, 1, 2), (std::vector<std::string>{"b1", "b2", "b3"}));
  // Closing the gap to the left moves only row 1 and leaves its last cell empty.
  ASSERT_TRUE(TableInsertDeleteCells(sheet_, "A1", "LEFT", true));
  EXPECT_EQ(grid_text(sheet_, 0, 0, 2, 0), (std::vector<std::string>{"b1|c1|"}));
}

}  // namespace
