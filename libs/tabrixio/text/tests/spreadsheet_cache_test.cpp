// The in-memory cell store of whole tables: padding of short rows, block boundaries, reading by
// row and by column.
#include <gtest/gtest.h>

#include <string>

#include "libs/tabrixio/text/spreadsheet_cache.h"

namespace tabrix::io {
namespace {

std::vector<std::string> by_rows(spreadsheet_cache& cache) {
  std::vector<std::string> out;
  cache.seek_row(0);
  for (int32_t r = 0; r < cache.row_count(); ++r) {
    std::string row;
    std::string_view text;
    int32_t column = 0;
    while (cache.read_next_in_row(text, column)) row += std::string(text) + "|";
    out.push_back(row);
  }
  return out;
}

TEST(SpreadsheetCache, ShortRowsArePaddedAndReadByRowOrColumn) {
  spreadsheet_cache cache;
  cache.reset(3);
  cache.new_row();
  cache.put_cell("a", 0, true);
  cache.put_cell("c", 2, true);
  cache.new_row();
  cache.put_cell("d", 0, true);  // a row of one cell
  cache.new_row();
  cache.put_cell("g", 0, true);
  cache.put_cell("h", 1, true);
  cache.put_cell("i", 2, true);
  cache.end_row();
  ASSERT_EQ(cache.row_count(), 3);
  EXPECT_EQ(by_rows(cache), (std::vector<std::string>{"a||c|", "d|||", "g|h|i|"}));

  cache.start_columns(1);
  std::string columns;
  std::string_view text;
  int32_t row = 0;
  for (int pass = 0; pass < 2; ++pass) {
    while (cache.read_next_in_column(text, row)) columns += std::string(text) + ",";
    EXPECT_EQ(row, 3);
    columns += "/";
  }
  EXPECT_EQ(columns, ",,h,/c,,i,/");

  int32_t column = 0;
  cache.seek_row(7);
  EXPECT_FALSE(cache.read_next_in_row(text, column));
  EXPECT_EQ(column, 3);
}

TEST(SpreadsheetCache, CellsAcrossBlockBoundaries) {
  spreadsheet_cache cache;
  cache.reset(2);
  cache.new_row();
  const std::string full(spreadsheet_cache::kMaxText, 'x');
  // Fills the first block exactly; the next cell opens a second block without an end mark.
  EXPECT_EQ(cache.append_cell(full.substr(0, spreadsheet_cache::kMaxText - 2)), 0);
  cache.put_cell("", 1, false);
  cache.new_row();
  cache.put_cell("next", 0, true);
  cache.put_cell(std::string(70000, 'y'), 1, true);  // cut to 65534 in a block of its own
  cache.end_row();
  cache.seek_row(1);
  std::string_view text;
  int32_t column = 0;
  ASSERT_TRUE(cache.read_next_in_row(text, column));
  EXPECT_EQ(text, "next");
  ASSERT_TRUE(cache.read_next_in_row(text, column));
  EXPECT_EQ(text.size(), static_cast<size_t>(spreadsheet_cache::kMaxText));
  EXPECT_EQ(column, 1);
  EXPECT_FALSE(cache.read_next_in_row(text, column));
}

}  // namespace
}  // namespace tabrix::io
