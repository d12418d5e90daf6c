/*
 * Measures how much of one grid observation a day range text covers, reading the text in the year
 * of the observation's first day.
 */
#include "libs/common/holidays/holiday_shares.h"

#include "libs/common/calendar/calendar_core.h"
#include "libs/common/calendar/freq_shares.h"
#include "libs/common/holidays/holiday_rules.h"

namespace tabrix::cal {

double grid_fraction_in_day_range(const FreqGrid& g, int index, const char* text) {
  if (g.unit == FreqNone || g.unit == FreqUndated || !text) return na_double();
  CalDate s = freq_date_of(g, index, false);
  if (s.day < 0) return na_double();
  int year, day_of_year;
  year_and_day_of_year(s.day, year, day_of_year);
  int first, last;
  if (!holiday_range_parse(first, last, year, text, -1, nullptr)) return na_double();
  // Ending at the last millisecond makes the last day count in full, so "Jul4" covers a whole day.
  return grid_fraction_covered(g, index, CalDate{first, 0}, CalDate{last, kMsPerDay - 1});
}

}  // namespace tabrix::cal
