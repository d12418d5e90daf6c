#pragma once
// Reading a table range for output: rows in display order, the text a cell shows, merges and
// the wide rows whose text spans the table. Shared by every table writer of the filters.
#include <cstdint>
#include <string>
#include <vector>

#include "output/filters/output_filter.h"

class Table;

// The rows of the range in display order: the first row is counted over the shown rows (hidden
// rows and rows kept out of windows are skipped), then each next shown row; with headers and a
// print header row, row 0 first when the range does not start at it.
std::vector<int> output_rows(Table& table, const TableRange& range, bool headerRow);
// The columns of each row: with headers and a first column past 0, column 0 first.
std::vector<int> output_columns(const TableRange& range, bool headerColumn);
// The text a cell shows in output; empty for no cell, a blank cell or a cell covered by a merge.
std::string output_cell_text(Table& table, int col, int row, const TableRange& range);
// True when the cell lies in a merged run but does not hold its text.
bool covered_by_merge(Table& table, int col, int row);
// Wide rows: when a shown row of the range spans the table, the column count becomes the table's
// width minus the first column.
int widened_column_count(Table& table, const TableRange& range);
// A rule row: row flags 0x404, or the first cell's single or double rule.
bool is_rule_row(Table& table, int row, int firstCol);
// Every cell of the columns is missing or empty.
bool row_is_empty(Table& table, int row, const std::vector<int>& columns);
// The extra columns a merged run adds after the cell holding its text; the text cell in textCol.
int merge_span(Table& table, int col, int row, int& textCol);
