#pragma once
// The insertion and deletion procs of tables: INSERTROW, INSERTCOL, DELETEROW and DELETECOL on
// any dense table (whole rows or columns before or from each selected one), INSERTCELLS and
// DELETECELLS on editable sheets (a block that pushes its neighbours aside).
#include <string>

class DenseTable;

// argument: the range text (rows, or columns where a number names a column); rest: the count.
bool TableInsertDeleteLines(DenseTable& table, const std::string& argument, const std::string& rest, bool remove,
                            bool rows);
// rest: RIGHT, DOWN, ROW or COLUMN (insertion), LEFT, UP, ROW or COLUMN (deletion). Tables that
// are not editable sheets are left alone.
bool TableInsertDeleteCells(DenseTable& table, const std::string& argument, const std::string& rest, bool remove);
