/*
 * Checks how a list view becomes a table object by recording what its sheet code asks of the table
 * layer. The fixture installs a maker whose builder writes column widths and flagged texts into a
 * RecordedTable, and list_view_sheet hands that table back for comparison with the list it came
 * from. The maker, the error state and the print record outlive a single test, so they are reset
 * around use, and a current page must be set before a sheet can be made.
 */
#include "core/objects/list_view_object.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/errors/error_state.h"
#include "core/objects/object_table_maker.h"
#include "core/objects/tests/test_objects.h"
#include "core/objects/tests/view_test_support.h"

namespace {

// A table as the object layer sees it: sizes, widths and the flagged texts put into it.
class RecordedTable : public viewObject {
public:
  RecordedTable(int columns, int rows, int width) : columns(columns), rows(rows), initialWidth(width) {}
  // The table is freed after printing, so what it printed is kept outside it.
  void Print(PrintTarget* target) override {
    printedRows.push_back(rows);
    printedTo = target;
  }
  int columns, rows, initialWidth;
  std::map<int, int> widths;
  std::map<std::pair<int, int>, std::pair<std::string, uint32_t>> cells;  // (col, row)
  // A missing cell reads as an empty text with flags 0, so a test that must tell the two apart
  // counts keys in cells instead.
  std::pair<std::string, uint32_t> At(int col, int row) const {
    auto it = cells.find({col, row});
    return it == cells.end() ? std::pair<std::string, uint32_t>() : it->second;
  }
  // Shared by all tables, so entries from an earlier print stay until a test clears them.
  static inline std::vector<int> printedRows;
  static inline PrintTarget* printedTo = nullptr;
};

class RecordingBuilder : public ObjectTableBuilder {
public:
  RecordingBuilder(int columns, int rows, int width) : table_(std::make_unique<RecordedTable>(columns, rows, width)) {}
  void SetColumnWidth(int col, int width) override { table_->widths[col] = width; }
  void PutText(int col, int row, const std::string& text, uint32_t flags) override {
    table_->cells[{col, row}] = {text, flags};
  }
  // Ownership passes to the caller and table_ becomes null, so SetColumnWidth and PutText must not
  // be called afterwards.
  nobject* Release() override { return table_.release(); }

private:
  std::unique_ptr<RecordedTable> table_;
};

std::unique_ptr<ObjectTableBuilder> make_recording_table(int columns, int rows, int width) {
  return std::make_unique<RecordingBuilder>(columns, rows, width);
}

// Three columns (a character-counted one, a right-aligned pixel one, a centred pixel one) and
// five items; item 2 has no text in column 1.
class ThreeColumnList : public listViewObject {
public:
  int ListColumnCount() const override { return columns; }
  ListViewColumn ListColumn(int column) const override {
    static const ListViewColumn table[] = {{"Name", -4, ListColumnAlign::Left},
                                           {"Obs", 70, ListColumnAlign::Right},
                                           {"Kind", 24, ListColumnAlign::Centre}};
    // The index is not checked, so a test may lower columns but must keep it at 3 or less.
    return table[column];
  }
  int ListRowCount() const override { return 5; }
  std::string ListCellText(int row, int column) const override {
    if (row == 2 && column == 1) return std::string();
    return "r" + std::to_string(row) + "c" + std::to_string(column);
  }
  int columns = 3;
};

class ListViewSheetTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    env.page = &page;
    set_object_table_maker(&make_recording_table);
  }
  void TearDown() override {
    set_object_table_maker(nullptr);
    ClearError();
  }
  std::unique_ptr<RecordedTable> Sheet(bool withHeader) {
    // A null sheet passes through the cast as null, which the refusal cases rely on.
    return std::unique_ptr<RecordedTable>(dynamic_cast<RecordedTable*>(list_view_sheet(withHeader, list)));
  }
  TestEnvironment env;
  TestPage page;
  ThreeColumnList list;
};

TEST_F(ListViewSheetTest, ThreeColumnsAndFiveItemsMakeThreeBySixWithTitlesInRowZero) {
  auto sheet = Sheet(true);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->columns, 3);
  EXPECT_EQ(sheet->rows, 6);
  EXPECT_EQ(sheet->initialWidth, 100);
  // -4 characters; 70 and 24 pixels at 7 pixels a digit: 10 and 3 characters.
  EXPECT_EQ(sheet->widths, (std::map<int, int>{{0, 40}, {1, 100}, {2, 30}}));
  using Cell = std::pair<std::string, uint32_t>;
  // Title flags do not simply repeat the item flags: the right-aligned column has 32 on its title
  // and 2 on its items, the centred one 34 and 4.
  EXPECT_EQ(sheet->At(0, 0), Cell("Name", 32u));
  EXPECT_EQ(sheet->At(1, 0), Cell("Obs", 32u));
  EXPECT_EQ(sheet->At(2, 0), Cell("Kind", 34u));
  EXPECT_EQ(sheet->At(0, 1), Cell("r0c0", 0u));
  // Titles take row 0, so row 5 holds item 4.
  EXPECT_EQ(sheet->At(1, 5), Cell("r4c1", 2u));
  EXPECT_EQ(sheet->At(2, 3), Cell("r2c2", 4u));
  EXPECT_EQ(sheet->cells.count(std::make_pair(1, 3)), 0u);  // an empty text is not put
  // Three titles and 5 x 3 item cells, less the one empty text, make 17.
  EXPECT_EQ(sheet->cells.size(), 3u + 15u - 1u);
}

TEST_F(ListViewSheetTest, WithoutHeaderItemsStartAtRowZeroAndWidthsStay) {
  auto sheet = Sheet(false);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->rows, 5);
  EXPECT_TRUE(sheet->widths.empty());
  EXPECT_EQ(sheet->At(0, 0).first, "r0c0");
  EXPECT_EQ(sheet->At(2, 4).first, "r4c2");
}

TEST_F(ListViewSheetTest, NoSheetWithoutPageColumnsOrTableLayer) {
  env.page = nullptr;
  EXPECT_FALSE(Sheet(true));
  EXPECT_EQ(ErrorCode(), 20);
  // Cleared because the next case must show that a list without columns gives no sheet and also
  // raises no error.
  ClearError();
  env.page = &page;

  list.columns = 0;
  EXPECT_FALSE(Sheet(true));
  EXPECT_EQ(ErrorCode(), 0);
  list.columns = 3;

  set_object_table_maker(nullptr);
  EXPECT_FALSE(Sheet(true));
  EXPECT_EQ(ErrorCode(), 200);
}

TEST_F(ListViewSheetTest, FreezesIntoTheSheetAndPrintsIt) {
  std::unique_ptr<nobject> frozen(list.FreezeView());
  auto* table = dynamic_cast<RecordedTable*>(frozen.get());
  ASSERT_TRUE(table);
  EXPECT_EQ(table->rows, 6);
  EXPECT_EQ(std::unique_ptr<nobject>(list.Copy())->TypeCode(), table->TypeCode());

  RecordedTable::printedRows.clear();
  RecordingPrintTarget target;
  list.PrintOrRedirect(&target);
  // One print of six rows: the list prints through a sheet that includes the title row.
  EXPECT_EQ(RecordedTable::printedRows, std::vector<int>{6});
  EXPECT_EQ(RecordedTable::printedTo, &target);
}

}  // namespace
