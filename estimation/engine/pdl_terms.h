#pragma once
// Polynomial distributed lags: a term PDL(series, lags, degree[, constraint]) of a list
// specification restricts the L + 1 lag coefficients of a series to a polynomial of the given
// degree in the lag (optionally zero one period beyond the near end, the far end, or both), and
// enters the regression through one constructed regressor per free polynomial coefficient.
#include <string>
#include <vector>

#include "core/matrix/symm_matrix.h"

class series_list;
class workfile;

struct PdlTerm {
  std::string seriesText;  // the series as written (a name or an expression)
  int lags = 0;            // L
  int degree = 0;          // D
  int constraint = 0;      // 0 none, 1 near end, 2 far end, 3 both
  // Free polynomial coefficients: D + (C != 3) - (C > 0).
  int CoefCount() const { return degree + (constraint != 3 ? 1 : 0) - (constraint > 0 ? 1 : 0); }
};

// The weights that map the term's free coefficients on its lag coefficients: weights[p][l] is
// the weight of free coefficient p in the coefficient of lag l (l = 0 .. L).
std::vector<std::vector<double>> PdlLagWeights(const PdlTerm& term);

// Reads the argument text "x, 4, 2" or "x, 4, 2, 1"; false with error 71 ("Incomplete PDL
// specification. Use PDL(series,lags,order,constraint)") when the lags or the degree are below 1,
// or an argument is missing or no whole number.
bool ParsePdlTerm(const std::string& arguments, PdlTerm& term);

// Appends the term's regressors PDL0n (n running from firstNumber) to the list: for free
// coefficient p, z_t = sum_l weights[p][l] x_{t-l} where the series and its L lags exist, NA
// elsewhere. The list owns the new series.
bool AddPdlRegressors(workfile& page, const PdlTerm& term, int firstNumber, series_list& list);

// One row of a term's lag distribution.
struct PdlLagCoef {
  int lag = 0;       // -1 for the sum of the lag coefficients
  double coef = 0;
  double stdError = 0;
};
// Lag coefficients, their standard errors (sqrt(w'Vw) over the term's block of V, a negative
// value as 0) and finally their sum, from the term's free coefficients b starting at position
// first of the coefficient vector.
// The lag distribution of one term as stored with the estimates.
struct PdlLagTable {
  std::string seriesText;
  std::vector<PdlLagCoef> rows;  // lags 0 .. L, then the sum (lag -1)
};
std::vector<PdlLagCoef> PdlLagDistribution(const PdlTerm& term, const std::vector<double>& coefs,
                                           const SymmMatrix& cov, int first);
