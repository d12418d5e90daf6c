#pragma once
// The moving-average seasonal adjustment of a quarterly or monthly series: the seasonal factor
// of each period of the year is the mean ratio (multiplicative) or difference (additive) of the
// series to its centred moving average over the observations with a complete window, normalised
// so that the factors multiply to 1 or sum to 0.
#include <memory>
#include <vector>

class DenseTable;
class sample;
class series;

// The factors F[0..cycle-1] of values y (one per observation, in order) whose periods within the
// year are period[i] (1..cycle). False with error 405 for fewer than four years, 404 for a
// non-positive value inside the complete windows under the ratio method.
bool seasonal_factors(const std::vector<double>& y, const std::vector<int>& period, int cycle, bool additive,
                      std::vector<double>& factors);

// The period within the year (1..cycle) of each observation of the page, or empty when the
// page's frequency has no cycle of 4 or 12.
std::vector<int> observation_periods(const sample& smpl, int cycle);

// Writes the adjusted series over the sample (which has no breaks) and, when given, the factor
// series over the whole page; returns the table of factors, or null on error (nothing written).
std::unique_ptr<DenseTable> seas_adjust(const series& s, series& adjusted, series* factors, bool additive,
                                        const sample& smpl);
