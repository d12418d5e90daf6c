/*
 * Runs the common library's detector and copies its grid and counts to the caller; the list
 * variant only unpacks its observations and markers into the same call.
 */
#include "core/base/freq_detect.h"

#include "core/base/obs_index_list.h"
#include "libs/common/calendar/freq_detect.h"

bool freq_detect(FreqSpec& out, int count, const double* values, const int* index, const uint8_t* marks,
                 bool* regular, int* duplicates, int* gaps, int* minStep, int* maxStep, bool anchored) {
  tabrix::cal::FreqDetectCounts counts;
  tabrix::cal::FreqGrid grid;
  if (!tabrix::cal::freq_detect(grid, count, values, index, marks, counts, anchored)) return false;
  // Reached only after success, and only the FreqGrid part is assigned: a failed detection leaves
  // out and the counts as they were.
  static_cast<tabrix::cal::FreqGrid&>(out) = grid;
  if (regular) *regular = counts.regular;
  if (duplicates) *duplicates = counts.duplicates;
  if (gaps) *gaps = counts.gaps;
  if (minStep) *minStep = counts.min_step;
  if (maxStep) *maxStep = counts.max_step;
  return true;
}

bool freq_detect_list(FreqSpec& out, const double* values, const ObsIndexList& list, bool* regular,
                      int* duplicates, int* gaps, int* minStep, int* maxStep, bool anchored) {
  // An empty marker list is passed as null, which means no breaks between observations.
  return freq_detect(out, list.count, values, list.entries.data, list.markers.empty() ? nullptr : list.markers.data(),
                     regular, duplicates, gaps, minStep, maxStep, anchored);
}
