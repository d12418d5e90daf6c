/*
 * Fits a linear regression by weighted least squares and fills in coefficients, residuals, fit
 * statistics and standard errors. The data matrix holds the dependent variable in column 0 and the
 * regressors after it, and an optional row list selects the sample. The inputs are checked first,
 * then one cross-product inversion yields the coefficients and the unscaled covariance. Residuals
 * are recomputed from the data, and their sum of squares scales the covariance. A false return can
 * leave the result partly filled.
 */
#include "estimation/engine/linear_least_squares.h"

#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/na.h"

namespace {

int row_of(const LinearLsData& d, int i) { return d.rows ? (*d.rows)[i] : i; }

bool shapes_agree(const LinearLsData& d) {
  // There must be a dependent variable and at least one regressor.
  if (d.columns.cols < 2) return false;
  const int rows = d.columns.rows;
  if (d.weights && d.weights->count < rows) return false;
  if (d.freqWeights && d.freqWeights->count < rows) return false;
  for (int i = 0; d.rows && i < d.rows->count; ++i)
    if ((*d.rows)[i] < 0 || (*d.rows)[i] >= rows) return false;
  // Weights are indexed by data row, but obs by position in the sample, so its length must match
  // the row list when there is one.
  if (d.obs && d.obs->count != (d.rows ? d.rows->count : rows)) return false;
  return true;
}

// Frequency weights multiply the observation weights of the cross products.
void combined_weights(const LinearLsData& d, DblVector& out) {
  // Covers every data row, not just the sample, because the row list is passed along with it to
  // the cross products.
  out.SetSize(d.columns.rows);
  for (int r = 0; r < d.columns.rows; ++r)
    out[r] = (d.weights ? (*d.weights)[r] : 1.0) * (d.freqWeights ? (*d.freqWeights)[r] : 1.0);
}

}  // namespace

bool EstimateLinearLS(const LinearLsData& data, LinearLsResult& result) {
  if (ErrorCode() != 0) return false;
  if (!shapes_agree(data)) {
    SetError(kErrSizeMismatch);
    return false;
  }
  const int k = data.columns.cols - 1;
  const int rows = data.rows ? data.rows->count : data.columns.rows;
  // A negative weight has no square root: the fit would be NaN.
  for (int i = 0; data.weights && i < rows; ++i)
    if ((*data.weights)[row_of(data, i)] < 0) {
      SetError(kErrNegativeWeight);
      return false;
    }
  DblVector w;
  const bool anyWeights = data.weights || data.freqWeights;
  if (anyWeights) combined_weights(data, w);

  // Packed [y | X]: afterwards (0,0) is the SSR, column 0 below it the coefficients and the
  // trailing block (X'WX)^-1.
  SymmMatrix s;
  const int singular = s.CrossProdInverse(data.columns, data.rows, anyWeights ? &w : nullptr,
                                          anyWeights ? data.rows : nullptr, 1.0, 1, 0, false, nullptr, 0, nullptr);
  if (ErrorCode() != 0) return false;
  if (singular != 0) {
    SetErrorText(kErrNearSingular, "", "error. Regressors may be perfectly collinear.");
    return false;
  }

  result.coefs.SetSize(k);
  result.unscaledCov.SetSize(k);
  for (int i = 0; i < k; ++i) {
    // Shifted by one because row and column 0 belong to the dependent variable.
    result.coefs[i] = s(i + 1, 0);
    for (int j = 0; j <= i; ++j) result.unscaledCov(i, j) = s(i + 1, j + 1);
  }

  // Residuals from the data rather than the swept corner, which loses digits when the fit is close.
  result.resid.SetSize(rows);
  std::vector<double> y(rows), sqrtW(rows), freq(rows), wt(rows);
  std::vector<int> obs(rows);
  double ssr = 0;
  double n = 0;
  for (int i = 0; i < rows; ++i) {
    const int r = row_of(data, i);
    double fit = 0;
    for (int j = 0; j < k; ++j) fit += data.columns.at(r, j + 1) * result.coefs[j];
    y[i] = data.columns.at(r, 0);
    wt[i] = data.weights ? (*data.weights)[r] : 1.0;
    sqrtW[i] = std::sqrt(wt[i]);
    freq[i] = data.freqWeights ? (*data.freqWeights)[r] : 1.0;
    obs[i] = data.obs ? (*data.obs)[i] : r;
    // The stored residual carries the root of the weight: weight 4, y = 5 and fit 3 give e = 4,
    // and e squared equals 4 * 2 * 2. The frequency weight is left out of it and enters only the
    // sums below.
    const double e = sqrtW[i] * (y[i] - fit);
    result.resid[i] = e;
    ssr += freq[i] * e * e;
    // The number of observations is the sum of the frequencies: two rows with frequencies 2 and 3
    // count as 5.
    n += freq[i];
  }

  RegStatsInput in;
  in.rows = rows;
  in.resid = result.resid.data;
  in.dependent = y.data();
  in.obs = obs.data();
  in.weights = data.weights ? wt.data() : nullptr;
  in.depScale = data.weights ? sqrtW.data() : nullptr;
  in.freqWeights = data.freqWeights ? freq.data() : nullptr;
  in.k = k;
  in.dfCoefs = k;
  in.n = n;
  in.ssr = ssr;
  in.hasIntercept = data.interceptPosition >= 0;
  in.restrictedSSR = ssr;
  ComputeRegStats(in, result.stats);
  if (ErrorCode() != 0) return false;

  // When n does not exceed k there is no variance estimate; the covariances, standard errors, t
  // statistics and probabilities become NA while the coefficients remain.
  const double s2 = n > k ? ssr / (n - k) : na_value();
  result.cov.SetSize(k);
  result.stdErrors.SetSize(k);
  result.tStats.SetSize(k);
  result.probs.SetSize(k);
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j <= i; ++j) result.cov(i, j) = is_na(s2) ? s2 : s2 * result.unscaledCov(i, j);
    const double v = result.cov(i, i);
    result.stdErrors[i] = !is_na(v) && v >= 0 ? std::sqrt(v) : na_value();
    double t = na_value();
    // Without residual degrees of freedom there is no t distribution to refer to.
    result.probs[i] = n > k ? ttest_pvalue(result.coefs[i], result.stdErrors[i], n - k, &t, 0) : na_value();
    result.tStats[i] = t;
  }
  return ErrorCode() == 0;
}
