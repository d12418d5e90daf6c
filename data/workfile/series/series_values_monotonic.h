#pragma once
// Whether a run of values rises or falls strictly: the order test that decides, among others,
// whether the outermost identifier of a page already lists its observations in order.
//  - result: bit 1 set while the run is strictly increasing, bit 2 while strictly decreasing
//    (3 a single value, or all equal with ties counted; 1 increasing, 2 decreasing, 0 neither,
//    or a tie when ties are not counted);
//  - NA position (when asked): 3 no NA, 1 NAs only at the start (also a run of NAs only), 2 only
//    at the end, 0 an NA inside (or at both ends). Without it any NA gives result 0;
//  - tie count (when asked): equal neighbours are counted instead of ending the test;
//  - run lengths (when asked): the lengths of the runs of equal values, then the trailing NAs.
#include <string>
#include <vector>

class series;

struct MonotonicOutputs {
  int* ties = nullptr;
  int* naPosition = nullptr;
  std::vector<int>* runs = nullptr;
};

inline constexpr int kMonotonicIncreasing = 1;
inline constexpr int kMonotonicDecreasing = 2;

// count values from position first of values, or, with an index, values[index[first + i]].
int monotonic_doubles(int count, const double* values, const int* index, const MonotonicOutputs& out, int first = 0);
// The same over texts: the empty text is missing, others compare by the locale's collation.
int monotonic_strings(int count, const std::string* values, const int* index, const MonotonicOutputs& out,
                      int first = 0);
// A series over its whole length: texts for an alpha series, numbers otherwise.
int series_monotonic(const series& s, const MonotonicOutputs& out = {});
