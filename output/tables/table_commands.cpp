/*
 * Turns range and address texts into work on tables, and builds the command texts of sorts and
 * transposes. A range text is parsed, its open sides are filled in from the table size, the table
 * is made to reach the far corner, and a callback then receives the cells; range formatting is one
 * such callback. Both copies end in the target's CopyRange. Failures are signalled by a false
 * result.
 */
#include "output/tables/table_commands.h"

#include <algorithm>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "output/tables/cell_address.h"
#include "output/tables/cell_range_spec.h"
#include "output/tables/dense_table.h"

namespace {
// Counted from the last existing index: with 10 columns the highest column index accepted is 29,
// and 30 is refused.
inline constexpr int kMaxReachPastTable = 20;
}

bool for_each_range_cell(Table& table, const std::string& rangeText, const std::function<void(int col, int row)>& apply) {
  CellRangeSpec spec(rangeText, true, true, &table);
  if (ErrorCode() != 0) return false;
  CellRef range = spec.Range();
  // Two negative column bounds stand for the full width, while a single negative one is an error.
  // Rows follow the same rule below.
  if (range.firstCol < 0 && range.lastCol < 0) {
    range.firstCol = 0;
    range.lastCol = table.Columns() - 1;
  } else if (range.firstCol < 0 || range.lastCol < 0) {
    SetErrorText(kErrInvalidColumn, vstring(), vstring(rangeText));
    return false;
  }
  if (range.firstRow < 0 && range.lastRow < 0) {
    range.firstRow = 0;
    range.lastRow = table.Rows() - 1;
  } else if (range.firstRow < 0 || range.lastRow < 0) {
    SetErrorText(kErrBadRow, vstring(), vstring(rangeText));
    return false;
  }
  // Tested before EnsureCell, so a refused range leaves the table at its old size.
  if (range.lastCol >= table.Columns() + kMaxReachPastTable || range.lastRow >= table.Rows() + kMaxReachPastTable) {
    SetErrorText(kErrInvalidCellRange, vstring(), vstring(rangeText));
    return false;
  }
  if (!table.EnsureCell(range.lastCol, range.lastRow, true)) return false;
  CellRangeSpec bounded(rangeText, true, true, &table);
  if (spec.Condition().empty()) {
    for (int c = range.firstCol; c <= range.lastCol; ++c)
      for (int r = range.firstRow; r <= range.lastRow; ++r) apply(c, r);
  } else {
    bounded.ForEachCell(table, apply);
  }
  // An error raised inside apply does not end the unconditional loop above; it only turns the
  // result to false, with cells already changed.
  return ErrorCode() == 0;
}

bool set_range_format(Table& table, const std::string& rangeText, uint16_t format) {
  return for_each_range_cell(table, rangeText, [&](int c, int r) { table.SetCellFormat(c, r, format); });
}

bool copy_range_by_address(Table& source, DenseTable& target, const std::string& targetAddress,
                           const std::string& topLeft, const std::string& bottomRight, bool transpose) {
  int tc = 0, tr = 0, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  // The addresses are parsed in this order, and the first that fails is the one named in the
  // error. Nothing has been copied by then.
  for (const auto& [text, col, row] : {std::tuple<const std::string&, int&, int&>{targetAddress, tc, tr},
                                       std::tuple<const std::string&, int&, int&>{topLeft, c1, r1},
                                       std::tuple<const std::string&, int&, int&>{bottomRight, c2, r2}})
    if (!ParseCellAddress(text, col, row)) {
      SetErrorText(kErrInvalidCellRange, vstring(), vstring(text));
      return false;
    }
  return target.CopyRange(&source, c1, r1, c2, r2, tc, tr, transpose);
}

bool copy_table_to(Table& source, DenseTable& target, int col, int row) {
  int rows = 0, columns = 0;
  source.UsedExtent(rows, columns, kRowModeAll);
  // An empty source counts as success and leaves the target untouched.
  if (rows <= 0 || columns <= 0) return true;
  return target.CopyRange(&source, 0, 0, columns - 1, rows - 1, col, row, false);
}

std::string sort_command_text(const std::string& name, int c1, int r1, int c2, int r2, const int keys[3],
                              const bool descending[3]) {
  std::string text = name + ".sort(" + CellAddressText(c1, r1) + ":" + CellAddressText(c2, r2) + ") ";
  // A negative key ends the list, so keys 1, -1, 2 give column B alone. A blank follows each key
  // written.
  for (int k = 0; k < 3 && keys[k] >= 0; ++k) text += std::string(descending[k] ? "-" : "") + ColumnLetters(keys[k]) + " ";
  return text;
}

std::string transpose_command_text(const std::string& name, int c1, int r1, int c2, int r2) {
  return name + ".transpose(" + CellAddressText(c1, r1) + ":" + CellAddressText(c2, r2) + ") ";
}
