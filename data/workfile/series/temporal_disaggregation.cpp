#include "data/workfile/series/temporal_disaggregation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <utility>

namespace {

// A dense row-major matrix; the systems here are small (one row per period or block).
struct Dense {
  int rows = 0, cols = 0;
  std::vector<double> a;
  Dense(int r, int c) : rows(r), cols(c), a(static_cast<size_t>(r) * static_cast<size_t>(c), 0.0) {}
  double& operator()(int i, int j) { return a[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]; }
  double operator()(int i, int j) const {
    return a[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)];
  }
};

Dense multiply(const Dense& x, const Dense& y) {
  Dense r(x.rows, y.cols);
  for (int i = 0; i < x.rows; ++i)
    for (int k = 0; k < x.cols; ++k) {
      const double v = x(i, k);
      if (v == 0.0) continue;
      for (int j = 0; j < y.cols; ++j) r(i, j) += v * y(k, j);
    }
  return r;
}

Dense transpose(const Dense& x) {
  Dense r(x.cols, x.rows);
  for (int i = 0; i < x.rows; ++i)
    for (int j = 0; j < x.cols; ++j) r(j, i) = x(i, j);
  return r;
}

// Solves a x = b in place of b by elimination with partial pivoting (a is indefinite for the
// constrained problems); false when a is singular.
bool solve_in_place(Dense a, Dense& b) {
  const int n = a.rows;
  double scale = 0.0;
  for (double v : a.a) scale = std::max(scale, std::fabs(v));
  const double tiny = scale * 1e-13;
  for (int c = 0; c < n; ++c) {
    int pivot = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a(r, c)) > std::fabs(a(pivot, c))) pivot = r;
    if (!(std::fabs(a(pivot, c)) > tiny)) return false;
    if (pivot != c) {
      for (int j = 0; j < n; ++j) std::swap(a(c, j), a(pivot, j));
      for (int j = 0; j < b.cols; ++j) std::swap(b(c, j), b(pivot, j));
    }
    for (int r = c + 1; r < n; ++r) {
      const double f = a(r, c) / a(c, c);
      if (f == 0.0) continue;
      for (int j = c; j < n; ++j) a(r, j) -= f * a(c, j);
      for (int j = 0; j < b.cols; ++j) b(r, j) -= f * b(c, j);
    }
  }
  for (int c = n - 1; c >= 0; --c)
    for (int j = 0; j < b.cols; ++j) {
      double s = b(c, j);
      for (int k = c + 1; k < n; ++k) s -= a(c, k) * b(k, j);
      b(c, j) = s / a(c, c);
    }
  return true;
}

// Lower Cholesky factor of a symmetric positive definite matrix, with the log determinant.
bool cholesky(const Dense& s, Dense& l, double& logDet) {
  const int n = s.rows;
  l = Dense(n, n);
  logDet = 0.0;
  for (int j = 0; j < n; ++j) {
    double d = s(j, j);
    for (int k = 0; k < j; ++k) d -= l(j, k) * l(j, k);
    if (!(d > 0.0)) return false;
    l(j, j) = std::sqrt(d);
    logDet += 2.0 * std::log(l(j, j));
    for (int i = j + 1; i < n; ++i) {
      double v = s(i, j);
      for (int k = 0; k < j; ++k) v -= l(i, k) * l(j, k);
      l(i, j) = v / l(j, j);
    }
  }
  return true;
}

// b <- S^-1 b with S = L L'.
void cholesky_solve(const Dense& l, Dense& b) {
  const int n = l.rows;
  for (int j = 0; j < b.cols; ++j) {
    for (int i = 0; i < n; ++i) {
      double s = b(i, j);
      for (int k = 0; k < i; ++k) s -= l(i, k) * b(k, j);
      b(i, j) = s / l(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
      double s = b(i, j);
      for (int k = i + 1; k < n; ++k) s -= l(k, i) * b(k, j);
      b(i, j) = s / l(i, i);
    }
  }
}

// The aggregation matrix: row b picks the first or last period of block b, or sums or averages it.
Dense aggregation(const std::vector<int>& lengths, DisaggMatch match, int periods) {
  Dense c(static_cast<int>(lengths.size()), periods);
  int start = 0;
  for (int b = 0; b < c.rows; ++b) {
    const int len = lengths[static_cast<size_t>(b)];
    switch (match) {
      case DisaggMatch::First: c(b, start) = 1.0; break;
      case DisaggMatch::Last: c(b, start + len - 1) = 1.0; break;
      case DisaggMatch::Sum:
      case DisaggMatch::Average:
        for (int t = start; t < start + len; ++t) c(b, t) = match == DisaggMatch::Sum ? 1.0 : 1.0 / len;
        break;
    }
    start += len;
  }
  return c;
}

// Denton: x = z + d, d minimising the squared first differences of d (additive) or of d / z
// (proportional) subject to C x = y; solved through the system [W C'; C 0] [d; l] = [0; y - C z].
bool denton(const Dense& c, const std::vector<double>& low, const std::vector<double>& z, bool proportional,
            std::vector<double>& out) {
  const int n = c.cols, blocks = c.rows;
  Dense w(n, n);
  for (int t = 1; t < n; ++t) {
    const double a = proportional ? 1.0 / z[static_cast<size_t>(t - 1)] : 1.0;
    const double b = proportional ? 1.0 / z[static_cast<size_t>(t)] : 1.0;
    w(t - 1, t - 1) += a * a;
    w(t, t) += b * b;
    w(t - 1, t) -= a * b;
    w(t, t - 1) -= a * b;
  }
  Dense kkt(n + blocks, n + blocks), rhs(n + blocks, 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) kkt(i, j) = w(i, j);
  for (int b = 0; b < blocks; ++b) {
    double aggregated = 0.0;
    for (int t = 0; t < n; ++t) {
      kkt(n + b, t) = kkt(t, n + b) = c(b, t);
      aggregated += c(b, t) * z[static_cast<size_t>(t)];
    }
    rhs(n + b, 0) = low[static_cast<size_t>(b)] - aggregated;
  }
  if (!solve_in_place(kkt, rhs)) return false;
  out.resize(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) out[static_cast<size_t>(t)] = z[static_cast<size_t>(t)] + rhs(t, 0);
  return true;
}

// The disturbance covariance over the periods (up to sigma squared).
Dense disturbance_covariance(DisaggMethod method, double rho, int n) {
  Dense v(n, n);
  if (method == DisaggMethod::ChowLin) {
    const double scale = 1.0 / (1.0 - rho * rho);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) v(i, j) = std::pow(rho, std::abs(i - j)) * scale;
    return v;
  }
  // Litterman: u_t = u_(t-1) + e_t, e_t = rho e_(t-1) + a_t from zero start, i.e. M u = a with
  // M = H D (D first differences, H the AR filter); V = M^-1 M^-T.
  Dense m(n, n);
  for (int i = 0; i < n; ++i) {
    m(i, i) = 1.0;
    if (i >= 1) m(i, i - 1) = -1.0 - rho;
    if (i >= 2) m(i, i - 2) = rho;
  }
  Dense inverse(n, n);
  for (int i = 0; i < n; ++i) inverse(i, i) = 1.0;
  if (!solve_in_place(m, inverse)) return v;
  return multiply(inverse, transpose(inverse));
}

struct GlsFit {
  bool ok = false;
  double logLikelihood = 0.0;
  std::vector<double> values;
};

// The GLS distribution at one rho: beta from the aggregated regression, then the regression
// values plus the disturbance's best linear estimate given the aggregated residuals.
GlsFit gls_fit(const Dense& c, const Dense& ct, const std::vector<double>& low, const Dense& x, DisaggMethod method,
               double rho) {
  GlsFit fit;
  const int blocks = c.rows, k = x.cols;
  const Dense v = disturbance_covariance(method, rho, c.cols);
  const Dense vct = multiply(v, ct);
  const Dense vl = multiply(c, vct);
  Dense l(0, 0);
  double logDet = 0.0;
  if (!cholesky(vl, l, logDet)) return fit;
  const Dense xl = multiply(c, x);
  Dense vxl = xl;
  cholesky_solve(l, vxl);
  const Dense normal = multiply(transpose(xl), vxl);
  Dense beta(k, 1);
  for (int i = 0; i < k; ++i)
    for (int b = 0; b < blocks; ++b) beta(i, 0) += vxl(b, i) * low[static_cast<size_t>(b)];
  if (!solve_in_place(normal, beta)) return fit;
  Dense residual(blocks, 1);
  for (int b = 0; b < blocks; ++b) {
    double s = low[static_cast<size_t>(b)];
    for (int i = 0; i < k; ++i) s -= xl(b, i) * beta(i, 0);
    residual(b, 0) = s;
  }
  Dense weighted = residual;
  cholesky_solve(l, weighted);
  double quadratic = 0.0;
  for (int b = 0; b < blocks; ++b) quadratic += residual(b, 0) * weighted(b, 0);
  const Dense spread = multiply(vct, weighted);
  fit.values.resize(static_cast<size_t>(c.cols));
  for (int t = 0; t < c.cols; ++t) {
    double s = spread(t, 0);
    for (int i = 0; i < k; ++i) s += x(t, i) * beta(i, 0);
    fit.values[static_cast<size_t>(t)] = s;
  }
  // Concentrated log likelihood (constants dropped); a perfect fit counts as the best.
  fit.logLikelihood = quadratic > 0.0 ? -0.5 * blocks * std::log(quadratic / blocks) - 0.5 * logDet : HUGE_VAL;
  fit.ok = true;
  return fit;
}

constexpr double kRhoMax = 0.999;

// Maximum likelihood rho: the best point of a grid, refined by golden sections around it.
double estimate_rho(const Dense& c, const Dense& ct, const std::vector<double>& low, const Dense& x,
                    DisaggMethod method) {
  auto score = [&](double r) {
    const GlsFit f = gls_fit(c, ct, low, x, method, r);
    return f.ok ? f.logLikelihood : -HUGE_VAL;
  };
  constexpr int kGrid = 100;
  const double step = kRhoMax / kGrid;
  auto grid = [&](int g) { return std::min(kRhoMax, g * step); };
  int best = 0;
  double bestScore = -HUGE_VAL;
  for (int g = 0; g <= kGrid; ++g) {
    const double s = score(grid(g));
    if (s > bestScore) {
      bestScore = s;
      best = g;
    }
  }
  double lo = grid(std::max(best - 1, 0)), hi = grid(best + 1);
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
  double sa = score(a), sb = score(b);
  for (int it = 0; it < 80 && hi - lo > 1e-12; ++it) {
    if (sa >= sb) {
      hi = b;
      b = a;
      sb = sa;
      a = hi - ratio * (hi - lo);
      sa = score(a);
    } else {
      lo = a;
      a = b;
      sa = sb;
      b = lo + ratio * (hi - lo);
      sb = score(b);
    }
  }
  const double mid = std::clamp(0.5 * (lo + hi), 0.0, kRhoMax);  // rounding may step past the bounds
  return score(mid) >= bestScore ? mid : grid(best);
}

}  // namespace

bool disaggregate(const std::vector<double>& low, const std::vector<int>& blockLengths,
                  const std::vector<double>& indicator, const DisaggregationRequest& request,
                  std::vector<double>& out, double* rhoUsed) {
  const std::vector<std::vector<double>> indicators =
      indicator.empty() ? std::vector<std::vector<double>>() : std::vector<std::vector<double>>{indicator};
  return disaggregate_by_indicators(low, blockLengths, indicators, request, out, rhoUsed);
}

bool disaggregate_by_indicators(const std::vector<double>& low, const std::vector<int>& blockLengths,
                                const std::vector<std::vector<double>>& indicators,
                                const DisaggregationRequest& request, std::vector<double>& out,
                                double* rhoUsed) {
  out.clear();
  if (low.empty() || low.size() != blockLengths.size()) return false;
  for (int len : blockLengths)
    if (len < 1) return false;
  const int n = std::accumulate(blockLengths.begin(), blockLengths.end(), 0);
  for (const std::vector<double>& indicator : indicators) {
    if (indicator.size() != static_cast<size_t>(n)) return false;
    for (double v : indicator)
      if (!std::isfinite(v)) return false;
  }
  for (double v : low)
    if (!std::isfinite(v)) return false;
  const Dense c = aggregation(blockLengths, request.match, n);
  if (request.method == DisaggMethod::Denton) {
    if (indicators.size() > 1) return false;
    const std::vector<double> z =
        indicators.empty() ? std::vector<double>(static_cast<size_t>(n), 1.0) : indicators.front();
    if (request.proportional)
      for (double v : z)
        if (v == 0.0) return false;
    return denton(c, low, z, request.proportional, out);
  }
  // Regressors: the indicators and a constant.
  const int k = static_cast<int>(indicators.size());
  Dense x(n, k + 1);
  for (int t = 0; t < n; ++t) {
    for (int j = 0; j < k; ++j) x(t, j) = indicators[static_cast<size_t>(j)][static_cast<size_t>(t)];
    x(t, k) = 1.0;
  }
  const Dense ct = transpose(c);
  double rho = request.rho;
  if (request.estimateRho) rho = estimate_rho(c, ct, low, x, request.method);
  if (!(rho >= 0.0 && rho <= kRhoMax)) return false;
  GlsFit fit = gls_fit(c, ct, low, x, request.method, rho);
  if (!fit.ok) return false;
  out = std::move(fit.values);
  if (rhoUsed) *rhoUsed = rho;
  return true;
}

bool disaggregation_request_of_method(int upMethod, DisaggregationRequest& request) {
  constexpr int kFirstIndicatorMethod = 11, kLastIndicatorMethod = 22, kMatches = 4;
  if (upMethod < kFirstIndicatorMethod || upMethod > kLastIndicatorMethod) return false;
  static const DisaggMethod methods[] = {DisaggMethod::Denton, DisaggMethod::ChowLin, DisaggMethod::Litterman};
  static const DisaggMatch matches[] = {DisaggMatch::First, DisaggMatch::Last, DisaggMatch::Average,
                                        DisaggMatch::Sum};
  const int k = upMethod - kFirstIndicatorMethod;
  request.method = methods[k / kMatches];
  request.match = matches[k % kMatches];
  // Denton keeps the indicator's proportions unless asked otherwise.
  request.proportional = request.method == DisaggMethod::Denton;
  return true;
}
