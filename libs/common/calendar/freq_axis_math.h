#pragma once
// Arithmetic over frequency grids beyond one index mapping: rounded division and real gcd, the
// position of an observation inside the grid's day and week cycles, the ordering of two
// frequencies, time measured inside a weekday and time-of-day window, and the share of one
// span that another covers. Pure functions; NA or -1 for what they cannot answer.
#include <cstdint>

#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

// a / b rounded down or up, correct for negative a (b > 0).
int64_t div_round(int64_t a, int64_t b, bool up);
// Greatest common divisor: Euclid on integers when both fit 32 bits unsigned, else on doubles.
double gcd_real(double a, double b);

// Position of observation index in the inner (day) or the outer (week) cycle, counted from the
// start or from the end; -1 when the grid has no such cycle.
int grid_slot_in_day(const FreqGrid& g, int index, bool from_end);
int grid_slot_in_week(const FreqGrid& g, int index, bool from_end);

// -1 when a is the lower frequency kind, a coarser multiplier or a smaller active share of its
// cycles, 1 for the reverse, 0 when equal. Business daily counts as daily Monday to Friday.
int freq_compare(const FreqGrid& a, const FreqGrid& b);

// Active milliseconds from date1 to date2 on the window's time line (plain milliseconds for a
// full window, position differences for undated values, NA when mixed). Unless raw, a date in
// a gap counts from the next active instant (moved reports it for date1).
double window_time_diff(const DayTimeRange& window, CalDate date1, CalDate date2, bool raw, bool* moved);
// The date x active milliseconds after date (the missing date outside the calendar).
CalDate window_time_add(const DayTimeRange& window, CalDate date, double x, bool raw);

// Share of span 2 (start2..end2, ends inclusive) that span 1 covers, measured on the window
// (plain milliseconds without one): 0 when disjoint, 1 when span 1 holds span 2. A missing end
// of span 1 takes its other end; NA when both are missing or dated and undated values mix.
double span_overlap_fraction(CalDate start1, CalDate end1, CalDate start2, CalDate end2, const DayTimeRange* window);

}  // namespace tabrix::cal
