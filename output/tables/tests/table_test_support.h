#pragma once
// Small helpers for the table tests: a cell grid as text, for before/after comparisons.
#include <string>
#include <vector>

#include "output/tables/table.h"

// Each row of the range as its cells' edit texts joined by "|"; an empty cell is "".
inline std::vector<std::string> grid_text(Table& t, int c1, int r1, int c2, int r2) {
  std::vector<std::string> out;
  for (int r = r1; r <= r2; ++r) {
    std::string line;
    for (int c = c1; c <= c2; ++c) {
      if (c > c1) line += "|";
      line += t.CellText(c, r, true);
    }
    out.push_back(line);
  }
  return out;
}

// Fills a table from rows of "|"-separated texts; texts that read as numbers become numbers.
inline void fill_grid(Table& t, int c0, int r0, const std::vector<std::string>& rows) {
  for (size_t r = 0; r < rows.size(); ++r) {
    size_t start = 0;
    int c = c0;
    while (true) {
      const size_t bar = rows[r].find('|', start);
      const std::string cell = rows[r].substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      if (!cell.empty()) {
        char* end = nullptr;
        const double x = std::strtod(cell.c_str(), &end);
        if (end && *end == '\0')
          t.PutNumber(c, static_cast<int>(r) + r0, x, 0, cellflag::kJustAuto);
        else
          t.PutString(c, static_cast<int>(r) + r0, cell, cellflag::kJustAuto);
      }
      if (bar == std::string::npos) break;
      start = bar + 1;
      ++c;
    }
  }
}
