#pragma once
// Numbers of a series over a sample (series::StatisticOf, series::ToVector) and the
// series-to-vector conversion of matrix assignment built on them.

// Statistic numbers (the contraction codes of group statistics).
enum SeriesStatistic : int {
  kStatMean = 0,
  kStatMedian = 1,
  kStatMax = 2,
  kStatMin = 3,
  kStatSum = 4,
  kStatSumSquares = 5,
  kStatVariance = 6,  // divisor m
  kStatStdDev = 7,    // divisor m - 1
  kStatSkewness = 8,
  kStatKurtosis = 9,
  kStatObs = 11,  // values that are not NA
  kStatNAs = 12,
};

// Installs series-to-vector conversion for matrix assignment ("vector v = x").
void install_series_vector_conversions();
