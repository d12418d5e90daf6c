#pragma once
// Cell addresses as users write them: column letters and a row number counted from 1 ("B3"),
// ranges as top-left ":" bottom-right. A "$" before the letters or the number fixes that part.
#include <string>

std::string ColumnLetters(int col);
std::string CellAddressText(int col, int row);
// "B3" -> (1, 2); false for anything else.
bool ParseCellAddress(const std::string& text, int& col, int& row);

struct ParsedRange {
  int firstCol = -1, firstRow = -1, lastCol = -1, lastRow = -1;
  bool colFixed = false, rowFixed = false;
};
// "B3", "A1:C4", "A:C" (columns only), "2:5" (rows only), "@ALL" (given the table's size). Rows
// or columns may be absent only when allowed.
bool ParseRangeText(const std::string& text, int columns, int rows, bool rowsMayBeAbsent, bool colsMayBeAbsent,
                    ParsedRange& out);
