#pragma once
// The share of one observation of a grid that a day range text ("Easter Christmas", "Jul4")
// covers: the holiday rules read the range, the calendar's grid shares measure it.
#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

// Share of observation index inside a day range text read in the year the observation starts in;
// NA when the text does not read.
double grid_fraction_in_day_range(const FreqGrid& g, int index, const char* text);

}  // namespace tabrix::cal
