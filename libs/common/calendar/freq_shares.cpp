/*
 * Measures elapsed time and the part of one grid observation that a date, span or weekday range
 * covers. The share functions take the observation's bounds from the grid, add its weekday and
 * time-of-day window if there is one, and pass both to the overlap or week-counting helper. That
 * window is stored in a DayTimeRange owned by the caller, and a null window pointer means plain
 * time throughout.
 */
#include "libs/common/calendar/freq_shares.h"

#include "libs/common/calendar/freq_axis_math.h"

namespace tabrix::cal {

double time_diff(const DayTimeRange* window, CalDate date1, CalDate date2) {
  if (window) return window_time_diff(*window, date1, date2, false, nullptr);
  return ms_between(date1, date2);
}

CalDate time_add(const DayTimeRange* window, CalDate date, double x) {
  if (window) return window_time_add(*window, date, x, false);
  // A failed shift gives the missing date rather than whatever date_shift_by left behind.
  if (!date_shift_by(date, FreqMillisecond, x, false)) return kMissingDate;
  return date;
}

const DayTimeRange* grid_window(const FreqGrid& g, DayTimeRange& w) {
  if (g.inner_cycle == 0 || !grid_has_filter_unit(g)) return nullptr;
  if (!grid_get_bounds(g, w.first_day, w.last_day, w.first_ms, w.last_ms, false)) return nullptr;
  // A full window counts as none. Otherwise the pointer refers to w, so it must not outlive the
  // caller's storage.
  return day_time_range_is_full(w) ? nullptr : &w;
}

double grid_fraction_covered(const FreqGrid& g, int index, CalDate start, CalDate end) {
  if (g.unit == FreqNone) return na_double();
  CalDate s, e;
  grid_period_bounds(g, s, e, index, true);
  DayTimeRange storage;
  return span_overlap_fraction(start, end, s, e, grid_window(g, storage));
}

double grid_fraction_after(const FreqGrid& g, int index, CalDate date) {
  if (g.unit == FreqNone || date == kMissingDate) return na_double();
  CalDate s, e;
  grid_period_bounds(g, s, e, index, true);
  DayTimeRange storage;
  return span_overlap_fraction(date, e, s, e, grid_window(g, storage));
}

double grid_fraction_before(const FreqGrid& g, int index, CalDate date) {
  double after = grid_fraction_after(g, index, date);
  return is_na(after) ? after : 1.0 - after;
}

double grid_active_days(const FreqGrid& g, int index, int first, int last) {
  if (g.unit == FreqNone || g.unit == FreqUndated || first < 1 || first > 7 || last < 1 || last > 7)
    return na_double();
  CalDate s, next;
  grid_period_bounds(g, s, next, index, false);
  if (s.day < 0 || next.day < 0) return na_double();
  double ms_per_day = kMsPerDay;
  DayTimeRange storage;
  const DayTimeRange* w = g.unit >= FreqHourly ? grid_window(g, storage) : nullptr;
  if (w) {
    // Narrowing is only meaningful when neither weekday range runs through Sunday.
    if (first <= last && w->first_day <= w->last_day) {
      if (first < w->first_day) first = w->first_day;
      if (last > w->last_day) last = w->last_day;
      if (first > last) return 0.0;
    }
    // The remainder also covers a window that runs past midnight: 22:00 to 5:59:59.999 differs by
    // -57600001 ms, which becomes 28799999, and the inclusive end adds 1, giving 8 hours.
    ms_per_day = floor_divmod(int64_t{w->last_ms} - w->first_ms, kMsPerDay).rem + 1;
  }
  return custom_week_periods(s, next, first, last, ms_per_day);
}

}  // namespace tabrix::cal
