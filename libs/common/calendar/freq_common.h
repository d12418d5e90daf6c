#pragma once
// The common frequency of two grids, the union of two observation axes and of two weekday and
// time-of-day windows. Failures clear the grid being rebuilt; nothing throws.
#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

// The smallest cyclic weekday range and time range covering both windows (the whole week or
// day when the union spans it).
DayTimeRange day_time_range_union(const DayTimeRange& a, const DayTimeRange& b);

// Rebuilds a as the finest frequency on which every observation start of a and of b falls.
// ratio_a and ratio_b receive the periods of the common grid in one period of a and of b, -1 for
// a side that had to be carried to days (calendar months against fixed lengths, or origins that
// no whole number of common periods separates). False, with a cleared, when a or b has no unit,
// undated meets dated, or a window does not decode.
bool freq_common(FreqGrid& a, const FreqGrid& b, int* ratio_a, int* ratio_b);

// Widens the axis (grid and observation count) to cover both its own observations and the
// other's, on their common frequency. An empty axis becomes a copy of the other; an other
// without unit changes nothing. False, with the axis cleared, when no common frequency exists.
bool grid_union(FreqGrid& axis, int& count, const FreqGrid& other, int other_count);

}  // namespace tabrix::cal
