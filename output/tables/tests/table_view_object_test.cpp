// Tables as view objects: DISPLAY, COPY and PRINT of a table object take the view path, and a
// list view freezes into a real dense sheet.
#include "output/tables/table_view_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/objects/list_view_object.h"
#include "core/objects/object_table_maker.h"
#include "core/objects/tests/view_test_support.h"
#include "output/tables/dense_sheet.h"
#include "output/tables/tests/table_test_support.h"

namespace {

// Checks what a table does as a view object: being displayed, copied, printed, and built from a
// frozen list view. The fixture places a 2 x 2 sheet on the page as TB, and the tests compare cell
// texts between the sheet and what each call returns. The list class supplies two fixed rows to
// freeze. SetUp registers the table view objects before any test body runs, and TearDown clears
// the table maker again.
class TwoItemList : public listViewObject {
public:
  int ListColumnCount() const override { return 2; }
  ListViewColumn ListColumn(int column) const override {
    // One width is positive and the other negative, so the freeze test meets both ways of giving a
    // width.
    return column == 0 ? ListViewColumn{"#", 14, ListColumnAlign::Right} : ListViewColumn{"NAME", -6, ListColumnAlign::Left};
  }
  int ListRowCount() const override { return 2; }
  std::string ListCellText(int row, int column) const override {
    return column == 0 ? std::to_string(row + 1) : std::string(row == 0 ? "GDP" : "CPI");
  }
};

class TableViewObjectTest : public DisplayFixture {
protected:
  void SetUp() override {
    DisplayFixture::SetUp();
    register_table_view_objects();
    table = Place(new DenseSheet(2, 2), "TB");
    // fill_grid stores a and b as strings but 1 and 2 as numbers, so copies are checked with both
    // kinds of cell.
    fill_grid(*table, 0, 0, {"a|b", "1|2"});
  }
  void TearDown() override {
    set_object_table_maker(nullptr);
    DisplayFixture::TearDown();
  }
  DenseSheet* table = nullptr;
};

TEST_F(TableViewObjectTest, DisplayOfATableGivesACopy) {
  // Placed as TB but asked for as tb: the lookup must not depend on case.
  std::unique_ptr<Table> copy = Display<Table>("tb");
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), table);
  EXPECT_EQ(grid_text(*copy, 0, 0, 1, 1), grid_text(*table, 0, 0, 1, 1));
  EXPECT_EQ(page.FindObject(vstring("TB")), table);
}

TEST_F(TableViewObjectTest, CopyIsTheFrozenTable) {
  std::unique_ptr<nobject> copy(table->Copy());
  auto* frozen = dynamic_cast<Table*>(copy.get());
  ASSERT_NE(frozen, nullptr);
  EXPECT_EQ(grid_text(*frozen, 0, 0, 1, 1), (std::vector<std::string>{"a|b", "1|2"}));
}

TEST_F(TableViewObjectTest, PrintWritesTheTextOfTheTable) {
  RecordingPrintTarget target;
  table->PrintOrRedirect(&target);
  ASSERT_FALSE(target.lines.empty());
  EXPECT_EQ(target.lines, table->AsText(-1, -1, -1, -1, true));
  EXPECT_TRUE(target.pictures.empty());
}

TEST_F(TableViewObjectTest, ListViewFreezesIntoADenseSheet) {
  TwoItemList list;
  std::unique_ptr<nobject> frozen(list.FreezeView());
  auto* sheet = dynamic_cast<DenseSheet*>(frozen.get());
  ASSERT_NE(sheet, nullptr);
  // The column names take row 0, so two items give three rows.
  EXPECT_EQ(grid_text(*sheet, 0, 0, 1, 2), (std::vector<std::string>{"#|NAME", "1|GDP", "2|CPI"}));
  // 14 pixels are 2 characters of 7 pixels; -6 is 6 characters; both times 10.
  EXPECT_EQ(sheet->GetColWidth(0), 20);
  EXPECT_EQ(sheet->GetColWidth(1), 60);
  EXPECT_EQ(sheet->GetCellFlags(0, 1) & cellflag::kJustMask, cellflag::kJustRight);
  EXPECT_EQ(sheet->GetCellFlags(1, 0) & cellflag::kUnderlined, cellflag::kUnderlined);
}

}  // namespace
