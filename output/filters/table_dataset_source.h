#pragma once
// A table object as the dataset writer reads it: shown rows, each cell's content (numbers keep
// their values; dates and other shown forms go as their text) and look, row heights in points
// and column widths in characters.
#include "data/datasets/foreign_table_source.h"
#include "core/base/display_format.h"

class Table;

class TableDatasetSource final : public ForeignTableSource {
public:
  explicit TableDatasetSource(Table& table) : table_(table) {}
  std::string Name() const override;
  int Rows() const override;
  int Columns() const override;
  bool RowSkipped(int row) const override;
  ForeignTableCell Cell(int col, int row) override;
  double RowHeightPoints(int row) const override;
  double ColumnWidthChars(int col) const override;

private:
  Table& table_;
};

// The dataset library's display-format text of a number format ("f.2", "f.0t", "e", "g"):
// empty where the library has no faithful form (fractions, trailing-percent numbers, percentages
// other than 0 or 2 decimals), so the value shows in the general format.
std::string dataset_display_format(FormatCode code);
