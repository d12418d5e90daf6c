/*
 * Turns the unscaled covariance V of a least-squares fit into the coefficient covariance the
 * settings ask for, with the lines that describe it. CoefficientCovariance resets the result,
 * checks the input and hands over to one routine per family. The robust routines share a path:
 * residuals are scaled row by row, a k x k middle M is summed from them and the regressors,
 * sandwich forms V M V and store writes it out. Unfit input gives false with an error pending,
 * whereas an infinite factor or a lone cluster under CR1 gives an NA matrix, a warning line and
 * true.
 */
#include "estimation/engine/coef_covariance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/base/number_text.h"
#include "core/matrix/na.h"
#include "estimation/engine/hac_long_run.h"

namespace {

constexpr double kLeverageOne = 1e-10;  // 1 - h below this is leverage one up to rounding

const char* const kHcLabels = "heteroskedasticity-consistent standard errors & covariance";
const char* const kCrLabels = " cluster-robust standard errors & covariance";
const char* const kWhiteLabels = "heteroskedasticity consistent standard errors and covariance";
// Indexed by crType, in the order of the crtype words in cov_options.cpp, so position 5 is CR4m
// and CR5 sits at 6. The type numbers in variant_factors follow the same order.
const char* const kCrNames[] = {"CR0 (ordinary)", "CR1 (finite sample adjusted)", "CR2 (bias adjusted)",
                                "CR3 (pseudo-jackknife)", "CR4", "CR4m", "CR5", "CR User-specified"};
const char* const kNoDfLine = "No d.f. adjustment for standard errors & covariance";

using Full = std::vector<double>;  // k x k, row-major

Full to_full(const SymmMatrix& s) {
  const int k = s.order;
  Full f(static_cast<size_t>(k) * k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) f[static_cast<size_t>(i) * k + j] = s(i, j);
  return f;
}

// out = A M A for symmetric A and M (k x k).
Full sandwich(const Full& a, const Full& m, int k) {
  // Two passes, P = A M and then Q = P A, each of order k^3. Both buffers are accumulated into, so
  // they must start at zero.
  Full p(static_cast<size_t>(k) * k, 0.0), q(static_cast<size_t>(k) * k, 0.0);
  for (int i = 0; i < k; ++i)
    for (int l = 0; l < k; ++l) {
      const double ail = a[static_cast<size_t>(i) * k + l];
      for (int j = 0; j < k; ++j) p[static_cast<size_t>(i) * k + j] += ail * m[static_cast<size_t>(l) * k + j];
    }
  for (int i = 0; i < k; ++i)
    for (int l = 0; l < k; ++l) {
      const double pil = p[static_cast<size_t>(i) * k + l];
      for (int j = 0; j < k; ++j) q[static_cast<size_t>(i) * k + j] += pil * a[static_cast<size_t>(l) * k + j];
    }
  return q;
}

// Averages each pair of mirrored entries before scaling, so the result does not depend on which
// triangle of f carries the rounding error. Mirrored entries 2.0 and 2.2 with scale 0.5 are stored
// as 1.05.
void store(const Full& f, int k, double scale, SymmMatrix& out) {
  out.SetSize(k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j)
      out(i, j) = 0.5 * (f[static_cast<size_t>(i) * k + j] + f[static_cast<size_t>(j) * k + i]) * scale;
}

// Gives the matrix its full order even when there is nothing to report, so a reader can still
// index k coefficients.
void fill_na(int k, SymmMatrix& out) {
  out.SetSize(k);
  for (int i = 0; i < k; ++i)
    for (int j = 0; j <= i; ++j) out(i, j) = na_value();
}

// rowIndex applies to the regressor columns alone. Residuals, weights, user weights and cluster
// keys are read at t itself, so they must already be packed to the sample rows.
double x_at(const CovarianceData& d, int t, int j) { return d.x[static_cast<size_t>(j)][d.rowIndex ? d.rowIndex[t] : t]; }
double w_at(const CovarianceData& d, int t) { return d.weights ? d.weights[t] : 1.0; }
double f_at(const CovarianceData& d, int t) { return d.freqWeights ? d.freqWeights[t] : 1.0; }

// M = sum_t u_t^2 x_t x_t'.
Full outer_middle(const CovarianceData& d, const std::vector<double>& u, int k) {
  Full m(static_cast<size_t>(k) * k, 0.0);
  for (int t = 0; t < d.rows; ++t) {
    const double u2 = u[static_cast<size_t>(t)] * u[static_cast<size_t>(t)];
    // Sums the lower triangle only and mirrors it afterwards, because sandwich reads all k x k
    // entries of the middle.
    for (int i = 0; i < k; ++i) {
      const double xi = x_at(d, t, i) * u2;
      for (int j = 0; j <= i; ++j) m[static_cast<size_t>(i) * k + j] += xi * x_at(d, t, j);
    }
  }
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < i; ++j) m[static_cast<size_t>(j) * k + i] = m[static_cast<size_t>(i) * k + j];
  return m;
}

// The residual that enters a robust middle: a_t w_t sqrt(f_t) e_t.
std::vector<double> scaled_residuals(const CovarianceData& d, const std::vector<double>& factors) {
  // The square root suits the squaring in outer_middle: a row with frequency 3 then adds as much
  // as three identical rows of frequency 1.
  std::vector<double> u(static_cast<size_t>(d.rows));
  for (int t = 0; t < d.rows; ++t)
    u[static_cast<size_t>(t)] = factors[static_cast<size_t>(t)] * w_at(d, t) * std::sqrt(f_at(d, t)) * d.resid[t];
  return u;
}

// The factors a_t of an HC or CR variant; false when one is infinite (leverage one, a zero or
// missing user weight).
bool variant_factors(const CovarianceData& d, const SymmMatrix& v, int type, double k1, double k2, double kappa,
                     std::vector<double>& a) {
  const int k = v.order;
  a.assign(static_cast<size_t>(d.rows), 1.0);
  // Types 0 and 1 leave the residuals alone. What sets type 1 apart is a scalar on the finished
  // matrix, applied by the callers.
  if (type <= 1) return true;
  if (type == kCovTypeUser) {
    for (int t = 0; t < d.rows; ++t) {
      // The factor is the reciprocal of the user weight: a weight of 0.5 doubles the residual and
      // so quadruples the row's share of an HC middle. Without a weight series the value is NA and
      // the variant is refused.
      const double u = d.userWeights ? d.userWeights[t] : na_value();
      if (is_na(u) || u == 0) return false;
      a[static_cast<size_t>(t)] = 1.0 / u;
    }
    return true;
  }
  const std::vector<double> h = Leverages(d, v);
  const double ratio = static_cast<double>(d.rows) / static_cast<double>(k);
  // The largest leverage is found in a pass of its own, since type 6 needs it before the first
  // factor can be computed.
  double hmax = na_value();
  for (double x : h)
    if (is_na(hmax) || x > hmax) hmax = x;
  for (int t = 0; t < d.rows; ++t) {
    const double ht = h[static_cast<size_t>(t)];
    const double one = 1.0 - ht;
    // Must come before the powers below: a zero base would divide by zero, and a negative one with
    // a fractional exponent gives NaN.
    if (one <= kLeverageOne) return false;
    // Leverage relative to its average: with V = (X'WX)^-1 the leverages sum to k, so their mean
    // is k / rows. A row with h = 0.2 among 100 rows and 4 coefficients has r = 5.
    const double r = ht * ratio;
    double factor = 1.0;
    // The factors scale the residual, so their effect on an HC middle is squared: type 2 amounts
    // to 1 / (1 - h) there. For h = 0.2 and r = 5, type 2 gives 1.118, type 3 gives 1.25, type 4
    // has exponent min(4, 5) / 2 = 2 and gives 1.5625, and type 5 with k1 = 1 and k2 = 1.5 has
    // exponent 1.25 and gives about 1.32.
    switch (type) {
      case 2: factor = std::pow(one, -0.5); break;
      case 3: factor = 1.0 / one; break;
      case 4: factor = 1.0 / std::pow(one, (std::min(0.0, r) + std::min(4.0, r)) / 2.0); break;
      case 5: factor = 1.0 / std::pow(one, (std::min(k2, r) + std::min(k1, r)) / 2.0); break;
      case 6: {
        // The cap on r grows with the largest leverage but is at least 4. With hmax = 0.2, kappa =
        // 0.7 and ratio 25 the product is 3.5, so c = 4, and r = 5 gives exponent 4 / 4 = 1.
        const double c = std::max(4.0, hmax * kappa * ratio);
        factor = 1.0 / std::pow(one, std::min(r, c) / 4.0);
        break;
      }
      default: break;
    }
    a[static_cast<size_t>(t)] = factor;
  }
  return true;
}

// Sum over clusters of s_g s_g' with s_g = sum_{t in g} x_t u_t; the clusters are the distinct
// keys. Returns the number of clusters.
template <typename Key, typename KeyOf>
int cluster_middle(const CovarianceData& d, const std::vector<double>& u, int k, KeyOf key_of, Full& m) {
  // Looking up a new key creates an empty vector, which is how the loop knows to size it. Scores
  // are added up within a cluster before the product is taken: with k = 1, scores 1 and 2 give 9
  // in one cluster but 1 + 4 = 5 in two.
  std::map<Key, std::vector<double>> sums;
  for (int t = 0; t < d.rows; ++t) {
    std::vector<double>& s = sums[key_of(t)];
    if (s.empty()) s.assign(static_cast<size_t>(k), 0.0);
    for (int j = 0; j < k; ++j) s[static_cast<size_t>(j)] += x_at(d, t, j) * u[static_cast<size_t>(t)];
  }
  // Clears what an earlier call left in m, so cluster_robust can reuse one buffer for each
  // clustering.
  m.assign(static_cast<size_t>(k) * k, 0.0);
  for (const auto& [key, s] : sums)
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) m[static_cast<size_t>(i) * k + j] += s[static_cast<size_t>(i)] * s[static_cast<size_t>(j)];
  return static_cast<int>(sums.size());
}

// Finite-sample factor g / (g - 1) * (ns - 1) / (ns - k). With 10 clusters, 100 rows and 3
// coefficients it is 10/9 * 99/97, about 1.134. g must be at least 2, which the add step of
// cluster_robust checks first.
double cr1_factor(int g, double ns, int k) {
  return static_cast<double>(g) / static_cast<double>(g - 1) * (ns - 1.0) / (ns - static_cast<double>(k));
}

std::string hc_line(const LsCovSettings& s) {
  switch (s.hcType) {
    case 0: return std::string("White (HC0) ") + kHcLabels;
    case 1: return std::string("White-Hinkley (HC1) ") + kHcLabels;
    case 2: return std::string("MacKinnon-White (HC2) ") + kHcLabels;
    case 3: return std::string("Davidson-MacKinnon (HC3) ") + kHcLabels;
    case 4: return std::string("Cribari-Neto (HC4) ") + kHcLabels;
    case 5: return std::string("Cribari-Neto et al. (HC4m) ") + kHcLabels + cov_param_text(s);
    case 6: return std::string("Cribari-Neto et al. (H5) ") + kHcLabels + cov_k_text(s);
    default: return std::string("User-specified weight ") + kHcLabels;
  }
}

bool robust_ordinary(const CovarianceData& d, const SymmMatrix& v, const LsCovSettings& s, CovarianceResult& out) {
  const int k = v.order;
  const double s2 = d.seRegression * d.seRegression;
  store(to_full(v), k, is_na(d.seRegression) ? na_value() : s2, out.cov);
  // Replaces the divisor n - k in s^2 by n: with n = 50 and k = 2 the matrix shrinks by 0.96.
  if (!s.dfAdjust && d.n > 0) {
    out.cov.Scale((d.n - k) / d.n);
    out.notes.push_back(kNoDfLine);
  }
  return true;
}

bool white_or_hac(const CovarianceData& d, const SymmMatrix& v, const LsCovSettings& s, CovarianceResult& out) {
  const int k = v.order;
  const std::vector<double> ones(static_cast<size_t>(d.rows), 1.0);
  const std::vector<double> u = scaled_residuals(d, ones);
  Full m;
  HacOutcome hac;
  if (s.method == CovMethod::Hac) {
    ScoreMatrix scores;
    scores.rows = d.rows;
    scores.k = k;
    scores.values.resize(static_cast<size_t>(d.rows) * k);
    // Row t of the scores is x_t u_t. The sum of their outer products is what outer_middle
    // computes; the HAC middle is left to HacMiddleMatrix, which needs the rows one by one.
    for (int t = 0; t < d.rows; ++t)
      for (int j = 0; j < k; ++j) scores.values[static_cast<size_t>(t) * k + j] = x_at(d, t, j) * u[static_cast<size_t>(t)];
    if (!HacMiddleMatrix(s, scores, hac)) return false;
    m = hac.middle;
    out.bandwidth = hac.bandwidth;
  } else {
    m = outer_middle(d, u, k);
  }
  // The correction n / (n - k) goes in first and is taken out again below when dfAdjust is off:
  // with n = 100 and k = 4, 1.0417 times 0.96 is 1. Both steps need the same n > k condition to
  // cancel.
  const double df = d.n > k ? d.n / (d.n - k) : 1.0;
  store(sandwich(to_full(v), m, k), k, df, out.cov);
  if (s.method == CovMethod::White)
    out.notes.push_back(std::string("Huber-White") + (s.dfAdjust ? "-Hinkley (HC1) " : " (HC0) ") + kWhiteLabels);
  else
    out.notes.push_back("HAC standard errors & covariance (" + DescribeHac(s, hac) + ")");
  if (!s.dfAdjust && d.n > k) {
    out.cov.Scale((d.n - k) / d.n);
    out.notes.push_back(kNoDfLine);
  }
  return true;
}

bool heteroskedasticity_consistent(const CovarianceData& d, const SymmMatrix& v, const LsCovSettings& s,
                                   CovarianceResult& out) {
  const int k = v.order;
  const int type = s.method == CovMethod::HcUser ? kCovTypeUser : s.hcType;
  std::vector<double> a;
  if (!variant_factors(d, v, type, s.K1(), s.K2(), s.K(), a)) {
    fill_na(k, out.cov);
    out.notes.push_back(hc_line(s));
    out.notes.push_back("Warning: covariance not available (an observation has leverage one or a zero user weight)");
    return true;
  }
  const Full m = outer_middle(d, scaled_residuals(d, a), k);
  // HC1 is HC0 times n / (n - k), so 50 observations and 5 coefficients scale it by 1.111. When n
  // does not exceed k the factor stays 1, which avoids a zero or negative divisor.
  store(sandwich(to_full(v), m, k), k, type == 1 && d.n > k ? d.n / (d.n - k) : 1.0, out.cov);
  out.notes.push_back(hc_line(s));
  if (type == kCovTypeUser) out.notes.push_back("HC weight series: " + s.UserWeightSeries());
  return true;
}

bool cluster_robust(const CovarianceData& d, const SymmMatrix& v, const LsCovSettings& s, CovarianceResult& out) {
  const int k = v.order;
  const std::vector<std::string> names = s.ClusterSeries();
  // Names and key columns are paired by position, and the description line below indexes both, so
  // their counts must agree. The combination further down is written for one or two clusterings.
  if (d.clusters.size() != names.size() || d.clusters.empty() || d.clusters.size() > 2) {
    SetError(kErrSizeMismatch);
    return false;
  }
  out.dropsFStatistic = true;
  std::string method = std::string(kCrNames[s.crType]) + kCrLabels;
  if (s.crType == 5) method += cov_param_text(s);
  if (s.crType == 6) method += cov_k_text(s);
  if (s.crType == kCovTypeUser) method = std::string("User-specified weight ") + kCrLabels;
  std::vector<double> a;
  const bool finite = variant_factors(d, v, s.crType, s.K1(), s.K2(), s.K(), a);
  // With an infinite factor the residuals are set to zero, so the loops still run and count the
  // clusters for the notes. The matrix they produce is replaced by NA at the end.
  const std::vector<double> u = finite ? scaled_residuals(d, a) : std::vector<double>(static_cast<size_t>(d.rows), 0.0);
  const Full va = to_full(v);
  Full total(static_cast<size_t>(k) * k, 0.0);
  bool singleCluster = false;
  // Adds one clustering's sandwich to the total with its sign. Under CR1 each term gets the factor
  // for its own number of clusters; a term with fewer than two sets singleCluster instead, as g -
  // 1 would be zero.
  auto add = [&](const Full& m, int g, double sign) {
    double factor = 1.0;
    if (s.crType == 1) {
      if (g < 2) singleCluster = true;
      else factor = cr1_factor(g, d.rows, k);
    }
    const Full part = sandwich(va, m, k);
    for (size_t i = 0; i < total.size(); ++i) total[i] += sign * factor * part[i];
  };
  Full m;
  for (size_t c = 0; c < d.clusters.size(); ++c) {
    const double* key = d.clusters[c];
    const int g = cluster_middle<double>(d, u, k, [key](int t) { return key[t]; }, m);
    out.clusterCounts.push_back(g);
    add(m, g, 1.0);
  }
  // Two-way clustering is V1 + V2 - V12. Rows that share both keys are counted in each one-way
  // sum, so the clustering by key pairs is subtracted once. Rows keyed (1,1), (1,2) and (2,2) make
  // 2, 2 and 3 clusters; the pair count is not added to clusterCounts.
  if (d.clusters.size() == 2) {
    const double* a1 = d.clusters[0];
    const double* a2 = d.clusters[1];
    const int g = cluster_middle<std::pair<double, double>>(
        d, u, k, [a1, a2](int t) { return std::make_pair(a1[t], a2[t]); }, m);
    add(m, g, -1.0);
  }
  if (!finite || singleCluster) fill_na(k, out.cov);
  else store(total, k, 1.0, out.cov);
  out.notes.push_back(method);
  if (s.crType == kCovTypeUser) out.notes.push_back("CR weight series: " + s.UserWeightSeries());
  std::string line = "Cluster series:";
  for (size_t c = 0; c < names.size(); ++c)
    line += std::string(c ? "," : "") + " " + names[c] + " (" + std::to_string(out.clusterCounts[c]) + " clusters)";
  out.notes.push_back(line);
  // Each cluster adds one outer product to its middle, so the rank cannot exceed the number of
  // clusters: 3 clusters cannot support 5 coefficients. The matrix is still reported, with a
  // warning.
  const int smallest = *std::min_element(out.clusterCounts.begin(), out.clusterCounts.end());
  if (smallest < k) {
    const bool two = names.size() == 2;
    out.notes.push_back(std::string("Warning: ") + (two ? "one or more individual " : "") + "estimated covariance " +
                        (two ? "matrices " : "matrix ") +
                        "is singular (number of coefficients exceeds number of clusters)");
  }
  if (!finite) out.notes.push_back("Warning: covariance not available (an observation has leverage one or a zero user weight)");
  if (singleCluster) out.notes.push_back("Warning: covariance not available (the finite sample adjustment needs at least two clusters)");
  out.notes.push_back("Standard error and t-statistic probabilities adjusted for clustering");
  return true;
}

}  // namespace

// Computes the full quadratic form for each row, at a cost of order k^2. The observation weight
// multiplies it, while frequency weights do not enter.
std::vector<double> Leverages(const CovarianceData& d, const SymmMatrix& v) {
  const int k = v.order;
  std::vector<double> h(static_cast<size_t>(d.rows), 0.0);
  std::vector<double> xt(static_cast<size_t>(k));
  for (int t = 0; t < d.rows; ++t) {
    for (int j = 0; j < k; ++j) xt[static_cast<size_t>(j)] = x_at(d, t, j);
    double q = 0;
    for (int i = 0; i < k; ++i) {
      double row = 0;
      for (int j = 0; j < k; ++j) row += v(i, j) * xt[static_cast<size_t>(j)];
      q += xt[static_cast<size_t>(i)] * row;
    }
    h[static_cast<size_t>(t)] = w_at(d, t) * q;
  }
  return h;
}

bool CoefficientCovariance(const CovarianceData& data, const SymmMatrix& unscaled, const LsCovSettings& settings,
                           bool robust, CovarianceResult& out) {
  // An error already pending stops the call before out is touched, so the caller's earlier result
  // stays in place.
  if (ErrorCode() != 0) return false;
  out = CovarianceResult();
  out.bandwidth = na_value();
  if (static_cast<int>(data.x.size()) != unscaled.order || !data.resid || data.rows <= 0) {
    SetError(kErrSizeMismatch);
    return false;
  }
  // The ordinary route comes before Check, so faulty robust parameters do not fail a request that
  // never uses them.
  if (!robust || !settings.Robust()) {
    robust_ordinary(data, unscaled, settings, out);
    return ErrorCode() == 0;
  }
  if (!settings.Check()) return false;
  // Each result is joined with ErrorCode(), so an error raised further down fails the call even
  // when the routine itself returned true.
  switch (settings.method) {
    case CovMethod::Hc:
    case CovMethod::HcUser: return heteroskedasticity_consistent(data, unscaled, settings, out) && ErrorCode() == 0;
    case CovMethod::ClusterRobust: return cluster_robust(data, unscaled, settings, out) && ErrorCode() == 0;
    case CovMethod::White:
    case CovMethod::Hac: return white_or_hac(data, unscaled, settings, out) && ErrorCode() == 0;
    default: return robust_ordinary(data, unscaled, settings, out) && ErrorCode() == 0;
  }
}
