#pragma once
// The summary statistics that every least-squares style estimator stores: fit, moments of the
// dependent variable, Durbin-Watson, F-test, Gaussian log likelihood and information criteria.
#include "core/matrix/na.h"
#include "estimation/engine/summary_stat_ids.h"

// Everything is in sample order: element i belongs to the i-th included observation.
struct RegStatsInput {
  int rows = 0;
  const double* resid = nullptr;      // residuals; in weighted mode the weighted residuals sqrt(w) e
  const double* dependent = nullptr;  // the dependent variable
  const int* obs = nullptr;           // observation position of each row (gaps); null: consecutive
  const double* weights = nullptr;    // weighted mode: the weight series w; null: unweighted
  const double* depScale = nullptr;   // weighted mode: the observation weights applied to the
                                      // dependent variable for its mean and S.D.; null: 1
  const double* freqWeights = nullptr;  // frequency weights, or null
  int k = 0;                          // coefficients
  double dfCoefs = 0;                 // coefficients that use up degrees of freedom
  double n = 0;                       // effective observations
  double ssr = 0;                     // sum of squared (weighted) residuals
  bool hasIntercept = false;
  double restrictedSSR = na_value();  // R of the F-test; NA for none
  bool gaussianLogLikelihood = true;  // the family stores -n/2 (log(SSR/n) + 1 + log 2 pi)
};

struct RegStatsOutput {
  RegStatArray stats;            // NA where not computed
  double weightedMeanDep = 0;    // NA unless weighted
  double rootMSE = 0;            // NA when n <= 0
};

// Moments of x with weights v (v null: 1): count is the frequency-weight sum (or row count).
struct Moments {
  double count = 0;
  double weightSum = 0;
  double mean = 0;
  double ss = 0;  // sum of v (x - mean)^2
  double sd = 0;  // sqrt(ss / (weightSum - 1)) on the count scale
};
Moments WeightedMoments(int rows, const double* x, const double* scale, const double* v, const double* freq);

// Durbin-Watson over the rows whose predecessor observation is also included: S n / (j SSR)
// with S the sum of squared differences and j one more than the number of such pairs. NA when
// S is 0 or SSR is not positive.
double DurbinWatson(int rows, const double* resid, const int* obs, double n, double ssr);

void ComputeRegStats(const RegStatsInput& in, RegStatsOutput& out);
