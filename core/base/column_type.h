#pragma once
// Column type classification of pasted or read text: every cell of a column is counted
// (empty, quoted, number, date-like, other text) and the column is decided as text of some
// width, the narrowest integer type, double, or dates in some layout; its cells are then read
// accordingly. The counting and the decision are the common library's.
#include <cstdint>

#include "libs/common/inference/column_stats.h"

// Type codes of the decision.
inline constexpr int kColumnTypeText = 2;
inline constexpr int kColumnTypeDouble = 20;
inline constexpr int kColumnTypeDate = 30;

class ColumnTypeStats {
public:
  void Reset() { stats_.reset(); }
  // One cell (null: empty). trim drops surrounding blanks and one pair of quotes; datesOnly
  // reads the cell as a date or a text, never as a number.
  void AddToken(const char* text, int length, bool trim, bool datesOnly) {
    stats_.add_text(text, length, trim, datesOnly);
  }
  // Decides the column; false when it fell back to text because nothing fitted.
  bool Decide(double threshold, bool allowIntegerTypes, bool forceDate, const char* naText) {
    return stats_.decide(threshold, allowIntegerTypes, forceDate, naText);
  }
  // The decided type, width and flags; the result is the type's class (1 text, 2 number, 3 date).
  int GetResult(int* type, int* width, int* flags) const;
  // A cell read under the decided type: a number, a day number, or NA.
  double ParseCell(const char* text, int length) const { return stats_.parse_value(text, length); }

private:
  tabrix::common::column_stats stats_;
};
