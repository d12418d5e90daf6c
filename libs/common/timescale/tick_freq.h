#pragma once
// The frequency of the ticks of a time axis: the finest of seconds, minutes, hours, days,
// weeks, months, quarters and years (with round multipliers) whose ticks fit a number of
// slots, never finer than the data.
#include "libs/common/calendar/freq_grid.h"

namespace tabrix::scale {

// Sets spec to the tick frequency over start..end (observation 0 the first tick at or after
// start) and returns the tick count; -1 (spec cleared) for unusable or mixed dates.
int tick_freq_choose(cal::FreqGrid& spec, cal::CalDate start, cal::CalDate end, int max_ticks,
                     const cal::FreqGrid* data);
// Over the data axis's count observations; tuning < 0 allows more slots (5% a step) while the
// count changes less than -tuning times, tuning > 0 asks for fewer ticks tuning times.
int tick_freq_tune(cal::FreqGrid& spec, const cal::FreqGrid& data, int count, int max_ticks, int tuning);

}  // namespace tabrix::scale
