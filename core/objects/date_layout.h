#pragma once
// Date layout inference for the program: whether the values of a column (numbers or texts) are
// dates, in which order of day, month and year, packed or as a year with a period, with or
// without a time of day; and the conversion of such numbers into day numbers. The evidence and
// the decision are the common library's; this layer adds the program's date-order setting and
// the conversion of whole columns.
#include <cstdint>
#include <vector>

#include "libs/common/inference/date_parts_stats.h"

class DateLayoutStats {
public:
  void Reset() { stats_.reset(); }
  // One value made of n numbers (1 for a numeric column; up to 7 for the parts of a date held
  // in several columns).
  void AddNumbers(const double* values, int n) { stats_.add_numbers(values, n); }
  // One text value; false when the text is no date text.
  bool AddText(const char* text, int length);
  // Decides the layout: true when it is a date layout that fits at least the share threshold
  // of the values. misfits, flags and kind (each may be null) receive the values that do not
  // fit, the layout flags and the numeric date kind.
  bool Infer(bool allowUndated, double threshold, int* misfits, unsigned* flags, int* kind);
  // 0 none, 1 single numbers, 2 two date components, 3 three.
  int Class() const { return stats_.kind(); }
  const tabrix::common::date_parts_stats& Evidence() const { return stats_; }

private:
  tabrix::common::date_parts_stats stats_;
};

// The day number (time of day as a fraction) that a single number stands for under a numeric
// date kind (years, packed yyyymmdd, year.period ...); NA when it stands for none.
double date_from_number_of_kind(int kind, double value);

// The numbers as dates when all of them (NA aside) read as dates of one layout: out receives
// the day numbers, *kind the numeric date kind. False, out untouched, otherwise.
bool numbers_to_dates(const double* values, int count, std::vector<double>& out, int* kind);
