/*
 * Turns a requested range into concrete row and column numbers and answers what a writer must know
 * about each cell: its text, its merge and whether its row is a rule or blank. A writer first
 * takes the lists from output_rows and output_columns, then asks for text and spans cell by cell.
 * Nothing is cached; each call reads the table's current flags.
 */
#include "output/filters/table_walk.h"

#include <algorithm>

#include "output/tables/table.h"
#include "platform/tabrixcommon/na.h"

namespace {
bool row_shown(Table& table, int row) {
  return !(table.RowFlags(row) & (rowflag::kHidden | rowflag::kNotInWindow));
}
}  // namespace

std::vector<int> output_rows(Table& table, const TableRange& range, bool headerRow) {
  std::vector<int> rows;
  if (range.rowCount <= 0) return rows;
  int shown = 0;
  for (int row = 0; row < table.Rows() && static_cast<int>(rows.size()) < range.rowCount; ++row) {
    if (!row_shown(table, row)) continue;
    // firstRow counts shown rows, not table rows: with row 1 hidden, firstRow 1 and rowCount 2
    // give rows 2 and 3.
    if (shown++ >= range.firstRow) rows.push_back(row);
  }
  // The header row comes on top of rowCount, so the list can be one longer than asked. An empty
  // selection stays empty, and a list already starting at row 0 gets no duplicate.
  if (headerRow && range.withHeaders && table.PrintHeaderRow() >= 0 && !rows.empty() && rows.front() != 0)
    rows.insert(rows.begin(), 0);
  return rows;
}

std::vector<int> output_columns(const TableRange& range, bool headerColumn) {
  std::vector<int> cols;
  if (headerColumn && range.withHeaders && range.firstCol > 0) cols.push_back(0);
  for (int c = 0; c < range.colCount; ++c) cols.push_back(range.firstCol + c);
  return cols;
}

bool covered_by_merge(Table& table, int col, int row) {
  const uint32_t f = table.GetCellFlags(col, row);
  return (f & (cellflag::kMergeLeftRun | cellflag::kMergeRightRun)) && !(f & cellflag::kMergeAnchor);
}

std::string output_cell_text(Table& table, int col, int row, const TableRange& range) {
  if (col >= table.Columns() || covered_by_merge(table, col, row)) return {};
  CellData* cell = table.GetCell(col, row);
  if (!cell) return {};
  const char* na = range.naText ? range.naText->c_str() : nullptr;
  if (cell->IsNumber()) {
    // With full precision, a missing value still takes the formatted route when the caller gave
    // its own NA text, so that this text appears.
    if (range.rawNumbers && !(range.naText && IsNA(cell->Value()))) return general_number_text(cell->Value());
    // The blank a format keeps for the sign is layout, not part of the number.
    std::string text = cell->Text(&table, false, na);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  return cell->Text(&table, false, na);
}

int widened_column_count(Table& table, const TableRange& range) {
  if (table.TableType() == kTableSheet || range.firstCol > 1 || range.rowCount <= 0 || range.colCount <= 0)
    return range.colCount;
  // With 6 table columns, firstCol 1 and colCount 3, one wide row raises the count to max(3, 5) =
  // 5; the count never shrinks.
  for (int row : output_rows(table, range, false))
    if (table.RowFlags(row) & 0x20) return std::max(range.colCount, table.Columns() - range.firstCol);
  return range.colCount;
}

bool is_rule_row(Table& table, int row, int firstCol) {
  if (table.RowFlags(row) & (rowflag::kDoubleRule | rowflag::kSingleRule)) return true;
  return table.GetCellFlags(firstCol, row) & (cellflag::kDoubleRule | cellflag::kSingleRule);
}

bool row_is_empty(Table& table, int row, const std::vector<int>& columns) {
  for (int c : columns)
    if (!table.IsCellEmpty(c, row, true)) return false;
  return true;
}

int merge_span(Table& table, int col, int row, int& textCol) {
  textCol = col;
  int anchor = col, farEnd = col;
  if (!table.MergedRange(col, row, anchor, farEnd)) return 0;
  // The anchor may lie at either end of the run. With anchor 4 and far end 2, the call for column
  // 2 returns 2 and sets textCol to 4; other columns of the run return 0.
  const int first = std::min(anchor, farEnd), last = std::max(anchor, farEnd);
  if (col != first) return 0;
  textCol = anchor;
  return last - first;
}

