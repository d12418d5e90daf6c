#pragma once
// Cells of a table object as the command language writes them: element assignments such as
// tab(2,3) = 4.5 and the SETCELL procedure. Tables (the output layer's) implement it, so the
// language reaches their cells without knowing the table classes.
#include <string>

class TableCellWriter {
public:
  virtual ~TableCellWriter() = default;
  // Whether cell (col, row), both 0-based, can take a value (tables that grow make room); the
  // table's range error when it cannot and report is set.
  virtual bool AcceptsCell(int col, int row, bool report) = 0;
  virtual void WriteCellNumber(int col, int row, double x) = 0;
  virtual void WriteCellText(int col, int row, const std::string& text) = 0;

protected:
  TableCellWriter() = default;
};
