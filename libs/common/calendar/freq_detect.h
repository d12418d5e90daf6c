#pragma once
// Frequency inference from dates: the regular grid (unit, multiplier, origin, weekday and
// time-of-day filter) that fits a list of observation dates best, with counts of duplicate
// observations, missing periods and the smallest and largest step. The program's page-structure
// and import code and the dataset libraries share this one implementation.
#include <cstdint>

#include "libs/common/calendar/freq_grid.h"

namespace tabrix::cal {

struct FreqDetectCounts {
  bool regular = false;  // the detected grid; false when a standard frequency replaced it
  int duplicates = 0;
  int gaps = 0;
  int min_step = 0;
  int max_step = 0;
};

// values: day numbers plus fraction of the day (undated observation numbers below 0; NA
// allowed), observation i at values[index[i]] when index is given. marks (may be null): a value
// above 1 at position i means no step is measured from observation i to the next. False when no
// date is valid, or an NA or unusable value lies between the first and the last valid one.
bool freq_detect(FreqGrid& out, int count, const double* values, const int* index, const uint8_t* marks,
                 FreqDetectCounts& counts, bool anchored);

}  // namespace tabrix::cal
