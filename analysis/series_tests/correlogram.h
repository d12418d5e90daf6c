#pragma once
// The correlogram of one series: sample autocorrelations, partial autocorrelations and the
// Ljung-Box Q-statistics up to a lag count, and the table that shows them with text bars. The
// series, group and equation residual views all build the same table.
#include <memory>
#include <string>
#include <vector>

class DenseTable;
class sample;
class workfile;

// The default lag count for a sample: from the largest count of observations in one
// cross-section of a panel page (two or more sections), else the plain count.
int correlogram_default_lags(const sample& smpl);
// The lag count used for a request (0: the default); error 29 and 1 when below one lag.
int correlogram_lag_count(int requested, const sample& smpl);

// What an equation tells the table about its residuals: ARMA terms lower the Q-statistic degrees
// of freedom, dynamic regressors are only named, and the probabilities may not be valid.
struct CorrelogramAdjustments {
  int armaTerms = 0;
  int dynamicRegressors = 0;
  bool probabilitiesValid = true;
};

struct CorrelogramValues {
  int observations = 0;
  std::vector<double> ac, pac, q, prob;  // index j - 1 for lag j; prob NA up to the ARMA terms
};

// The statistics of values (one per page observation) over the observations of trimmed, which
// already excludes those where the value is NA; lags is the effective count. Products pair only
// observations of the same cross-section of page (null: a plain range). False with the error
// pending (413 no variation, 15 a singular autocovariance matrix).
bool compute_correlogram(const std::vector<double>& values, const sample& trimmed, const workfile* page, int lags,
                         int armaTerms, CorrelogramValues& out);

// The table for the named values over base (the observations where a value is NA drop out),
// with the requested lag count (0: the default). Null with the error pending.
std::unique_ptr<DenseTable> make_correlogram_table(const std::string& name, const std::vector<double>& values,
                                                   const sample& base, int requestedLags,
                                                   const CorrelogramAdjustments& adjust);

// The text bar of a correlation on the 0 to 253 scale of the bar columns: '|' at zero and at the
// right edge, '.' at the two-standard-error band of observations, '*' from zero to the value.
std::string correlogram_bar(double value, int observations);
