#pragma once
// The Hodrick-Prescott filter: penalised least-squares trend with optional boosting (the filter
// applied again to the remaining cycle), stopped after a fixed count or by an information
// criterion.
#include <vector>

// 1600 (f/4)^p; NA when p < 0.
double hp_lambda_from_power(double power, int periodsPerYear);
// The power that gives lambda; NA when lambda < 0 or f = 4 (no power derives lambda there).
double hp_power_from_lambda(double lambda, int periodsPerYear);

struct HpFilterResult {
  std::vector<double> trend;
  std::vector<double> cycle;
  int iterations = 0;  // the applications kept
};

// Filters y (at least 3 values) with smoothing lambda, applying the filter up to maxIterations
// times; with icStop the count of the lowest criterion value is kept. Fails with the thread's
// error set (error 15 when the system cannot be solved).
bool hp_filter(const std::vector<double>& y, double lambda, int maxIterations, bool icStop, HpFilterResult& out);
