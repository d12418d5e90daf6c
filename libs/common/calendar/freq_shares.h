#pragma once
// Time between dates with or without a weekday and time-of-day window, and the shares of one
// observation of a grid that a date, a span or a set of weekdays covers. NA where
// the dates cannot be compared (dated against undated, missing dates).
#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

// Milliseconds from date1 to date2 inside the window, plain milliseconds without one.
double time_diff(const DayTimeRange* window, CalDate date1, CalDate date2);
// The date x milliseconds after date inside the window, plain milliseconds without one.
CalDate time_add(const DayTimeRange* window, CalDate date, double x);

// The window a grid keeps (weekdays and time of day), or null for a grid without one.
const DayTimeRange* grid_window(const FreqGrid& g, DayTimeRange& storage);

// Share of observation index that lies inside start..end (both inclusive).
double grid_fraction_covered(const FreqGrid& g, int index, CalDate start, CalDate end);
// Share of observation index at or after date: 1 when date is at or before its start, 0 after
// its end.
double grid_fraction_after(const FreqGrid& g, int index, CalDate date);
// Share of observation index before date (the complement of grid_fraction_after).
double grid_fraction_before(const FreqGrid& g, int index, CalDate date);
// Days of observation index that fall on weekdays first..last, a partial day counting its share
// of a day (of the window's active day for windowed intraday grids).
double grid_active_days(const FreqGrid& g, int index, int first_weekday, int last_weekday);

}  // namespace tabrix::cal
