#pragma once
// The spreadsheet views of data objects as grids of texts: a matrix or vector with its row and
// column labels, series and groups by observation, a value map by value. Row 0 is the header
// row, column 0 the row labels.
#include <string>
#include <vector>

class nobject;

struct TextGrid {
  std::vector<std::vector<std::string>> cells;
  std::vector<std::vector<bool>> numeric;  // numbers stand right

  void Put(size_t row, size_t col, const std::string& text, bool number);
  size_t Columns() const;
};

// False (nothing set) when the object's default view is no spreadsheet.
bool object_view_grid(nobject& obj, TextGrid& grid);
