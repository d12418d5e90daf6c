#pragma once
// The spreadsheet views of data objects as grids of texts: a matrix or vector with its row and
// column labels, series and groups by observation, a value map by value. Row 0 is the header
// row, column 0 the row labels. Also the views of other objects as lines, and the table an
// object's view freezes into.
#include <memory>
#include <string>
#include <vector>

class DenseSheet;
class Table;
class nobject;

struct TextGrid {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<bool>> numeric;  // numbers stand right

  void Put(size_t row, size_t col, const std::string& text, bool number);
  size_t Columns() const;
};

// False (nothing set) when the object's default view is no spreadsheet.
bool object_view_grid(nobject& obj, TextGrid& grid);
// The grid laid out as a table: numbers and column headers stand right, as in the spreadsheets.
std::unique_ptr<DenseSheet> grid_table(const TextGrid& grid);

// The lines that the default view of an object without a spreadsheet shows: a scalar's value, a
// string, a sample's specification, a text object's lines, and the lines the reader of a kind of a
// higher layer gives (an equation's specification while it has no estimates). False (nothing set)
// for other kinds.
bool object_view_lines(nobject& obj, std::vector<std::string>& lines);

// The lines of the default view of objects of a kind above this layer: false when the object has
// none (as it shows a table or spreadsheet then). Its layer installs the reader at start-up; null
// removes it.
using ViewLinesReader = bool (*)(nobject& obj, std::vector<std::string>& lines);
void set_view_lines_reader(int typeCode, ViewLinesReader reader);

// The view of an object as a new table object: a copy of a table, the table an object's current
// view is (an equation's output), the grid of a matrix, series, group or value map, or the lines
// of the other views one per row. Null with the error set when the view is none of these.
std::unique_ptr<Table> object_view_as_table(nobject& obj);
