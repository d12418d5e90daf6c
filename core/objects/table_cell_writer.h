#pragma once
// Cells of a table object as the command language writes them: element assignments such as
// tab(2,3) = 4.5 and the SETCELL procedure with its format and justification. Tables (the output layer's) implement it, so the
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
  // A number shown by a number spec of the table (width and decimals, e.g. 8.3; 0 the default).
  virtual void WriteCellNumberSpec(int col, int row, double x, float spec) = 0;
  // The decimal places of a number cell.
  virtual void WriteCellDigits(int col, int row, int digits) = 0;
  // The horizontal justification of a cell: 0 left, 2 right, 4 centre.
  virtual void WriteCellJustification(int col, int row, int justification) = 0;

protected:
  TableCellWriter() = default;
};
