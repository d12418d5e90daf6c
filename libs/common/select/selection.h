#pragma once
// In-place array routines behind order statistics and grouping: the k-th smallest double,
// NaN values moved to one end, observations ordered by group code, and group sizes. Nothing is
// allocated; the arrays belong to the caller.
#include <cstdint>

namespace tabrix::sel {

// values[k] becomes the k-th smallest; nothing before it is greater, nothing after it smaller.
// NaN values must be moved out first (partition_nan).
void select_kth(int n, double* values, int k);
// Moves NaN values (not infinities) to the front or the back; returns their number.
int partition_nan(int n, double* values, bool to_front);
inline void swap_double(double& a, double& b) {
  double t = a;
  a = b;
  b = t;
}
// keys[j] is the group (0..groups-1) of observation j; afterwards keys[p] is the observation at
// position p, observations ordered by group and kept in order within one, sizes the group
// sizes, entries mapped through map when given, and ends[last position of each non-empty
// group] incremented when given.
void group_order(int n, int* keys, int groups, int* sizes, const int* map, uint8_t* ends);
// counts[g] = entries of group g among keys[0..n-1] (through index when given).
void bucket_counts(int groups, int* counts, int n, const int* keys, const int* index);
// p[i] = j becomes p[j] = i, in place (p must be a permutation of 0..n-1).
void permutation_invert(int n, int* p);

}  // namespace tabrix::sel
