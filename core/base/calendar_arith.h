#pragma once
// Calendar arithmetic by frequency unit (shifts, differences with rounding, unit multiples,
// positions within the year, unit letters and names), from the common calendar kernel.
#include <cstdint>

#include "core/base/date_pair.h"
#include "libs/common/calendar/period_arith.h"

using tabrix::cal::FreqUnit;
using enum tabrix::cal::FreqUnit;
using tabrix::cal::DiffRounding;

using tabrix::cal::custom_week_periods;
using tabrix::cal::date_calendar_diff;
using tabrix::cal::date_diff;
using tabrix::cal::date_diff64;
using tabrix::cal::date_diff_real;
using tabrix::cal::date_of_anchored_period;
using tabrix::cal::date_of_period_in_year;
using tabrix::cal::date_shift;
using tabrix::cal::date_shift_by;
using tabrix::cal::floor_divmod;
using tabrix::cal::fractional_month;
using tabrix::cal::freq_from_name;
using tabrix::cal::freq_letter;
using tabrix::cal::freq_unit_from_base;
using tabrix::cal::freq_unit_ms;
using tabrix::cal::freq_unit_name;
using tabrix::cal::freq_unit_normalize;
using tabrix::cal::freq_unit_per_day;
using tabrix::cal::freq_unit_to_base;
using tabrix::cal::period_index_in_year;

// Counts held in 32 bits: the normalised count must fit, else the unit and count stay as given
// and the result is false.
inline bool freq_unit_normalize(int& unit, int& count) {
  int u = unit;
  int64_t c = count;
  tabrix::cal::freq_unit_normalize(u, c);
  if (c > INT32_MAX || c < INT32_MIN) return false;
  unit = u;
  count = static_cast<int>(c);
  return true;
}
