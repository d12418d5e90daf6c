/*
 * Turns a Stata display format into a one-letter unit, and a value in that unit into a day number.
 * stata_date_kind supplies the kind that stata_value_to_day switches on, and periods longer than a
 * day are reduced to their first day through day_number. NaN stands for no date, also for kind 0.
 */
#include "libs/tabrixio/stats/stata_dates.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "libs/tabrixio/stats/stat_text.h"

namespace tabrix::io {

char stata_date_kind(const std::string& f) {
  if (f.size() >= 2 && f[0] == '%' && f[1] == 'd') return 'd';
  if (f.size() >= 3 && f[0] == '%' && f[1] == 't') {
    const char k = f[2];
    if (k == 'd' || k == 'h' || k == 'm' || k == 'q' || k == 'w' || k == 'y') return k;
  }
  return 0;
}

namespace {

double na() { return std::numeric_limits<double>::quiet_NaN(); }

// Month periods of `months_per_period` after January 1960.
double months_after_1960(double periods, int64_t months_per_period) {
  const int64_t months = static_cast<int64_t>(periods) * months_per_period;
  const int64_t day = day_number(1960, 1 + months, 1);
  return day < 0 ? na() : static_cast<double>(day);
}

}  // namespace

double stata_value_to_day(char kind, double v) {
  if (!std::isfinite(v)) return na();
  const double whole = std::floor(v);
  // The int32 range keeps the integer casts and the month multiplication below from overflowing.
  if (whole < INT32_MIN || whole > INT32_MAX) return na();
  double day = na();
  switch (kind) {
    case 'd': {
      // The time is rounded to whole milliseconds: 1.5 gives 43200000 ms, half a day.
      const double ms = std::floor((v - whole) * 86400000.0 + 0.5);
      day = kDay1960 + whole + ms / 86400000.0;
      break;
    }
    case 'h': day = months_after_1960(whole, 6); break;
    case 'q': day = months_after_1960(whole, 3); break;
    case 'm': day = months_after_1960(whole, 1); break;
    case 'y': {
      // A %ty value is the calendar year itself.
      const int64_t d = day_number(static_cast<int64_t>(whole), 1, 1);
      day = d < 0 ? na() : static_cast<double>(d);
      break;
    }
    case 'w': {
      // Stata years have 52 weeks; the 52nd runs to 31 December.
      const int64_t w = static_cast<int64_t>(whole);
      // Division must round down before 1960: w = -1 gives -(52 / 52), so year 1959 and week 51,
      // whereas plain -1 / 52 is 0.
      const int64_t year = 1960 + (w >= 0 ? w / 52 : -((51 - w) / 52));
      const int64_t week = w - (year - 1960) * 52;
      const int64_t first = day_number(year, 1, 1);
      day = first < 0 ? na() : static_cast<double>(first + 7 * week);
      break;
    }
    default: return na();
  }
  if (std::isnan(day) || day < 0 || std::floor(day) > kLastDay) return na();
  return day;
}

}  // namespace tabrix::io
