#pragma once
// Statistics that reduce matrix objects and value lists: descriptive statistics by moment flag,
// position statistics, quantiles, column statistics by code, the n extreme values and the
// distinct values. NA values are set aside unless a statistic counts them.
#include <vector>

#include "data/workfile/matrix/matrix_object.h"

// Moment flags.
enum MomentFlag : int {
  kMomObs = 1, kMomSum = 2, kMomSumSq = 4, kMomNAs = 8, kMomMean1 = 16, kMomMean = 32,
  kMomVarP = 64, kMomVarS = 128, kMomStdP = 512, kMomStdS = 1024, kMomSkew = 4096, kMomKurt = 8192,
  kMomMin = 0x4000, kMomMax = 0x8000, kMomMedian = 0x10000, kMomProd = 0x100000,
  kMomGeoMean = 0x200000, kMomHarmMean = 0x400000,
};

// Position codes: 6 index of the minimum, 7 of the maximum, 8 first value, 9 last value, 10 index
// of the first value, 11 of the last, 20 count of value (NA: count of NAs). Indices are 1-based,
// 0 when there is no valid value.
double position_statistic(const std::vector<double>& values, int code, double value);
double moment_statistic(const std::vector<double>& values, int flag);
// Method 0..5: rankit, ordinary, van der Waerden, Blom, Tukey, Gumbel; error 605 for p outside
// [0, 1] or NA.
double values_quantile(std::vector<double> values, double p, int method);
// Column statistic codes 0..20 (error 500 otherwise): a new column Vector, one value per column.
Vector* column_statistics(const BaseMatrix& m, int code, double x);
double column_statistic(const std::vector<double>& column, int code, double x);
// All elements by columns (a SYM in its full form).
std::vector<double> matrix_elements(const BaseMatrix& m);
// The n smallest in ascending order, or the n largest in descending order (NA set aside).
std::vector<double> extreme_values(std::vector<double> values, int n, bool largest);
// Distinct values in the order of their first appearance (NA forms a value of its own).
std::vector<double> distinct_values(const std::vector<double>& values);
