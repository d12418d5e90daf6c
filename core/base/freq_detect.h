#pragma once
// Frequency detection from the dates of a set of observations (the page-structure, date-ID and
// restructure code use it): the common library's detector with the program's frequency record.
#include <cstdint>

#include "core/base/freq_spec.h"

class ObsIndexList;

// values: day numbers plus fraction of the day, undated values or NA; observation i is
// values[index[i]] when index is given; marks (may be null): a value above 1 at position i means
// no step from observation i to the next. The counts are in periods of the result; regular is
// false when a standard frequency replaced the detected one. False when no date is valid or an
// NA lies between the first and the last valid one.
bool freq_detect(FreqSpec& out, int count, const double* values, const int* index, const uint8_t* marks,
                 bool* regular, int* duplicates, int* gaps, int* minStep, int* maxStep, bool anchored);
// The same over the list's observations and group markers.
bool freq_detect_list(FreqSpec& out, const double* values, const ObsIndexList& list, bool* regular,
                      int* duplicates, int* gaps, int* minStep, int* maxStep, bool anchored);
