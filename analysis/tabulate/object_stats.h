#pragma once
// The statistics operations of data objects over the descriptive statistics engine: a series over
// a sample at a lag, a matrix (all elements or one column), a member of a group; the extremes of
// an object; the median and quantiles of one group of an observation index list.
#include <cstdint>

#include "analysis/tabulate/desc_stats.h"

class nobject;
class series;
class series_list;
class sample;
class BaseMatrix;
class DblVector;
class ObsIndexList;

// The series over the sample (the page's current sample when null) with lag k: position t reads
// observation t + k. Unless useAll, NA positions are counted and left out first.
void series_compute_stats(const series& s, uint32_t flags, DescStats& stats, const sample* smpl, int lag,
                          bool useAll);
// Column -1 or 0: every element, column after column; k >= 1 the column at offset k. Other
// columns: error 33.
void matrix_compute_stats(const BaseMatrix& m, uint32_t flags, DescStats& stats, int column, bool useAll);
// Member m of the list at its own lag; m outside the members: error 33.
void member_compute_stats(const series_list& list, int member, uint32_t flags, DescStats& stats,
                          const sample* smpl, bool useAll);
// Series and matrix-like objects; error 1324 for others.
void object_compute_stats(const nobject& obj, uint32_t flags, DescStats& stats, const sample* smpl, int lag,
                          int column, bool useAll);
// The minimum and maximum of the whole object.
void object_min_max(const nobject& obj, double& min, double& max, const sample* smpl, int lag, bool useAll);

// The median and the q-quantile (quantile definition 0..5) of values[entry] over the entries
// start .. start + count - 1 of the list, NA values set aside. A bad start, count or list length
// is error 33 and NA; the median of no entries is NA without an error.
double group_median(const DblVector& values, const ObsIndexList& list, int start, int count);
double group_quantile(const DblVector& values, double q, int definition, const ObsIndexList& list, int start,
                      int count);
// The n - 1 cut points at q = 1/n .. (n - 1)/n of the series over one group of the list; n <= 1
// is error 713. out is resized to n - 1 entries when its length differs.
void series_quantile_cuts(const series& s, DblVector& out, int n, int definition, const ObsIndexList& list,
                          int start, int count);
