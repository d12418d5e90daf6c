#include "core/distributions/studentized_range.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/sampling_distributions.h"
#include "core/errors/error_codes.h"

namespace {

// The 16-point Gauss-Legendre rule on [-1, 1]: the positive nodes and their weights.
constexpr std::array<double, 8> kNodes = {
    0.9894009349916499, 0.9445750230732326, 0.8656312023878318, 0.755404408355003,
    0.6178762444026438, 0.45801677765722737, 0.2816035507792589, 0.09501250983763744};
constexpr std::array<double, 8> kWeights = {
    0.027152459411754096, 0.062253523938647894, 0.09515851168249279, 0.12462897125553388,
    0.14959598881657674, 0.16915651939500254, 0.18260341504492358, 0.1894506104550685};
constexpr int kPoints = 16;

// The j-th node of the rule in increasing order (the negative nodes first) and its weight.
double node(int j) { return j < 8 ? -kNodes[j] : kNodes[15 - j]; }
double weight(int j) { return j < 8 ? kWeights[j] : kWeights[15 - j]; }

constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kInnerUpper = 8.0;  // the range integral is cut off at 8
constexpr double kOuterEps = 1e-14;
constexpr int kOuterIntervals = 50;
constexpr int kSecantSteps = 50;
constexpr double kSecantTolerance = 1e-4;

bool any_na(double a, double b, double c) { return IsNA(a) || IsNA(b) || IsNA(c); }

bool parameters_rejected(double rr, double cc, double df) { return rr < 1 || cc < 2 || df < 2; }

double lower_tail_limit(double q, double rr, double cc, double df) {
  const double f2 = df / 2;
  double f2lf = f2 * std::log(df) - df * std::log(2.0) - log_gamma(f2);
  const double f21 = f2 - 1;
  const double ff4 = df / 4;
  const double ulen = df <= 100 ? 1.0 : df <= 800 ? 0.5 : df <= 5000 ? 0.25 : 0.125;
  f2lf += std::log(ulen);
  double total = 0.0;
  double interval_sum = 0.0;
  for (int i = 1; i <= kOuterIntervals; ++i) {
    interval_sum = 0.0;
    const double twa1 = (2 * i - 1) * ulen;
    for (int j = 0; j < kPoints; ++j) {
      const double u = twa1 + node(j) * ulen;
      const double t1 = f2lf + f21 * std::log(u) - u * ff4;
      if (t1 >= -30) interval_sum += tukey_wprob(q * std::sqrt(u / 2), rr, cc) * weight(j) * std::exp(t1);
    }
    if (i * ulen >= 1.0 && interval_sum <= kOuterEps) break;
    total += interval_sum;
  }
  if (interval_sum > kOuterEps) dist_set_error_once(kErrMathPrecision);
  return std::min(1.0, total);
}

}  // namespace

double tukey_wprob(double w, double rr, double cc) {
  if (dist_error_pending() || any_na(w, rr, cc)) return dNA;
  const double qsqz = w / 2;
  if (qsqz > kInnerUpper) return 1.0;
  double pr = 2 * norm_cdf(qsqz, 0) - 1;
  pr = pr >= std::exp(-50 / cc) ? std::pow(pr, cc) : 0.0;
  const int subintervals = w > 3 ? 2 : 3;
  const double binc = (kInnerUpper - qsqz) / subintervals;
  const double inner_cut = std::exp(-30 / (cc - 1));
  double blb = qsqz;
  for (int s = 0; s < subintervals; ++s) {
    const double bub = blb + binc;
    const double a = (bub + blb) / 2;
    const double b = (bub - blb) / 2;
    double sum = 0.0;
    for (int j = 0; j < kPoints; ++j) {
      const double ac = a + b * node(j);
      if (ac * ac > 60) break;
      const double d = norm_cdf(ac, 0) - norm_cdf(ac - w, 0);
      if (d >= inner_cut) sum += weight(j) * std::exp(-ac * ac / 2) * std::pow(d, cc - 1);
    }
    pr += sum * 2 * b * cc * kInvSqrt2Pi;
    blb = bub;
  }
  if (pr <= std::exp(-30 / rr)) return 0.0;
  return std::min(1.0, std::pow(pr, rr));
}

double tukey_cdf(double q, double rr, double cc, double df, int upper) {
  if (dist_error_pending() || IsNA(q) || any_na(rr, cc, df)) return dNA;
  if (q <= 0) return upper ? 1.0 : 0.0;
  if (parameters_rejected(rr, cc, df)) return dNA;
  // With two means and one range the statistic is sqrt(2) |T|. For several ranges the general
  // integration below applies, as the t shortcut would ignore them.
  if (cc == 2 && rr == 1) {
    const double g = tdist_pvalue2(q / std::sqrt(2.0), df);
    if (IsNA(g)) return dNA;
    return upper ? g : 1 - g;
  }
  const double lower = df > 25000 ? tukey_wprob(q, rr, cc) : lower_tail_limit(q, rr, cc, df);
  if (IsNA(lower)) return dNA;
  return upper ? 1 - lower : lower;
}

double tukey_quantile_start(double p, double cc, double df) {
  if (dist_error_pending() || dist_check_prob(p) || IsNA(cc) || IsNA(df)) return dNA;
  if (cc <= 1 || df <= 1) return dNA;
  // Normal deviate of 0.5 + p/2 by the rational approximation of Odeh and Evans (AS 70).
  const double ps = 0.5 - p / 2;
  const double y = std::sqrt(std::log(1 / (ps * ps)));
  double t = y + ((((-4.53642210148e-5 * y - 0.0204231210245) * y - 0.342242088547) * y - 1) * y -
                  0.322232421088) /
                     ((((0.0038560700634 * y + 0.10353775285) * y + 0.531103462366) * y + 0.588581570495) * y +
                      0.099348462606);
  if (df < 120) t += (t * t * t + t) / df / 4;
  double c = 0.8832 - 0.2368 * t;
  if (df < 120) c += -1.214 / df + 1.208 * t / df;
  return t * (c * std::log(cc - 1) + 1.4142);
}

double tukey_quantile(double p, double rr, double cc, double df, int upper) {
  if (dist_error_pending() || dist_check_prob(p) || any_na(rr, cc, df)) return dNA;
  if (parameters_rejected(rr, cc, df)) return dNA;
  if (upper) p = 1 - p;
  // The end points: the range is never negative, and the quantile of 1 is infinite (NA).
  if (p == 0) return 0.0;
  if (p == 1) return dNA;
  if (cc == 2 && rr == 1) {
    const double t = tdist_quantile(0.5 + p / 2, df);
    return IsNA(t) ? dNA : std::fabs(t) * std::sqrt(2.0);
  }
  auto excess = [&](double x) {
    const double v = tukey_cdf(x, rr, cc, df, 0);
    return IsNA(v) ? dNA : v - p;
  };
  double x0 = tukey_quantile_start(p, cc, df);
  if (IsNA(x0)) return dNA;
  double f0 = excess(x0);
  // A start far in the lower tail (or unusable) moves right, where the secant steps behave.
  if (IsNA(f0) || f0 + p < 0.1) {
    x0 += 2;
    f0 = excess(x0);
  }
  if (IsNA(f0)) return dNA;
  double x1 = f0 > 0 ? std::max(0.0, x0 - 1) : x0 + 1;
  double f1 = excess(x1);
  if (IsNA(f1)) return dNA;
  double x = x1;
  for (int step = 0; step < kSecantSteps; ++step) {
    if (f1 == f0) return x1;  // flat: no secant step exists, x1 is as good as the search gets
    x = x1 - f1 * (x1 - x0) / (f1 - f0);
    if (x < 0) x = 0;
    if (std::fabs(x - x1) < kSecantTolerance) return x;
    f0 = f1;
    x0 = x1;
    x1 = x;
    f1 = excess(x);
    if (IsNA(f1)) return dNA;
  }
  dist_set_error_once(kErrMathPrecision);
  return x;
}
