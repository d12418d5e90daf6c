#pragma once
// DenseTable: the table that stores one cell record for every grid position, row after row. It
// grows when a cell past its edge is written; result tables of every analysis are built on it.
#include <functional>
#include <vector>

#include "output/tables/table.h"

inline constexpr int kRecordTable = 57;

class DenseTable : public Table {
public:
  DenseTable(int columns, int rows, int defaultWidth = 100, bool header = false);
  ~DenseTable() override = default;

  int RecordType() const override { return kRecordTable; }

  bool EnsureCell(int col, int row, bool report) override;
  bool EnsureRow(int row, bool report) override;
  CellData* GetCell(int col, int row) override;
  CellData* StringCellFor(int col, int row, int length) override;
  CellData* NumberCellFor(int col, int row) override;
  void PutCell(int col, int row, const CellData& cell) override;
  void SetCellFlagsRaw(int col, int row, uint32_t flags) override;
  void PutFormattedNumber(int col, int row, double x, uint16_t format) override;
  void PutFormattedNumberFlags(int col, int row, double x, uint16_t format, uint32_t flags) override;
  void PutNumber(int col, int row, double x, float spec, uint32_t flags) override;
  void PutString(int col, int row, const std::string& text, uint32_t flags) override;
  void SetNumber(int col, int row, double x, float spec) override;
  void SetText(int col, int row, const std::string& text) override;

  // The record of a position (no growth); null outside the grid.
  CellRecord* Record(int col, int row);
  const CellRecord* Record(int col, int row) const;

  // A new grid of that size keeping the common part; error 136 for a non-positive size.
  bool Resize(int columns, int rows);
  // Removes trailing columns and rows that hold only empty plain cells.
  bool TrimToUsed();
  // The size without trailing empty columns, then rows; at least 1 x 1.
  void UsedSize(int& columns, int& rows) const;

  // Insertion and removal of columns, rows or shifted blocks. A span of -1, -1 means whole
  // columns or rows; otherwise it limits the other dimension. Merged runs crossing the block are
  // unmerged after asking the user (unless a program runs); false when the user declines.
  bool InsertCells(int newColumns, int newRows, int atCol, int atRow, int spanFirst, int spanEnd);
  bool RemoveCells(int columns, int rows, int atCol, int atRow, int spanFirst, int spanEnd);

  // Sorting, transposing and copying of ranges. keys: column indexes (-1 none), descending per key.
  bool SortRange(int c1, int r1, int c2, int r2, const int keys[3], const bool descending[3]);
  bool TransposeRange(int c1, int r1, int c2, int r2);
  bool CopyRange(Table* source, int c1, int r1, int c2, int r2, int targetCol, int targetRow, bool transpose);

  // Counts used by the record writer.
  int CountWithAttributes() const;
  int CountWithComments() const;
  int CountLongText() const;

  void Write(workIOFile& file, ObjEntry& entry) override;

protected:
  DenseTable();  // for readers and copies; allocate with AllocateGrid
  bool AllocateGrid();
  void ExchangeGrid(DenseTable& scratch);
  // Deep copy of a cell into a record of this table, translating fonts, colours and strings
  // from the source table.
  void CopyCellInto(CellRecord& target, const CellData& cell, Table& source);
  bool MergedCellsQuestion(const char* text);

  std::vector<CellRecord> grid_;
  CellData current_;

  friend class TableRecordIO;
};
