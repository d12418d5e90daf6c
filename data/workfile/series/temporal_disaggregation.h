#pragma once
// Temporal disaggregation of a low-frequency series over the higher-frequency periods of its
// blocks, guided by an indicator series: Denton's first-difference method (additive or
// proportional, in Cholette's form without an initial condition), and the GLS distribution of
// Chow-Lin (AR(1) disturbances) and Litterman (random walk with AR(1) increments), with rho
// given or estimated by maximum likelihood. Every result honours the low-frequency values
// exactly under the chosen match (first, last, average or sum of each block).
#include <vector>

enum class DisaggMatch { First, Last, Average, Sum };
enum class DisaggMethod { Denton, ChowLin, Litterman };

struct DisaggregationRequest {
  DisaggMethod method = DisaggMethod::Denton;
  DisaggMatch match = DisaggMatch::Average;
  bool proportional = false;  // Denton only: preserve the indicator's ratios instead of its changes
  bool estimateRho = true;    // Chow-Lin and Litterman: rho by maximum likelihood over [0, 0.999]
  double rho = 0.0;           // the given rho when not estimated
};

// low: one value per block; blockLengths: the number of high-frequency periods of each block;
// indicator: one value per high-frequency period (their total), or empty for a constant. Fills
// out with the high-frequency values; returns false (out left empty) when the sizes disagree,
// a value is not finite, or the system is singular (a proportional indicator with a zero).
// rhoUsed, when given, receives the rho of a regression method.
bool disaggregate(const std::vector<double>& low, const std::vector<int>& blockLengths,
                  const std::vector<double>& indicator, const DisaggregationRequest& request,
                  std::vector<double>& out, double* rhoUsed = nullptr);
// The same with several indicators, each one value per high-frequency period: Chow-Lin and
// Litterman take them all as regressors beside the constant; Denton takes at most one.
bool disaggregate_by_indicators(const std::vector<double>& low, const std::vector<int>& blockLengths,
                                const std::vector<std::vector<double>>& indicators,
                                const DisaggregationRequest& request, std::vector<double>& out,
                                double* rhoUsed = nullptr);

// The request of a low-to-high conversion code part (bits 8 to 12, shifted down: 11 to 22),
// false for the methods that need no indicator.
bool disaggregation_request_of_method(int upMethod, DisaggregationRequest& request);
