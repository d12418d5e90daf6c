#pragma once
// DenseSheet: the editable dense table behind every table object of a workfile.
#include <functional>
#include <string>

#include "output/tables/dense_table.h"

// Evaluates the expression of a typed formula ("=..." without the "="); false with the error
// pending when it fails. The command language registers it at start-up.
using FormulaEvaluator = std::function<bool(const std::string& expression, double& value)>;
void set_formula_evaluator(FormulaEvaluator evaluator);

class DenseSheet : public DenseTable {
public:
  DenseSheet(int columns, int rows, int defaultWidth = 100, bool header = false);
  // A frozen copy of a table's contents as output shows them.
  explicit DenseSheet(Table& source);
  // A copy of a block: rows by visible number from firstRow, columns from firstCol, optionally
  // with the source's header columns and rows in front.
  DenseSheet(Table& source, int firstRow, int rowCount, int firstCol, int colCount, bool withHeaders);
  ~DenseSheet() override = default;

  uint32_t LockFlag() const override { return 0; }
  // Text typed into a cell: a formula ("=expr") or a number is stored as a number, anything
  // else as text.
  void SetChars(int col, int row, const char* chars) override;
  // Gives every cell of the row the double (kind 1) or single rule, adding rows when needed.
  void SetRowLineFlag(int row, int kind) override;
  void UsedExtent(int& rows, int& columns, int mode) override;
  Table* MakeFrozenCopy() override { return new DenseSheet(static_cast<Table&>(*this)); }

  int ScrollRows() const { return typedRow_ - rows_ + 21; }
  int ScrollColumns() const { return typedCol_ - columns_ + 21; }
  void ResetTypedExtent();

  // Modes: 0 shift the block's columns down (up), 1 shift its rows right (left), 2 whole rows,
  // 3 whole columns.
  bool InsertDeleteCells(int c1, int r1, int c2, int r2, bool remove, int mode);
  // The command that InsertDeleteCells echoes: name.insertrow(3) 2, name.deletecol(b) 1,
  // name.insertcell(b2:c3) down, ...; count 0 takes the block's size.
  std::string InsertDeleteCommand(int c1, int r1, int c2, int r2, bool remove, int mode, int count) const;
  // Moves a block of cells with their borders; the move never overwrites a cell not yet moved.
  bool MoveCells(int firstCol, int colCount, int targetCol, int firstRow, int rowCount, int targetRow);

private:
  void InitSheet();
  void CopyRowFrom(Table& source, int sourceRow, int targetRow, int firstCol, int colCount, int headerCols);

  int typedCol_ = -1;
  int typedRow_ = -1;
};
