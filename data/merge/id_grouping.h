#pragma once
// Identifier grouping kernels: number the distinct values of a candidate key within the runs of
// an outer key, reject candidates whose values come back inside a run or recur too rarely across
// runs, and order the resulting groups. Used when a date identifier is sought among series
// (months inside years, days inside months). Numeric and alpha variants differ only in the key.
#include <vector>

#include "core/matrix/str_vector.h"

class series;

// Keys of one variant: numbers (NA apart from every number, +0 == -0) or fixed-width texts.
struct IdKeys {
  const double* numbers = nullptr;
  const StrnVector* texts = nullptr;
};

// Group numbers by first appearance over the rows (through index when given), walking the runs
// (lengths summing to rows; empty: one run). Returns the number of groups, -1 when a value comes
// back inside a run after another value, or limit + 1 once there are more than limit groups.
// repeats counts rows equal to the row before them in the same run.
int number_distinct_values(int rows, std::vector<int>& groups, const IdKeys& keys, const int* index,
                           const std::vector<int>& runs, int limit, int* repeats);

// 1 when the values ascend (ties allowed) in every run, 2 when they descend in every run, 3 when
// every run is monotone but not all the same way, 0 when a run is not monotone. NA values are
// passed over; naPosition receives the first one (-1 when none).
int run_order_of_values(int rows, const IdKeys& keys, const int* index, const std::vector<int>& runs, int* repeats,
                        int* naPosition);

// Numbers the groups, requires the mean recurrence of each run's values in the other runs to reach
// threshold, and orders the groups: by value when the values run the same way in every run, else by
// their succession across runs. groups receives each row's rank; order[g] the rank of first-appearance
// group g. Returns the number of groups or -1.
int group_key_candidate(int rows, const IdKeys& keys, const int* index, const std::vector<int>& runs,
                        double threshold, std::vector<int>& groups, std::vector<int>& order, int* repeats, int limit);

// The recurrence measure: the mean over runs of sum(occurrences - 1) / min(n - m, m (R - 1)).
double group_recurrence(const std::vector<int>& groups, int groupCount, const std::vector<int>& runs);

// Whether a series can be part of a date key; naCount (may be null) allows and counts NA values.
bool date_part_candidate(const series& s, const int* index, int rows, int* naCount);

// Whether an int sequence strictly ascends.
bool is_ascending(int n, const int* values);
