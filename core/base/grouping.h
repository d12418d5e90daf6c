#pragma once
// Kernels that turn keys into small integer group codes and reorder observations by group
// without comparison sorting: counting sorts, per-group values, the merge of two key-sorted
// sequences (match-merge), detection of data already grouped in runs, string grouping by hashing
// and one consistent order from several ordered sequences. Codes lie in 0 .. k-1; markers are
// the run-marker bytes of the sorts (nonzero ends a run).
#include <cstdint>

#include "core/matrix/str_vector.h"

// counts[c] = entries with code c (through index when given).
void group_counts(int k, int* counts, int n, const int* codes, const int* index);
// Stable counting sort into order: entry i (written as map[i], or i) goes to its code's next slot.
// The code of entry i is codes[codeIndex[i]] (or codes[i]); counts holds the group counts and is
// restored on return.
void counting_sort_by_code(int n, int* order, const int* map, const int* codes, const int* codeIndex, int k,
                           int* counts);
// Stable counting sort that overwrites codes with the order (entries through map when given);
// with markers, the last position of every non-empty group gets its marker raised by 1. counts
// receives the group counts.
void counting_sort_in_place(int n, int* codes, int k, int* counts, const int* map, uint8_t* markers);
void invert_permutation(int n, int* permutation);

// Group i covers the next counts[i] entries; its value is (base + i) × step. The target of entry j
// is map[index[j]], index[j] or j. mode 0: target = value; 1: target += value; m: target = value +
// m × target (mixed-radix codes over several keys).
void assign_group_values(int k, double* values, const int* map, const int* counts, const int* index, double base,
                         double step, int mode);
// The same with groups ending at the first entry whose marker exceeds threshold.
void assign_group_values_by_markers(int n, double* values, const int* map, const uint8_t* markers, const int* index,
                                    double base, double step, int mode, int threshold);

// Compares left row and right row: the sign, and one flag per side for the 0x80 bit of the codes.
using RowComparator = int (*)(void* arg, int leftRow, int rightRow, bool* leftFlag, bool* rightFlag);
// One code per run step: 3 match, 1 left only, 2 right only; +0x40 when the run's end marker has
// its high bit set, +0x80 when the comparator flagged the row. Returns the number of codes.
int merge_sorted_runs(uint8_t* out, RowComparator compare, int leftCount, const int* leftIndex,
                      const uint8_t* leftMarkers, int rightCount, const int* rightIndex, const uint8_t* rightMarkers,
                      void* arg);

// Whether every distinct key occupies one contiguous run: the number of runs, -1 when a key
// reappears (or a run is longer than 1 without a duplicate total), or more than maxRuns when there
// are too many. table holds tableCapacity ints (>= 2).
int runs_are_grouped_double(int n, const double* keys, const int* index, int* duplicateTotal, int* runLengths,
                            int tableCapacity, int* table, int maxRuns);
int runs_are_grouped_string(int n, const StrnVector& keys, const int* index, int* duplicateTotal, int* runLengths,
                            int tableCapacity, int* table, int maxRuns);

// Codes by first appearance of the key (keys[map[i]] or keys[i]); returns the number of distinct
// keys, stopping with maxCodes + 1 once there are more.
int string_code_assigner(int n, int* codes, const StrnVector& keys, const int* map, int tableCapacity, int* table,
                         int maxCodes);
// Sorts the entries into key order (locale collation, NA = empty first or last by flag bit 1,
// descending by bit 0) by hashing; stable within a key. codes receives the order, markers the
// group ends (raised by 1). table (tableCapacity ints) may be null. Returns the distinct keys.
int group_index_by_string(int n, int* codes, uint8_t* markers, const StrnVector& keys, const int* map, int flags,
                          int maxCodes, int* table, int tableCapacity);

// One order of the codes 0..k-1 that agrees with every sequence (codes in increasing order, the
// sequences one after another in codes, their lengths in sequenceLengths): positions[code].
// counts holds the occurrences of each code (filled here unless countsReady). False when the
// sequences contradict each other. unique (may be null) tells whether the order is the only one.
bool order_from_sequences(int k, int* positions, int n, const int* codes, const int* sequenceLengths,
                          int sequenceCount, int* counts, bool countsReady, bool* unique);
// Mean share of each sequence's entries whose codes also occur in other sequences.
double group_code_overlap(int n, const int* codes, const int* sequenceLengths, int sequenceCount, int k, int* counts,
                          bool countsReady);

// The body of CTIME: string grouping, the grouped string sort and a numeric sort over the
// observations of an alpha column. Nothing is returned or changed.
void string_grouping_benchmark(const StrnVector& texts, const int* observations, int n);
