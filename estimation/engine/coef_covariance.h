#pragma once
// Coefficient covariance of a least-squares fit from its unscaled covariance V = (X'WX)^-1: the
// ordinary s^2 V, Huber-White and HAC sandwiches, the heteroskedasticity-consistent HC0-HC5 and
// user-weighted variants and the one- or two-way cluster-robust CR0-CR5 variants, with the
// degrees-of-freedom corrections and the lines that describe them under the coefficient table.
#include <string>
#include <vector>

#include "core/matrix/symm_matrix.h"
#include "estimation/engine/cov_options.h"

struct CovarianceData {
  int rows = 0;                      // sample observations n_s
  std::vector<const double*> x;      // the k regressor columns: one value per sample row, or
  const int* rowIndex = nullptr;     // when given, read at rowIndex[t] for sample row t
  const double* resid = nullptr;     // ordinary residuals y - x'b (unweighted)
  const double* weights = nullptr;   // observation weights w, or null
  const double* freqWeights = nullptr;  // frequency weights f, or null
  const double* userWeights = nullptr;  // the user weight series u of HC/CR user, or null
  std::vector<const double*> clusters;  // the cluster series values at the sample rows (one or two)
  double n = 0;                      // effective observations (frequency-weight sum or rows)
  double seRegression = 0;           // S.E. of regression of the fit
  bool linear = true;                // linear specification without ARMA terms
};

struct CovarianceResult {
  SymmMatrix cov;
  std::vector<std::string> notes;
  std::vector<int> clusterCounts;    // one per cluster series (cluster-robust only)
  double bandwidth = 0;              // HAC bandwidth used, NA otherwise
  bool dropsFStatistic = false;      // cluster-robust: the ordinary F-test does not apply
};

// The covariance the settings ask for; robust false gives the ordinary one whatever they say.
// False with the error pending when the settings fail their check (error 1912) or the data are
// unfit (error 16); an observation whose HC/CR factor is infinite (leverage 1, a user weight of
// 0) leaves an NA covariance and a warning line rather than infinities.
bool CoefficientCovariance(const CovarianceData& data, const SymmMatrix& unscaled, const LsCovSettings& settings,
                           bool robust, CovarianceResult& out);

// Leverages h_t = w_t x_t' V x_t of the sample rows.
std::vector<double> Leverages(const CovarianceData& data, const SymmMatrix& unscaled);
