#pragma once
// The spreadsheet reader tests' view of a row: its cells with their kinds and values, read through
// the reader's cell stream, and the library error a step throws.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libs/tabrixio/framework/io_error_state.h"
#include "libs/tabrixio/spreadsheet/spreadsheet_file.h"

namespace tabrix::io::sheet_test {

struct cell {
  int32_t column, kind;
  std::string text;
  double number;  // numbers and dates; booleans and error codes as numbers
};

// The cells of `row` inside the read window, in the order the reader gives them.
inline std::vector<cell> read_row(SpreadsheetFile& f, uint32_t row) {
  std::vector<cell> out;
  int32_t kind, length, column, flag;
  const void* value;
  while (f.read_cell(kind, value, length, column, row, flag)) {
    cell c{column, kind, "", 0};
    if (kind == kCellText) c.text.assign(static_cast<const char*>(value), static_cast<size_t>(length));
    if (kind == kCellNumber || kind == kCellDate) c.number = *static_cast<const double*>(value);
    if (kind == kCellBoolean || kind == kCellError) c.number = *static_cast<const int32_t*>(value);
    out.push_back(c);
  }
  return out;
}

// The code of the library error the step throws; 0 when it throws none.
inline int32_t error_of(const std::function<void()>& step) {
  try {
    step();
  } catch (const db_exception& e) {
    return e.code();
  }
  return 0;
}

}  // namespace tabrix::io::sheet_test
