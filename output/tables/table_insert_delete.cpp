/*
 * Carries out insertions and deletions of whole lines and of cell blocks, given as argument texts.
 * The line form finds the rows or columns that the range selects and works through them backwards,
 * keeping the print header row in step. The block form picks one start cell and a size, then
 * leaves the shifting to the sheet. Both parse the range with CellRangeSpec and return false on an
 * error.
 */
#include "output/tables/table_insert_delete.h"

#include <cstdlib>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "libs/common/text/text_helpers.h"
#include "output/tables/cell_range_spec.h"
#include "output/tables/dense_sheet.h"

using tabrix::common::trim_spaces_and_tabs;
using tabrix::common::upper_ascii;

namespace {

std::string trimmed_upper(const std::string& s) { return upper_ascii(trim_spaces_and_tabs(s)); }

}  // namespace

bool TableInsertDeleteLines(DenseTable& table, const std::string& argument, const std::string& rest, bool remove,
                            bool rows) {
  CellRangeSpec spec(argument, !rows, rows, &table);
  if (ErrorCode()) return false;
  const CellRef& range = spec.Range();
  // Only whole lines are accepted: a row operation must name a row and no column, a column
  // operation the reverse.
  if (rows ? range.firstCol >= 0 || range.firstRow < 0 : range.firstRow >= 0 || range.firstCol < 0) {
    SetErrorText(kErrInvalidCellRange, vstring(""), vstring(argument));
    return false;
  }
  int count = 1;
  const std::string n = trimmed_upper(rest);
  if (!n.empty()) {
    // Without a count one line is meant. atoi reads leading digits only, so "3X" counts as 3,
    // while "X" gives 0 and is refused.
    count = std::atoi(n.c_str());
    if (count <= 0) {
      SetError(kErrInsertCount);
      return false;
    }
  }
  if (remove && rows) count = std::min(count, table.Rows());
  // Inserting before row 0 drops the print header row. This happens ahead of the loop, which then
  // finds -1 and does not shift it.
  if (!remove && rows && range.firstRow == 0) table.SetPrintHeaderRow(-1);
  std::vector<int> selected;
  if (rows) spec.MatchingRows(table, selected);
  else spec.MatchingColumns(table, selected);
  // From the last to the first, so that earlier positions stay where they were.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int at = *it;
    bool done;
    if (rows) done = remove ? table.RemoveCells(0, count, 0, at, -1, -1) : table.InsertCells(0, count, 0, at, -1, -1);
    else done = remove ? table.RemoveCells(count, 0, at, 0, -1, -1) : table.InsertCells(count, 0, at, 0, -1, -1);
    if (!done || ErrorCode()) return false;
    // The print header row moves with the rows around it (a deleted one is no header any more).
    const int header = table.PrintHeaderRow();
    // With the header at 5 and two lines at row 3, insertion moves it to 7 and deletion to 3. A
    // header at 4 lies inside the deleted rows and becomes -1.
    if (rows && header >= at) {
      if (!remove) table.SetPrintHeaderRow(header + count);
      else table.SetPrintHeaderRow(header >= at + count ? header - count : -1);
    }
  }
  return true;
}

bool TableInsertDeleteCells(DenseTable& table, const std::string& argument, const std::string& rest, bool remove) {
  if (table.TableType() != kTableSheet) return true;
  auto* sheet = dynamic_cast<DenseSheet*>(&table);
  if (!sheet) return true;
  if (trimmed_upper(argument).empty()) {
    SetErrorText(kErrInvalidCellRange, vstring(""), vstring("a cell range was not specified."));
    return false;
  }
  const std::string method = trimmed_upper(rest);
  // Kind 0 shifts vertically, 1 sideways, 2 takes whole rows and 3 whole columns. LEFT and UP are
  // valid only for deletion, RIGHT and DOWN only for insertion; other words leave -1 and end in
  // the error.
  int kind = -1;
  if (method == "ROW") kind = 2;
  else if (method == "COLUMN") kind = 3;
  else if (method == (remove ? "LEFT" : "RIGHT")) kind = 1;
  else if (method == (remove ? "UP" : "DOWN")) kind = 0;
  if (kind < 0) {
    SetErrorText(kErrInsertMethod, vstring(remove ? "Deletion" : "Insertion"), vstring(""));
    return false;
  }
  // COLUMN reads a rows-only range as columns.
  CellRangeSpec spec(argument, kind == 3, kind == 2, &table);
  if (ErrorCode()) return false;
  const CellRef& r = spec.Range();
  int firstCol = -1, firstRow = -1;
  if (r.firstCol >= 0 && r.firstRow >= 0) {
    // The block starts at the first cell that the walk delivers; later ones are ignored. If none
    // is delivered, firstCol stays -1 and the call succeeds without a change.
    spec.ForEachCell(table, [&](int c, int row) {
      if (firstCol < 0) {
        firstCol = c;
        firstRow = row;
      }
    });
  } else {
    firstCol = std::max(r.firstCol, 0);
    firstRow = std::max(r.firstRow, 0);
  }
  if (firstCol < 0) return true;
  // The size comes from the range and not from the number of cells delivered, with at least one
  // row and one column for an open side.
  const int width = std::max(1, r.ColumnCount()), height = std::max(1, r.RowCount());
  return sheet->InsertDeleteCells(firstCol, firstRow, firstCol + width - 1, firstRow + height - 1, remove, kind);
}
