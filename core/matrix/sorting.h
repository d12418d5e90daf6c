#pragma once
// Order-statistics kernels: index sorts by doubles, lagged views or strings with NA handling,
// grouped sorts that leave run markers for multi-key ordering, selection, medians and quantiles
// under six definitions (optionally weighted). Sorts never move the data: they permute an index
// array of observation numbers. Sorts are not stable. No kernel allocates.
//
// Flags shared by all sorts:
inline constexpr int kSortDescending = 0x01;
inline constexpr int kSortNAFirst = 0x02;
inline constexpr int kSortWithinRuns = 0x80;  // sort inside the groups given by the markers
//
// Run markers: one byte per index position; 0 continues the run, nonzero ends it. Each grouped
// pass writes 1 at a run end inside a group and adds 1 at each group end, so after k keys a larger
// marker ends a run at a coarser level. NA keys:
//  - plain doubles: NaN proper (infinities are ordinary keys);
//  - DblVectorL: exactly the NA bits, or an observation the lag test rejects;
//  - StrnVector / StrnVectorL: the empty string, an invalid observation or a vector without data.
#include <cstdint>

#include "core/matrix/str_vector.h"

// ---- plain double arrays ----
// Sorts values in place (ascending; reversed with bit 0).
void sort_doubles(int n, double* values, int flags);

// ---- index quicksorts (only bit 0 is used) ----
void sort_index_by_value(int n, int* index, const double* keys, int flags);
void index_sort_dblvl(int n, int* index, const DblVectorL& keys, int flags);
void index_sort_strn(int n, int* index, const StrnVector& keys, int flags);
void index_sort_strnvl(int n, int* index, const StrnVectorL& keys, int flags);

// ---- NA partitions: NA entries to the front (front) or back, keeping their order ----
int index_partition_nan(int n, int* index, const double* keys, bool front);
int index_partition_na_dblvl(int n, int* index, const DblVectorL& keys, bool front);
int index_partition_na_strn(int n, int* index, const StrnVector& keys, bool front);
int index_partition_na_strnvl(int n, int* index, const StrnVectorL& keys, bool front);

// ---- NA-aware sorts: NA entries first (bit 1) or last, the rest sorted; returns the NA count ----
int index_sort_na(int n, int* index, const double* keys, int flags);
int index_sort_na_dblvl(int n, int* index, const DblVectorL& keys, int flags);
int index_sort_na_strn(int n, int* index, const StrnVector& keys, int flags);
int index_sort_na_strnvl(int n, int* index, const StrnVectorL& keys, int flags);

// ---- grouped sorts with run markers; return the number of runs ----
int group_sort_runs(int n, int* index, uint8_t* markers, const double* keys, int flags);
int group_sort_runs_strnvl(int n, int* index, uint8_t* markers, const StrnVectorL& keys, int flags);
int group_sort_runs_na(int n, int* index, uint8_t* markers, const double* keys, int flags, int* naTotal);
int group_sort_runs_na_dblvl(int n, int* index, uint8_t* markers, const DblVectorL& keys, int flags,
                             int* naTotal);
int group_sort_runs_na_strn(int n, int* index, uint8_t* markers, const StrnVector& keys, int flags,
                            int* naTotal);
int group_sort_runs_na_strnvl(int n, int* index, uint8_t* markers, const StrnVectorL& keys, int flags,
                              int* naTotal);

// ---- run marking of data already in order (through the index when given) ----
int mark_runs_double(int n, uint8_t* markers, const double* keys, const int* index, int flags);
int mark_runs_string(int n, uint8_t* markers, const StrnVector& keys, const int* index, int flags);

// ---- sorting by series ----
// What the sorts need of a series: the data layer implements it over its series objects.
class ISortSeries {
public:
  virtual ~ISortSeries() = default;
  virtual bool IsAlpha() const = 0;
  virtual StrnVectorL TextView(int lag) const = 0;   // alpha series
  virtual DblVectorL ValueView(int lag) const = 0;   // numeric series
};
// Members of a variable list with their lags.
class ISortSeriesList {
public:
  virtual ~ISortSeriesList() = default;
  virtual int MemberCount() const = 0;
  virtual const ISortSeries& Member(int i) const = 0;
  virtual int MemberLag(int i) const = 0;
};

int sort_index_by_series(int n, int* index, uint8_t* markers, const ISortSeries& series, int lag, int flags);
int sort_index_by_series_list(int n, int* index, uint8_t* markers, const ISortSeriesList& list, int flags);
int sort_index_by_series_na(int n, int* index, uint8_t* markers, const ISortSeries& series, int lag,
                            int flags, int* naCount);
int sort_index_by_series_list_na(int n, int* index, uint8_t* markers, const ISortSeriesList& list,
                                 int flags, int* naTotal);

// ---- dropping NA rows from an index; return the number of rows dropped ----
// Keeps the entries d whose rows d + second .. d + first all hold non-empty strings.
int alpha_drop_empty_rows(int* out, const int* in, int n, const StrnVectorL& keys, int first, int second);
// Keeps the observations at which the series at the lag is valid and not NA (out may be in).
int series_drop_na_rows(int* out, const int* in, int n, const ISortSeries& series, int lag);
int varlist_drop_na_rows(int* out, const int* in, int n, const ISortSeriesList& list);

// ---- selection ----
// Puts the (k+1)-th smallest at position k, smaller before, larger after.
void dselect(int n, double* values, int k);
void index_select(int n, int* index, const double* values, int k);
// Smallest position k (ascending order) whose cumulative weight reaches target; -1 when none.
// *before receives the weight of positions 0 .. k - 1.
int index_select_weighted(int n, int* index, const double* values, const double* weights, double target,
                          double* before);

// ---- medians (NA for an empty sample) ----
double dmedian(int n, double* values, bool sorted);
double dmedian_na(int n, double* values, int* naCount);
double index_median(int n, int* index, const double* values, const double* weights, bool sorted);
double index_median_na(int n, int* index, const double* values, const double* weights, int* naCount);

// ---- quantiles; type 0..5 as in quantile_definition ----
double dquantile(int n, double* values, double p, int type, bool sorted, int* position);
double dquantile_na(int n, double* values, double p, int type, int* naCount);
double quantile_select(int n, int* index, const double* values, double p, int type, const double* weights,
                       bool sorted);
double index_quantile_na(int n, int* index, const double* values, double p, int type, const double* weights,
                         int* naCount);
void quantile_select_many(int count, double* out, int outStride, int n, int* index, const double* values,
                          const double* probabilities, int type, const double* weights, bool sorted);
int quantile_select_many_na(int count, double* out, int outStride, int n, int* index, const double* values,
                            const double* probabilities, int type, const double* weights);

// Position h = b·p + a (1-based) of the p-quantile among n ordered values:
//   0: a 0.5, b n;   1: a 0, b n;   2: a 0, b n+1;   3: a 3/8, b n+1/4;   4: a 1/3, b n+1/3;
//   5: a 1, b n-1;   other types: NA.
void quantile_definition(int type, double n, double* a, double* b);
// (a, c) with h = (n + c)·p + a.
void quantile_definition_offsets(int type, double* a, double* c);
double quantile_position(int type, double n, double p);

// ---- vector helpers ----
// Entries through the index equal to x; with x NA (exponent all ones), the NA entries.
int count_equal(int n, const int* index, const double* values, double x);
void vireverse(int n, int* values, int stride);
// y(i) = pow(x(i), exponent) into a new vector of the source's length.
void dbl_vector_power(DblVector& result, const DblVector& source, double exponent);
