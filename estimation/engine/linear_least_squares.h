#pragma once
// Linear (weighted) least squares by the moment matrix: coefficients, their covariance and
// t-tests, residuals and the regression statistics, from one cross-product factorisation.
#include "core/matrix/group_matrix.h"
#include "core/matrix/symm_matrix.h"
#include "core/matrix/vectors.h"
#include "estimation/engine/regression_stats.h"

struct LinearLsData {
  GroupMatrix columns;                 // column 0 the dependent variable, then the k regressors
  const IntVector* rows = nullptr;     // the included rows (observation positions); null: all
  const DblVector* weights = nullptr;  // weight of each data row; null: unweighted
  const DblVector* freqWeights = nullptr;  // frequency weight of each data row; null: none
  const IntVector* obs = nullptr;      // observation number of each included row, for the gaps of
                                       // the Durbin-Watson statistic; null: the data row numbers
  int interceptPosition = -1;          // coefficient position of the constant; -1: none
};

struct LinearLsResult {
  DblVector coefs;
  DblVector stdErrors;
  DblVector tStats;
  DblVector probs;         // two-sided t probabilities with n - k degrees of freedom
  SymmMatrix unscaledCov;  // (X'WX)^-1
  SymmMatrix cov;          // s^2 (X'WX)^-1
  DblVector resid;         // in sample order; sqrt(w) e when weighted
  RegStatsOutput stats;
};

// False with error 15 ("Near singular matrix error. Regressors may be perfectly collinear.")
// when the regressor block fails the pivot test; false with error 16 on inconsistent shapes and
// error 2653 for a negative weight.
bool EstimateLinearLS(const LinearLsData& data, LinearLsResult& result);
