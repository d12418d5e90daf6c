#pragma once
// Datatable_wtable: a range of a table object written as a table of a foreign dataset, one
// dataset row per shown table row, each cell with its own kind (text or number) and look
// (colours, font, justification, merges, borders, display format), row heights and column widths.
#include "data/datasets/dataset_writing.h"
#include "data/datasets/foreign_table_source.h"

class Datatable_wtable final : public Datatable_w {
public:
  // The range: first column and row (0-based) and at most columns x rows cells of it.
  Datatable_wtable(Dataset_w& owner, const vstring& name, ForeignTableSource& table, int firstCol, int firstRow,
                   int columns, int rows);
  // Opens the table and defines its columns (no name row: the cells are the content). A range
  // with a negative start or a count that is not positive defines nothing and succeeds.
  bool Define();
  // The range's shown rows; the result text ("3 rows of table tab1 written").
  bool WriteRows(vstring& resultText);

private:
  bool WriteCell(int column, const ForeignTableCell& cell);
  bool Empty() const { return columns_ <= 0; }

  ForeignTableSource& table_;
  int firstCol_, firstRow_, columns_, rows_;
  bool cellKinds_ = false;  // the format takes a kind per cell
};
