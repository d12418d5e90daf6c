/*
 * Computes tail areas, densities and quantiles of a range of univariate distributions, the
 * bivariate normal density, and derivatives of three densities. Closed forms are used where they
 * exist; otherwise the work goes to the incomplete gamma and beta functions. Arguments are
 * screened before the arithmetic: a missing value gives NA, and an inadmissible parameter is
 * reported through the shared error state. Binomial, negative binomial and Poisson quantiles start
 * from a normal approximation and pass their own distribution function to the discrete search. The
 * searches return NA if an error is already pending, so an earlier error must be cleared before
 * they are called.
 */
#include "core/distributions/univariate_distributions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/errors/error_codes.h"
#include "core/errors/math_errors.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/power_functions.h"
#include "core/distributions/sampling_distributions.h"

namespace {
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kPi = 3.141592653589793;

// Returns NA after recording the error, so that a quantile whose true value is infinite can end in
// a single return statement.
double overflow() {
  dist_set_error_once(kErrMathOverflow);
  return dNA;
}
// Used by the searches when they end without a bracket that proves the answer.
double precision_loss() {
  dist_set_error_once(kErrMathPrecision);
  return dNA;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Exponential, extreme value, gamma

double exp_cdf(double x, double m, int upper) {
  // A missing x is answered before m is looked at, so an inadmissible m raises no error in that
  // case.
  if (IsNA(x)) return dNA;
  if (dist_check_positive(m)) return dNA;
  if (x < 0.0) return upper ? 1.0 : 0.0;
  if (upper) {
    if (x <= 0.0) return 1.0;
    // exp(-709) is about 1e-308, close to the smallest normal double, so the tail is cut to 0 from
    // there on.
    return x / m > 709.0 ? 0.0 : std::exp(-x / m);
  }
  // expm1 keeps the digits of small arguments: for x / m = 1e-20, 1 - exp(-x / m) would round to
  // 0, while this gives 1e-20.
  return -std::expm1(-x / m);
}

double exp_pdf(double x, double m) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(m)) return dNA;
  if (x < 0.0) return 0.0;
  return std::exp(-std::log(m) - x / m);
}

double exp_quantile(double p, double m) {
  if (dist_check_prob(p) || dist_check_positive(m)) return dNA;
  if (p == 1.0) return overflow();
  if (p == 0.0) return 0.0;
  return -m * log1p_rational(-p);
}

double extreme_cdf(double x, int upper) {
  if (IsNA(x)) return dNA;
  // exp(x) overflows a little above 709. The tail has long been 0 by then, as exp(-exp(x))
  // underflows from x of about 6.6.
  if (upper) return x > 709.0 ? 0.0 : std::exp(-std::exp(x));
  return x > 709.0 ? 1.0 : -std::expm1(-std::exp(x));
}

double extreme_pdf(double x) {
  if (IsNA(x)) return dNA;
  // Both ends are cut: on the left the density is about exp(x), near 1e-308 at -709, and on the
  // right exp(x) would overflow.
  if (std::fabs(x) > 709.0) return 0.0;
  return std::exp(x - std::exp(x));
}

double extreme_quantile(double p) {
  if (dist_check_prob(p)) return dNA;
  if (p == 0.0 || p == 1.0) return overflow();
  // Solves 1 - exp(-exp(x)) = p. For p = 0.3, -log(0.7) = 0.3567 and its logarithm is -1.0309.
  return std::log(-log1p_rational(-p));
}

double gamma_cdf(double x, double b, double c, int upper) {
  if (IsNA(x)) return dNA;
  if (x <= 0.0) return upper ? 1.0 : 0.0;
  return incgamma(c, x / b, upper);
}

double gamma_pdf(double x, double b, double c) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(b) || dist_check_positive(c)) return dNA;
  if (x <= 0.0) return 0.0;
  const double lg = log_gamma(c);
  if (IsNA(lg)) return dNA;
  // Summed as logarithms because x^(c-1), b^c and Gamma(c) can each overflow for a large shape
  // even when their quotient is moderate.
  return std::exp((c - 1.0) * std::log(x) - x / b - c * std::log(b) - lg);
}

double gamma_quantile(double p, double b, double c) {
  if (dist_check_positive(b) || dist_check_positive(c)) return dNA;
  // Solved for unit scale with the shape as first argument; b then scales the result.
  const double g = gammainc_inv(c, p);
  return IsNA(g) ? dNA : b * g;
}

// ---------------------------------------------------------------------------------------------
// Generalised error distribution

namespace {

// Both values depend on r alone and feed the scale term as well as the normalising constant, so
// they are computed once per call and handed down.
struct GedTerms {
  double lg1, lg3;  // log Gamma(1/r), log Gamma(3/r)
};

// On false at least one logarithm is NA and t must not be used.
bool ged_terms(double r, GedTerms& t) {
  t.lg3 = log_gamma(3.0 / r);
  t.lg1 = log_gamma(1.0 / r);
  return !IsNA(t.lg3) && !IsNA(t.lg1);
}

// g(x) = (|x| exp((lg3 - lg1)/2))^r, the exponent capped at log(DBL_MAX).
double ged_scale_term(double x, double r, const GedTerms& t) {
  // The logarithm below has no finite value at 0, while the term itself is 0 there.
  if (x == 0.0) return 0.0;
  // exp(lg3 - lg1) is the factor that brings the variance to 1. For r = 2 it is Gamma(1.5) /
  // Gamma(0.5) = 1/2, so g(x) = x^2 / 2, the exponent of the normal density.
  const double e = r * (std::log(std::fabs(x)) + (t.lg3 - t.lg1) / 2.0);
  const double cap = std::log(DBL_MAX);
  return e > cap ? cap : std::exp(e);
}

double ged_pdf_terms(double x, double r, const GedTerms& t) {
  // This is r / 2 times exp(lg3 / 2 - 1.5 lg1 - g(x)). At x = 0 and r = 2 it gives 0.3989, the
  // peak of the normal density.
  return std::exp(std::log(r) + t.lg3 / 2.0 - 1.5 * t.lg1 - ged_scale_term(x, r, t)) / 2.0;
}

// P(X > y) for y >= 0.
double ged_upper_half(double y, double r, const GedTerms& t) {
  if (y != 0.0) {
    // Capping the exponent at half of log(DBL_MAX), about 355, keeps e finite for incgamma however
    // large y is.
    const double h = std::min(r * (std::log(y) + (t.lg3 - t.lg1) / 2.0), 0.5 * std::log(DBL_MAX));
    const double e = std::exp(h);
    // incgamma gives the mass of both tails beyond y, and by symmetry half of it lies above y.
    if (e != 0.0) return 0.5 * incgamma(1.0 / r, e, 1);
  }
  // Reached when y is 0 or so small that e underflows. The area between 0 and y is then taken as a
  // rectangle, density times y.
  return 0.5 - ged_pdf_terms(y, r, t) * y;
}

}  // namespace

double ged_pdf(double x, double r) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(r)) return dNA;
  GedTerms t;
  if (!ged_terms(r, t)) return dNA;
  return ged_pdf_terms(x, r, t);
}

double ged_log_pdf(double x, double r) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(r)) return dNA;
  GedTerms t;
  if (!ged_terms(r, t)) return dNA;
  // Adds the terms directly rather than taking the logarithm of ged_pdf, whose result may have
  // underflowed. For r = 2 and x = 60 the density is 0 in double precision, but this gives about
  // -1800.9.
  return std::log(r) + std::log(0.5) + t.lg3 / 2.0 - 1.5 * t.lg1 - ged_scale_term(x, r, t);
}

double ged_cdf(double x, double r, int upper) {
  if (IsNA(x) || dist_check_positive(r)) return dNA;
  GedTerms t;
  if (!ged_terms(r, t)) return dNA;
  double v;
  // By symmetry both branches need only the tail beyond |x|. It is returned directly when it is
  // the one asked for and subtracted from 1 otherwise, so a small tail is not lost to
  // cancellation.
  if (upper)
    v = x >= 0.0 ? ged_upper_half(x, r, t) : 1.0 - ged_upper_half(-x, r, t);
  else
    v = x < 0.0 ? ged_upper_half(-x, r, t) : 1.0 - ged_upper_half(x, r, t);
  return IsNA(v) ? dNA : v;
}

double ged_quantile(double p, double r) {
  if (dist_check_prob(p) || dist_check_positive(r)) return dNA;
  if (p == 0.5) return 0.0;
  // Newton's method starts at the peak of the density. The distribution function flattens away
  // from 0 on either side, so in exact arithmetic the steps approach the root from the side of 0
  // without overshooting.
  double x = 0.0;
  for (int n = 1; n <= 200; n++) {
    const double d = ged_cdf(x, r, 0) - p;
    // An error that was pending before the call also ends the iteration here with NA.
    if (dist_error_pending() || IsNA(d)) return dNA;
    const double step = d / ged_pdf(x, r);
    const double xn = x - step;
    // After 30 iterations the tolerance is relaxed from one DBL_EPSILON to 1.2 and on to 35 at the
    // last, so rounding noise cannot keep the loop going. Iteration 200 returns its value
    // regardless.
    const double tol = n <= 30 ? DBL_EPSILON : DBL_EPSILON * (n - 25) / 5.0;
    if (std::fabs(d) <= tol || std::fabs(step / xn) <= tol || n == 200) return xn;
    x = xn;
  }
  return x;
}

// ---------------------------------------------------------------------------------------------
// Laplace, logistic, log-normal

double laplace_cdf(double x, int upper) {
  if (IsNA(x)) return dNA;
  // The far tail is computed directly: at x = 40 this gives about 2e-18, where 1 minus the lower
  // tail would be 0.
  if (upper) return x <= 0.0 ? 1.0 - std::exp(x) / 2.0 : std::exp(-x) / 2.0;
  return x <= 0.0 ? std::exp(x) / 2.0 : 1.0 - std::exp(-x) / 2.0;
}

double laplace_pdf(double x) {
  if (IsNA(x)) return dNA;
  return std::exp(-std::fabs(x)) / 2.0;
}

double laplace_quantile(double p) {
  if (dist_check_prob(p)) return dNA;
  if (p < 0.5) return checked_log(2.0 * p);
  // p = 1 leads to the logarithm of 0 here, as p = 0 does above, so both ends go through
  // checked_log.
  const double l = checked_log(2.0 * (1.0 - p));
  return IsNA(l) ? dNA : -l;
}

double logistic_cdf(double x, int upper) {
  if (IsNA(x)) return dNA;
  // Past this point exp(x) can be infinite, and e / (1 + e) would be NaN.
  if (x > 709.0) return upper ? 0.0 : 1.0;
  const double e = std::exp(x);
  return upper ? 1.0 / (1.0 + e) : e / (1.0 + e);
}

double logistic_pdf(double x) {
  const double F = logistic_cdf(x, 0);
  return IsNA(F) ? dNA : F - F * F;
}

double logistic_quantile(double p) {
  if (dist_check_prob(p)) return dNA;
  if (p == 1.0) return overflow();  // log of a division by zero
  // The quantile is the logarithm of the odds: p = 0.8 gives log(0.8 / 0.2) = log 4.
  return checked_log(p / (1.0 - p));
}

double lognorm_cdf(double x, double m, double s, int upper) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(s)) return dNA;
  if (x <= 0.0) return upper ? 1.0 : 0.0;
  return norm_cdf((std::log(x) - m) / s, upper);
}

double lognorm_pdf(double x, double m, double s) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(s)) return dNA;
  if (x <= 0.0) return 0.0;
  const double z = (std::log(x) - m) / s;
  return std::exp(-z * z / 2.0) * kInvSqrt2Pi / (x * s);
}

double lognorm_quantile(double p, double m, double s) {
  if (dist_check_positive(s)) return dNA;
  const double z = norm_quantile(p);
  // The normal quantile of the logarithm, transformed back. For p = 0.7, m = 0.3 and s = 0.8, z =
  // 0.5244 and exp(0.7195) = 2.0534.
  return IsNA(z) || IsNA(m) ? dNA : std::exp(z * s + m);
}

// ---------------------------------------------------------------------------------------------
// Pareto, uniform, Weibull, beta, Cauchy

double pareto_cdf(double x, double k, double a, int upper) {
  if (dist_check_positive(k) || dist_check_positive(a)) return dNA;
  if (IsNA(x)) return dNA;
  if (upper) return x < k ? 1.0 : std::pow(k / x, a);
  // The lower tail is 1 - (k / x)^a; pow_ratio_m1 supplies the power less 1 in one call, hence the
  // minus sign.
  return x < k ? 0.0 : -pow_ratio_m1(k, x, a);
}

double pareto_pdf(double x, double k, double a) {
  if (dist_check_positive(k) || dist_check_positive(a)) return dNA;
  if (IsNA(x)) return dNA;
  if (x < k) return 0.0;
  return std::pow(k, a) * a / std::pow(x, a + 1.0);
}

double pareto_quantile(double p, double k, double a) {
  if (dist_check_prob(p) || dist_check_positive(k) || dist_check_positive(a)) return dNA;
  if (p == 1.0) return overflow();
  // Inverts (k / x)^a = 1 - p. For p = 0.6, k = 1.5 and a = 2.5, 0.4^(-0.4) = 1.4427 and the
  // quantile is 2.164.
  return k * std::pow(1.0 - p, -1.0 / a);
}

namespace {
bool unif_limits_bad(double a, double b) {
  // Equality counts as bad because the callers divide by b - a or need a non-empty interval. They
  // test for NA first, so this comparison sees only actual values.
  if (a >= b) {
    dist_set_error_once(kErrUniformLimits);
    return true;
  }
  return false;
}
}  // namespace

double unif_cdf(double x, double a, double b, int upper) {
  if (IsNA(x) || IsNA(a) || IsNA(b)) return dNA;
  if (unif_limits_bad(a, b)) return dNA;
  if (x <= a) return upper ? 1.0 : 0.0;
  if (x >= b) return upper ? 0.0 : 1.0;
  return upper ? (b - x) / (b - a) : (x - a) / (b - a);
}

double unif_pdf(double x, double a, double b) {
  if (IsNA(x) || IsNA(a) || IsNA(b)) return dNA;
  if (unif_limits_bad(a, b)) return dNA;
  return x < a || x > b ? 0.0 : 1.0 / (b - a);
}

double unif_quantile(double p, double a, double b) {
  if (dist_check_prob(p)) return dNA;
  if (IsNA(a) || IsNA(b)) return dNA;
  if (unif_limits_bad(a, b)) return dNA;
  return a + p * (b - a);
}

double weib_cdf(double x, double m, double a, int upper) {
  if (dist_check_positive(a) || dist_check_positive(m)) return dNA;
  if (IsNA(x)) return dNA;
  if (upper) return x <= 0.0 ? 1.0 : std::exp(-std::pow(x / m, a));
  // expm1 serves the lower tail near 0, where (x / m)^a is small and 1 - exp would cancel.
  return x <= 0.0 ? 0.0 : -std::expm1(-std::pow(x / m, a));
}

double weib_pdf(double x, double m, double a) {
  if (dist_check_positive(a) || dist_check_positive(m)) return dNA;
  if (IsNA(x)) return dNA;
  if (x <= 0.0) return 0.0;
  return std::exp(std::log(a) - a * std::log(m) + (a - 1.0) * std::log(x) - std::pow(x / m, a));
}

double weib_quantile(double p, double m, double a) {
  if (dist_check_positive(a) || dist_check_positive(m) || dist_check_prob(p)) return dNA;
  if (p == 1.0) return overflow();
  if (p == 0.0) return 0.0;
  // This is m (-log(1 - p))^(1 / a) worked in logarithms, which is why p = 0 has returned already:
  // it would need log(0). For p = 0.8, m = 2 and a = 1.7 it gives 2.646.
  return std::exp((std::log(-std::log1p(-p)) + a * std::log(m)) / a);
}

double beta_pdf(double x, double a, double b) {
  if (IsNA(x)) return dNA;
  if (x <= 0.0 || x >= 1.0) return 0.0;
  const double lb = beta_log(a, b);
  if (IsNA(lb)) return dNA;
  return std::exp((a - 1.0) * std::log(x) + (b - 1.0) * std::log1p(-x) - lb);
}

double beta_quantile(double p, double a, double b) { return beta_inc_inv(p, a, b); }

double cauchy_quantile(double p, double b, double c) {
  if (dist_check_prob(p) || dist_check_positive(c)) return dNA;
  if (IsNA(b)) return dNA;
  // The median p = 0.5 maps to b, and the quartiles to b - c and b + c.
  return b + c * std::tan(kPi * (p - 0.5));
}

double bvnorm_pdf(double x, double y, double rho) {
  // Excluding |rho| >= 1 keeps om positive, as it is divided by and has its root taken below.
  if (IsNA(x) || IsNA(y) || IsNA(rho) || rho <= -1.0 || rho >= 1.0) return dNA;
  const double om = 1.0 - rho * rho;
  return std::exp(-(x * x + y * y - 2.0 * rho * x * y) / (2.0 * om)) * 0.15915494309189535 / std::sqrt(om);
}

// ---------------------------------------------------------------------------------------------
// Density derivatives

double norm_pdf_d1(double x) {
  if (IsNA(x)) return dNA;
  return -x * norm_pdf(x);
}

double norm_pdf_d2(double x) {
  if (IsNA(x)) return dNA;
  return (x * x - 1.0) * norm_pdf(x);
}

double logistic_pdf_d1(double x) {
  if (IsNA(x)) return dNA;
  if (x > 709.0) return 0.0;
  const double f = logistic_pdf(x);
  // f (1 + exp(x)) equals F, so this is f (1 - 2 F). At 0, f = 0.25 and F = 0.5, and the slope is
  // 0.
  return f * (1.0 - 2.0 * f * (1.0 + std::exp(x)));
}

double logistic_pdf_d2(double x) {
  if (IsNA(x)) return dNA;
  if (x > 709.0) return 0.0;
  const double f = logistic_pdf(x);
  // F rounds to 1 well before 709, for instance at x = 40, which makes f exactly 0; d1 * d1 / f
  // would then be 0 / 0.
  if (f == 0.0) return 0.0;
  const double d1 = logistic_pdf_d1(x), e = std::exp(x);
  // Product rule on f - 2 f^2 (1 + exp(x)), with the first part rewritten through d1 / f = 1 - 2 f
  // (1 + exp(x)).
  return d1 * d1 / f - 2.0 * f * ((1.0 + e) * d1 + e * f);
}

double extreme_pdf_d1(double x) {
  if (IsNA(x)) return dNA;
  if (x > 709.0) return 0.0;
  // The logarithm of the density is x - exp(x), whose derivative is the factor in brackets, so the
  // peak is at 0.
  return (1.0 - std::exp(x)) * extreme_pdf(x);
}

double extreme_pdf_d2(double x) {
  if (IsNA(x)) return dNA;
  if (x > 709.0) return 0.0;
  const double e = std::exp(x);
  return extreme_pdf_d1(x) * (1.0 - e) - e * extreme_pdf(x);
}

// ---------------------------------------------------------------------------------------------
// Quantile searches

double discrete_quantile_search(const std::function<double(double)>& F, double p, double hi, double lo) {
  if (IsNA(p) || IsNA(hi) || IsNA(lo) || dist_error_pending()) return dNA;
  // Throughout, g is F at hi and h is F at lo; whenever a bound moves its value must move with it,
  // as the final test relies on both.
  double g = F(hi), h = F(lo);
  if (IsNA(g) || IsNA(h)) return dNA;
  if (g == p) return hi;
  if (h == p) return lo;
  if (p > g) {
    for (int i = 0; i < 100 && p > g; i++) {
      lo = hi;
      h = g;
      // A positive hi doubles. For hi <= 0 the first term is 0, so hi + 1 ensures progress from 0,
      // and a negative hi such as -5 jumps to 0.
      hi = std::max(std::floor(std::fabs(hi) + hi), hi + 1.0);  // grows also from 0
      g = F(hi);
      if (IsNA(g)) return dNA;
    }
    if (g == p) return hi;
    if (p > g) return precision_loss();
  }
  if (p < h) {
    // 0 is treated as the bottom of the support: if F(0) already exceeds p, no smaller integer is
    // tried.
    if (lo == 0.0) return 0.0;
    for (int i = 0; i < 100 && p < h; i++) {
      hi = lo;
      g = h;
      // A lower bound of 8 goes to 0; from 0 it goes to -1, -2, -4, the minimum step of 1 keeping
      // it moving.
      lo = std::floor(lo - std::max(std::fabs(lo), 1.0));
      h = F(lo);
      if (IsNA(h)) return dNA;
    }
    if (h == p) return lo;
    if (p < h) return precision_loss();
  }
  // F may have recorded an error yet returned a value, so the state is checked again before
  // bisecting.
  if (dist_error_pending()) return dNA;
  for (int i = 0; i < 100; i++) {
    const double d = std::floor((hi - lo) / 2.0);
    // The floor makes d zero once the bounds are less than 2 apart, which is the normal end; the
    // negated test also stops on NaN.
    if (!(d > 0.0)) break;
    const double mid = lo + d, v = F(mid);
    if (IsNA(v)) return dNA;
    if (v == p) return mid;
    if (p < v) {
      hi = mid;
      g = v;
    } else {
      lo = mid;
      h = v;
    }
  }
  // Only adjacent bounds with F(lo) < p < F(hi) prove that hi is the smallest integer reaching p.
  // Exact matches have returned earlier.
  if (hi - lo == 1.0 && h < p && p < g) return hi;
  return precision_loss();
}

double continuous_quantile_search(const std::function<double(double)>& F, double p, double hi, double lo) {
  if (IsNA(p) || IsNA(hi) || IsNA(lo) || dist_error_pending()) return dNA;
  double g = F(hi), h = F(lo);
  if (IsNA(g) || IsNA(h)) return dNA;
  if (g == p) return hi;
  if (h == p) return lo;
  // The bracket moves by a fixed step, the size of the starting bound, and does not double: from
  // hi = 1 it tries 2, 3, 4 and so on.
  const double up_step = std::fabs(hi), down_step = std::fabs(lo);
  if (p > g) {
    for (int i = 0; i < 100 && p > g; i++) {
      lo = hi;
      h = g;
      hi += up_step;
      g = F(hi);
      if (IsNA(g)) return dNA;
    }
    if (g == p) return hi;
    if (p > g) return precision_loss();
  }
  if (p < h) {
    for (int i = 0; i < 100 && p < h; i++) {
      hi = lo;
      g = h;
      lo -= down_step;
      h = F(lo);
      if (IsNA(h)) return dNA;
    }
    if (h == p) return lo;
    if (p < h) return precision_loss();
  }
  if (dist_error_pending()) return dNA;
  for (int i = 0; i < 100 && (hi - lo) / 2.0 > 1e-8; i++) {
    const double mid = lo + (hi - lo) / 2.0, v = F(mid);
    if (IsNA(v)) return dNA;
    if (v == p) return mid;
    if (p < v) hi = mid; else lo = mid;
  }
  // The root lies between lo and hi, so the returned upper end is at most 2e-8 above it.
  if ((hi - lo) / 2.0 <= 1e-8) return hi;
  return precision_loss();
}

// ---------------------------------------------------------------------------------------------
// Binomial, negative binomial, Poisson

double binom_cdf(double x, double n, double p) {
  if (IsNA(x)) return dNA;
  if (dist_check_count(n, 1) || dist_check_prob(p)) return dNA;
  if (x < 0.0) return 0.0;
  // The order matters: with p = 1 and x >= n the answer is 1, and only below n does the next line
  // give 0. Past both, n - k is at least 1, so both beta parameters are positive.
  if (x >= n || p == 0.0) return 1.0;
  if (p == 1.0) return 0.0;
  const double k = std::floor(x);
  // Uses P(X <= k) = I(1 - p; n - k, k + 1). For k = 3, n = 10 and p = 0.3 this is I(0.7; 7, 4) =
  // 0.6496.
  return beta_inc(1.0 - p, n - k, k + 1.0, 0);
}

double binom_pdf(double x, double n, double p) {
  if (IsNA(x)) return dNA;
  if (dist_check_count(n, 1) || dist_check_prob(p)) return dNA;
  if (x != std::floor(x) || x < 0.0 || x > n) return 0.0;
  // Degenerate success probabilities: all mass on 0 or on n (the logarithms would be of 0).
  if (p == 0.0) return x == 0.0 ? 1.0 : 0.0;
  if (p == 1.0) return x == n ? 1.0 : 0.0;
  const double lc = binom_coef_log(n, x);
  if (IsNA(lc)) return dNA;
  return std::exp(x * std::log(p) + lc + (n - x) * std::log1p(-p));
}

double binom_quantile(double q, double n, double p) {
  if (dist_check_prob(q) || dist_check_count(n, 1) || dist_check_prob(p)) return dNA;
  if (p == 0.0 || q == 0.0) return 0.0;
  if (p == 1.0 || q == 1.0) return n;
  // If the mass at 0 alone exceeds q the quantile is 0, and the next line is the mirror case at n.
  // Neither needs a search.
  if (binom_pdf(0.0, n, p) > q) return 0.0;
  if (binom_pdf(n, n, p) > 1.0 - q) return n;
  // Normal approximation with a continuity correction. For q = 0.9, n = 100 and p = 0.3 it is
  // floor(5.87 + 0.5 + 30) = 36; lowering it by one gives the bracket [35, 36], which already
  // holds the answer 36.
  double t = std::floor(norm_quantile(q) * std::sqrt(n * p * (1.0 - p)) + 0.5 + n * p);
  if (IsNA(t)) return dNA;
  t = std::max(t - 1.0, 0.0);
  return discrete_quantile_search([n, p](double x) { return binom_cdf(x, n, p); }, q, std::min(t + 1.0, n), t);
}

namespace {
bool negbin_args_bad(double k, double p) {
  if (dist_check_positive(k) || dist_check_prob(p)) return true;
  // p = 0 passes the general probability check but is refused here, since the k-th success would
  // never come.
  if (p == 0.0) {
    dist_set_error_once(kErrProbability);
    return true;
  }
  return false;
}
}  // namespace

double negbin_cdf(double x, double k, double p) {
  if (IsNA(x)) return dNA;
  if (negbin_args_bad(k, p)) return dNA;
  if (x < 0.0) return 0.0;
  // The k-th success arrives within floor(x) failures with probability I(p; k, floor(x) + 1),
  // which also holds for a k that is not an integer.
  return beta_inc(p, k, std::floor(x) + 1.0, 0);
}

double negbin_pdf(double x, double k, double p) {
  if (IsNA(x)) return dNA;
  if (negbin_args_bad(k, p)) return dNA;
  if (x < 0.0 || x != std::floor(x)) return 0.0;
  if (p == 1.0) return x == 0.0 ? 1.0 : 0.0;  // no failures: log(1 - p) would be of 0
  const double a = log_gamma(x + k), b = log_gamma(k), c = log_gamma(x + 1.0);
  if (IsNA(a) || IsNA(b) || IsNA(c)) return dNA;
  // The coefficient is Gamma(x + k) / (Gamma(k) x!), taken in logarithms so that large counts do
  // not overflow.
  return std::exp(a - b - c + k * std::log(p) + x * log1p_rational(-p));
}

double negbin_quantile(double q, double k, double p) {
  if (dist_check_prob(q) || dist_check_positive(k) || dist_check_prob(p)) return dNA;
  if (q == 0.0 || q == 1.0 || p == 0.0) return overflow();
  if (p == 1.0) return 0.0;
  // g is the mean and s the standard deviation. For k = 3 and p = 0.4 they are 4.5 and 3.354, so q
  // = 0.75 gives floor(2.26 + 4.5) = 6, and the search starts one lower, at 5.
  const double g = (1.0 - p) * k / p, s = std::sqrt(g / p);
  double o = std::floor(s * norm_quantile(q) + g);
  if (IsNA(o)) return dNA;
  o = std::max(o - 1.0, 0.0);
  return discrete_quantile_search([k, p](double x) { return negbin_cdf(x, k, p); }, q, std::max(o, o + g), o);
}

double poisson_pdf(double x, double m) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(m)) return dNA;
  if (x < 0.0 || x != std::floor(x)) return 0.0;
  if (x == 0.0) return std::exp(-m);
  if (x == 1.0) return std::exp(std::log(m) - m);
  const double lf = factlog_fn(x);
  if (IsNA(lf)) return dNA;
  return std::exp(x * std::log(m) - m - lf);
}

double poisson_cdf(double x, double m) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(m)) return dNA;
  // The density already gives the answer here: 0 below 0 and exp(-m) at 0.
  if (x <= 0.0) return poisson_pdf(x, m);
  // The Poisson sum up to n equals the upper incomplete gamma ratio with shape n + 1 at m: for x =
  // 4 and m = 3, Q(5, 3) = 0.8153.
  return incgamma(std::floor(x + 1.0), m, 1);
}

double poisson_quantile(double q, double m) {
  if (dist_check_prob(q) || dist_check_positive(m)) return dNA;
  if (q == 0.0 || q == 1.0) return overflow();
  // For q = 0.8 and m = 3 this is floor(1.46 + 3) = 4, so the search gets [3, 4]; F(3) = 0.647 and
  // F(4) = 0.815 enclose q and 4 is returned without bisecting.
  double g = std::floor(norm_quantile(q) * std::sqrt(m) + m);
  if (IsNA(g)) return dNA;
  g = std::max(g - 1.0, 0.0);
  return discrete_quantile_search([m](double x) { return poisson_cdf(x, m); }, q, g + 1.0, g);
}
