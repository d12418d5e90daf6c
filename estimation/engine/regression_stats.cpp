/*
 * Computes the summary statistics of a least-squares fit from its residuals, the dependent
 * variable and a few totals. ComputeRegStats first sets its results to NA and then fills in what
 * can be computed, so an early return leaves NA behind. It calls WeightedMoments twice, once for
 * the total sum of squares and once for the reported mean and deviation, and DurbinWatson for the
 * serial correlation measure.
 */
#include "estimation/engine/regression_stats.h"

#include <cmath>

#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/na.h"
#include "estimation/engine/information_criteria.h"

namespace {

// 1 + log(2 pi): the constant of the Gaussian log likelihood at the ML variance.
constexpr double kLogLikConstant = 2.8378770664093453;

}  // namespace

// The mean needs a full pass before squared deviations can be summed. Values 1 and 3 with
// frequencies 1 and 3 give count 4, mean 2.5, ss 3 and sd 1.
Moments WeightedMoments(int rows, const double* x, const double* scale, const double* v, const double* freq) {
  Moments m;
  double sum = 0;
  for (int i = 0; i < rows; ++i) {
    const double f = freq ? freq[i] : 1.0;
    const double w = (v ? v[i] : 1.0) * f;
    m.count += f;
    m.weightSum += w;
    sum += w * x[i] * (scale ? scale[i] : 1.0);
  }
  if (m.weightSum == 0) {
    m.mean = m.ss = m.sd = na_value();
    return m;
  }
  m.mean = sum / m.weightSum;
  for (int i = 0; i < rows; ++i) {
    const double w = (v ? v[i] : 1.0) * (freq ? freq[i] : 1.0);
    const double d = x[i] * (scale ? scale[i] : 1.0) - m.mean;
    m.ss += w * d * d;
  }
  m.sd = m.weightSum > 1 ? std::sqrt(m.ss / (m.weightSum - 1)) : na_value();
  return m;
}

double DurbinWatson(int rows, const double* resid, const int* obs, double n, double ssr) {
  if (is_na(ssr) || !(ssr > 0)) return na_value();
  double s = 0;
  double j = 1;
  for (int i = 1; i < rows; ++i) {
    // Positions 1, 2, 3, 5, 6 give three pairs, so j ends at 4; without gaps j equals the row
    // count.
    if (obs && obs[i] - 1 != obs[i - 1]) continue;
    const double d = resid[i] - resid[i - 1];
    s += d * d;
    j += 1;
  }
  if (s == 0) return na_value();
  return s * n / (j * ssr);
}

void ComputeRegStats(const RegStatsInput& in, RegStatsOutput& out) {
  const double na = na_value();
  out.stats.fill(na);
  out.weightedMeanDep = na;
  out.rootMSE = na;
  RegStatArray& s = out.stats;
  const double ssr = in.ssr;
  const double n = in.n;
  const double k = in.k;

  s[kStatCoefficients] = k;
  s[kStatObservations] = n;
  s[kStatSSR] = ssr;
  const double c = n - in.dfCoefs;
  if (!is_na(c) && c >= 0) s[kStatSERegression] = std::sqrt(ssr / c);

  const bool weighted = in.weights != nullptr;
  const Moments m1 = WeightedMoments(in.rows, in.dependent, nullptr, in.weights, in.freqWeights);
  const Moments m2 = WeightedMoments(in.rows, in.dependent, weighted ? in.depScale : nullptr, nullptr, in.freqWeights);
  if (ErrorCode() != 0) return;
  s[kStatMeanDependent] = m2.mean;
  s[kStatSDDependent] = m2.sd;
  const double tss = m1.ss;
  if (m1.weightSum != 0 && !is_na(tss) && tss > 0) {
    double r2 = 1.0 - ssr / tss;
    // Only a rounding-sized negative is set to zero; a larger one stays, since a fit without an
    // intercept can do worse than the mean.
    if (r2 > -1e-13 && r2 < 0) r2 = 0;
    s[kStatRSquared] = r2;
    if (c != 0) {
      double adj = 1.0 - (ssr / tss) * (m1.count - 1) / c;
      if (adj > -1e-15 && adj < 0) adj = 0;
      s[kStatAdjRSquared] = adj;
    }
  }

  // An exact fit stops here with R-squared already stored, while the likelihood, the criteria and
  // the F-test stay NA.
  if (is_na(ssr) || !(ssr > 0)) return;
  if (!in.freqWeights) s[kStatDurbinWatson] = DurbinWatson(in.rows, in.resid, in.obs, n, ssr);
  const double r = in.restrictedSSR;
  if (!is_na(r)) s[kStatSecondStageSSR] = r;
  if (in.hasIntercept && !is_na(tss) && !is_na(r) && c != 0) {
    // With k = 1 the zero divisor yields infinity or NaN, which the next test turns away.
    const double f = (tss - r) * c / ((k - 1) * ssr);
    if (std::isfinite(f) && f > 0) {
      s[kStatFStatistic] = f;
      s[kStatProbF] = fdist_cdf(f, k - 1, std::floor(c), 1);
    }
  }
  double logL = na;
  if (ssr > 1e-22 && in.gaussianLogLikelihood && n > 0) logL = -n / 2 * (std::log(ssr / n) + kLogLikConstant);
  s[kStatLogLikelihood] = logL;
  if (!is_na(logL)) {
    s[kStatAkaike] = AkaikeCriterion(logL, k, n);
    s[kStatSchwarz] = SchwarzCriterion(logL, k, n);
    s[kStatHannanQuinn] = HannanQuinnCriterion(logL, k, n);
  }
  if (weighted && !is_na(m1.mean)) out.weightedMeanDep = m1.mean;
  if (n > 0) out.rootMSE = std::sqrt(ssr / n);
}
