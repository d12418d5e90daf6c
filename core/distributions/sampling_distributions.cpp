/*
 * Computes densities, tail probabilities and quantiles of four sampling distributions, and
 * p-values built on them. The normal functions rest on the error function, chi-square on the
 * incomplete gamma function, and t and F on the incomplete beta function. Very large degrees of
 * freedom are capped, and the result is then interpolated towards the limiting normal or
 * chi-square law. Invalid or NA input gives dNA, and intermediate results are tested for NA before
 * further use. A requested upper tail is mostly computed directly rather than as 1 minus the lower
 * one, which keeps small p-values accurate.
 */
#include "core/distributions/sampling_distributions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/incomplete_gamma.h"
#include "core/distributions/special_kernels.h"
#include "core/errors/error_codes.h"

namespace {
constexpr double kLn2 = 0.6931471805599453;
constexpr double kInvSqrt2Pi = 0.3989422804014327;
constexpr double kLnPi = 1.1447298858494002;
constexpr double kDblMin = 2.2250738585072014e-308;

// For results that are infinite or too large for a double: records the error and hands back the NA
// to return.
double overflow() {
  dist_set_error_once(kErrMathOverflow);
  return dNA;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Normal

double erfc_rational(double x, int kind) { return erf_core(x, kind); }

double norm_pdf(double x) {
  if (IsNA(x)) return dNA;
  const double c = -x * x / 2.0;
  // exp(-708) is about 3e-308, close to the smallest normal double, so the density is cut to 0
  // from about |x| = 37.6.
  return c > -708.0 ? std::exp(c) * kInvSqrt2Pi : 0.0;
}

// Both tails are half an erfc, with the sign of the argument choosing the side. No tail is formed
// as 1 minus the other, so a tail far below 1e-16 keeps its digits.
double norm_cdf(double x, int upper) {
  if (IsNA(x)) return dNA;
  static const double c = 1.0 / std::sqrt(2.0);
  return upper ? 0.5 * erf_core(c * x, 1) : 0.5 * erf_core(-c * x, 1);
}

double norm_quantile(double p) {
  if (dist_check_prob(p)) return dNA;
  // The logarithm of a zero tail would make r infinite below and the ratio of polynomials NaN.
  if (p == 0.0 || p == 1.0) return dNA;
  static const double a[8] = {3.3871328727963666080e0, 1.3314166789178437745e2,
                              1.9715909503065514427e3, 1.3731693765509461125e4,
                              4.5921953931549871457e4, 6.7265770927008700853e4,
                              3.3430575583588128105e4, 2.5090809287301226727e3};
  static const double b[8] = {1.0, 4.2313330701600911252e1, 6.8718700749205790830e2,
                              5.3941960214247511077e3, 2.1213794301586595867e4,
                              3.9307895800092710610e4, 2.8729085735721942674e4,
                              5.2264952788528545610e3};
  static const double c[8] = {1.42343711074968357734e0, 4.63033784615654529590e0,
                              5.76949722146069140550e0, 3.64784832476320460504e0,
                              1.27045825245236838258e0, 2.41780725177450611770e-1,
                              2.27238449892691845833e-2, 7.74545014278341407640e-4};
  static const double d[8] = {1.0, 2.05319162663775882187e0, 1.67638483018380384940e0,
                              6.89767334985100004550e-1, 1.48103976427480074590e-1,
                              1.51986665636164571966e-2, 5.47593808499534494600e-4,
                              1.05075007164441684324e-9};
  static const double e[8] = {6.65790464350110377720e0, 5.46378491116411436990e0,
                              1.78482653991729133580e0, 2.96560571828504891230e-1,
                              2.65321895265761230930e-2, 1.24266094738807843860e-3,
                              2.71155556874348757815e-5, 2.01033439929228813265e-7};
  static const double f[8] = {1.0, 5.99832206555887937690e-1, 1.36929880922735805310e-1,
                              1.48753612908506148525e-2, 7.86869131145613259100e-4,
                              1.84631831751005468180e-5, 1.42151175831644588870e-7,
                              2.04426310338993978564e-15};
  // Evaluates a polynomial of degree 7 in r; the coefficient at index i belongs to r^i.
  auto horner = [](const double* k, double r) {
    double s = k[7];
    for (int i = 6; i >= 0; i--) s = s * r + k[i];
    return s;
  };
  const double q = p - 0.5;
  // The central range is p from 0.075 to 0.925. The constant 0.180625 is 0.425 squared, so r runs
  // from 0 at the edges to 0.180625 at the median, and the factor q makes the result odd around p
  // = 0.5.
  if (std::fabs(q) <= 0.425) {
    const double r = 0.180625 - q * q;
    return q * horner(a, r) / horner(b, r);
  }
  // The tails work on the smaller of p and 1 - p, and the sign is restored at the end. The split
  // at r = 5 corresponds to a tail of exp(-25), about 1.4e-11.
  double r = std::sqrt(-std::log(std::min(p, 1.0 - p)));
  double z;
  if (r <= 5.0) {
    r -= 1.6;
    z = horner(c, r) / horner(d, r);
  } else {
    r -= 5.0;
    z = horner(e, r) / horner(f, r);
  }
  return q < 0.0 ? -z : z;
}

// ---------------------------------------------------------------------------------------------
// Chi-square

double chisq_pdf(double x, double df) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(df)) return dNA;
  if (x <= 0.0) return 0.0;
  const double h = df / 2.0;
  const double lg = log_gamma(h);
  if (IsNA(lg)) return dNA;
  // Summing logarithms avoids overflow of the separate factors: the gamma function itself leaves
  // the double range for arguments above about 171.
  return std::exp((h - 1.0) * std::log(x) - x / 2.0 - h * kLn2 - lg);
}

double chisq_cdf(double x, double df, int upper) {
  if (dist_check_positive(df)) return dNA;
  if (IsNA(x)) return dNA;
  if (x < 0.0) return upper ? 1.0 : 0.0;
  // A chi-square variable with df degrees of freedom is twice a gamma variable of shape df / 2,
  // hence both halvings. From 1e14 on, the normal law with mean df and variance 2 df takes over.
  if (df < 1e14) return incgamma(df / 2.0, x / 2.0, upper);
  return norm_cdf((x - df) / std::sqrt(2.0 * df), upper);
}

double chisq_pvalue(double x, double df) { return chisq_cdf(x, df, 1); }

// Picks one of three starting values by the size of df and p, refines it with Taylor steps on P(x)
// = p, and falls back on the inverse incomplete gamma function if those steps do not settle.
double chisq_quantile(double p, double df) {
  if (dist_check_prob(p) || dist_check_positive(df)) return dNA;
  if (p == 1.0) return overflow();
  if (p == 0.0) return 0.0;
  if (df >= 1e14) return norm_quantile(p) * std::sqrt(df) * std::sqrt(2.0) + df;
  const double xx = df / 2.0, c = xx - 1.0;
  const double g = log_gamma(xx);
  if (IsNA(g)) return dNA;

  double ch;
  // Small df or a small p: for p = 0.01 the bound is 5.71, so df = 5 starts here. The start
  // inverts the leading term of the lower tail series.
  if (df < -1.24 * std::log(p)) {
    // (p xx exp(g + xx ln 2))^(1/xx), formed on the log scale so that it cannot overflow.
    ch = std::exp((std::log(p) + std::log(xx) + g + xx * kLn2) / xx);
    if (IsNA(ch)) return dNA;
    // At so small a value the leading term alone is accurate enough, and no refinement is made.
    if (ch < 5e-7) return ch;
  } else if (df > 0.32) {
    // Wilson and Hilferty: the cube root of x / df is nearly normal with mean 1 - 2/(9 df) and
    // variance 2/(9 df); p1 is that variance.
    const double x = norm_quantile(p), p1 = 0.222222 / df;
    ch = df * std::pow(x * std::sqrt(p1) + 1.0 - p1, 3);
    if (IsNA(ch)) return dNA;
    // Far in the upper tail the start comes from the tail's leading term instead. For df = 2 both
    // c and g are 0, and it reduces to -2 ln(1 - p), the exact quantile.
    if (ch > 2.2 * df + 6.0) ch = -2.0 * (log1p_rational(-p) - c * std::log(ch / 2.0) + g);
  } else {
    // Remaining small df: a rational approximation of the upper tail is solved by Newton steps to
    // about 1 percent, which is enough for a start.
    ch = 0.4;
    const double a = log1p_rational(-p);
    double q;
    int steps = 0;
    do {
      q = ch;
      const double p1 = 1.0 + ch * (4.67 + ch);
      const double p2 = ch * (6.73 + ch * (6.66 + ch));
      const double t = -0.5 + (4.67 + 2.0 * ch) / p1 - (6.73 + ch * (13.32 + 3.0 * ch)) / p2;
      ch -= (1.0 - std::exp(a + g + ch / 2.0 + c * kLn2) * p2 / p1) / t;
      if (++steps > 1000 || std::isnan(ch)) {
        dist_set_error_once(kErrMathPrecision);
        return dNA;
      }
    } while (std::fabs(q / ch - 1.0) > 0.01);
  }

  for (int step = 0; step < 50; step++) {
    if (!(ch > 0.0) || !std::isfinite(ch)) break;  // a step left the domain
    const double q = ch, p1 = ch / 2.0;
    const double P = incgamma(xx, p1, 0);
    if (IsNA(P)) break;
    const double p2 = p - P;
    // t is the remaining error in p divided by the density at ch, which is the plain Newton step;
    // s1 to s6 add the higher Taylor terms.
    const double t = p2 * std::exp(xx * kLn2 + g + p1 - c * std::log(ch));
    const double b = t / ch, a = t / 2.0 - b * c;
    const double s1 = (210.0 + a * (140.0 + a * (105.0 + a * (84.0 + a * (70.0 + 60.0 * a))))) / 420.0;
    const double s2 = (420.0 + a * (735.0 + a * (966.0 + a * (1141.0 + 1278.0 * a)))) / 2520.0;
    const double s3 = (210.0 + a * (462.0 + a * (707.0 + 932.0 * a))) / 2520.0;
    const double s4 = (252.0 + a * (672.0 + 1182.0 * a) + c * (294.0 + a * (889.0 + 1740.0 * a))) / 5040.0;
    const double s5 = (84.0 + 2264.0 * a + c * (1175.0 + 606.0 * a)) / 2520.0;
    const double s6 = (120.0 + c * (346.0 + 127.0 * c)) / 5040.0;
    ch += t * (1.0 + t * s1 / 2.0 - b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
    if (std::isnan(ch)) break;
    if (std::fabs(q / ch - 1.0) <= 5e-7) return ch;
  }
  // The Taylor steps diverge far in the lower tail for moderate df. An unconverged step is no
  // quantile: solve P(df/2, x/2) = p by the inverse incomplete gamma instead, and report a
  // failure when that does not satisfy the equation either.
  const double x = 2.0 * gammainc_inv(xx, p);
  if (!IsNA(x) && !dist_error_pending()) {
    const double check = incgamma(xx, x / 2.0, 0);
    // The tolerance is relative to p, so a tiny p is held to the same number of digits: for p =
    // 1e-20 the difference may be at most 1e-30.
    if (!IsNA(check) && std::fabs(check - p) <= 1e-10 * p) return x;
  }
  dist_set_error_once(kErrMathPrecision);
  return dNA;
}

// ---------------------------------------------------------------------------------------------
// Student t

double tdist_pdf(double t, double df) {
  if (dist_check_positive(df)) return dNA;
  if (IsNA(t)) return dNA;
  const double g = t * t / df;
  // For small g the sum 1 + g drops digits of g. The two-term series omits about g^3 / 3, at most
  // 3e-16 below the switch at 1e-5.
  const double L = std::fabs(g) >= 1e-5 ? std::log(1.0 + g) : g - g * g / 2.0;
  double h = (df + 1.0) * L;
  // The two log-gamma values grow with df while their difference stays small, so subtracting them
  // loses digits. For large df the whole expression tends to ln 2, which the other branch uses.
  if (df < 1e7)
    h += std::log(df) + 2.0 * (lgamma_rational(df / 2.0) - lgamma_rational(df / 2.0 + 0.5));
  else
    h += kLn2;
  const double l = -(h + kLnPi) / 2.0;
  if (IsNA(l)) return dNA;
  if (l < -708.0) return 0.0;
  if (l > 709.0) return overflow();
  return std::exp(l);
}

double tdist_cdf(double t, double df, int upper) {
  if (IsNA(t)) return dNA;
  if (dist_check_count(df, 0)) return dNA;
  // Close to 0 the beta argument g would be so near 1 that t is lost in it, so the distribution
  // function is replaced by its tangent at 0.
  if (std::fabs(t) < 0.01) {
    if (t == 0.0) return 0.5;
    const double f0 = tdist_pdf(0.0, df);
    if (IsNA(f0)) return dNA;
    return upper ? 0.5 - f0 * t : 0.5 + f0 * t;
  }
  // The cap keeps g at or below 1e5 / (1e5 + 1), away from the rounding near 1. With t = 2 it is
  // 4e5.
  const double f = std::min(df, 1e5 * t * t);
  const double g = f / (f + t * t);
  double r;
  // The beta integral at g is P(|T| > |t|). The tail holding more than half the mass is 0.5 plus
  // half its complement; the other tail is half the integral.
  const bool major = (upper && t < 0.0) || (!upper && t >= 0.0);
  if (major) {
    const double ic = beta_inc(g, f / 2.0, 0.5, 1);
    if (IsNA(ic)) return dNA;
    r = 0.5 + 0.5 * ic;
  } else {
    const double i = beta_inc(g, f / 2.0, 0.5, 0);
    if (IsNA(i)) return dNA;
    r = 0.5 * i;
  }
  // Interpolates linearly in 1/df between the value at f and the normal limit. With t = 2 and df =
  // 8e5, f is 4e5 and the two values are averaged.
  if (f < df) {
    const double n = norm_cdf(t, upper);
    r = (r - n) * (f / df) + n;
  }
  return r;
}

double tdist_pvalue2(double t, double df) {
  const double r = tdist_cdf(std::fabs(t), df, 1);
  return IsNA(r) ? dNA : 2.0 * r;
}

double tdist_quantile(double p, double df) {
  if (dist_check_prob(p) || dist_check_positive(df)) return dNA;
  if (p == 0.5) return 0.0;
  if (p == 0.0 || p == 1.0) return dNA;
  const double f = std::min(df, 1e5);
  bool swapped = false;
  // Solves for the beta argument whose two-sided tail is twice the smaller of p and 1 - p. Without
  // a swap x stands for f / (f + t^2); with one it stands for the complement t^2 / (f + t^2). This
  // is why the two branches invert different formulas.
  const double x = beta_inc_inv(2.0 * std::min(p, 1.0 - p), f / 2.0, 0.5, &swapped);
  if (IsNA(x)) return dNA;
  double t;
  if (swapped) {
    if (!(x < 1.0)) return dNA;
    t = std::sqrt(x * f / (1.0 - x));
  } else {
    if (!(x >= kDblMin)) return dNA;
    t = std::sqrt((1.0 - x) * f / x);
  }
  if (p <= 0.5) t = -t;
  // The same interpolation in 1/df as in tdist_cdf, here applied to the quantile.
  if (df > f) {
    const double z = norm_quantile(p);
    t = (t - z) * (f / df) + z;
  }
  return t;
}

// ---------------------------------------------------------------------------------------------
// F

double fdist_pdf(double x, double df1, double df2) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(df1) || dist_check_positive(df2)) return dNA;
  if (x <= 0.0) return 0.0;
  const double D = log_gamma((df1 + df2) / 2.0) - log_gamma(df1 / 2.0) - log_gamma(df2 / 2.0) +
                   (df2 / 2.0) * std::log(df2) + (df1 / 2.0) * std::log(df1) +
                   (df1 / 2.0 - 1.0) * std::log(x) - ((df1 + df2) / 2.0) * std::log(df1 * x + df2);
  // One test after the sum covers a failure in any of the three log-gamma calls.
  if (dist_error_pending() || IsNA(D)) return dNA;
  if (D < -708.0) return 0.0;
  if (D > 709.0) return overflow();
  return std::exp(D);
}

double fdist_cdf(double x, double df1, double df2, int upper) {
  if (IsNA(x)) return dNA;
  if (dist_check_positive(df1) || dist_check_positive(df2)) return dNA;
  if (x <= 0.0) return upper ? 1.0 : 0.0;
  // With both parameters large, F is treated as normal; h is its mean and s its standard
  // deviation, both of which need df2 above 4.
  if (df1 >= 1e6 && df2 >= 1e6) {
    const double h = df2 / (df2 - 2.0);
    const double s = std::sqrt(2.0 * (df1 + df2 - 2.0) / ((df2 - 4.0) * df1)) * h;
    return norm_cdf((x - h) / s, upper);
  }
  // Each parameter is capped at 1e5 times the other, so at most one cap can take effect. With df1
  // = 1e9 and df2 = 10, m1 becomes 1e6.
  const double m1 = std::min(df1, 1e5 * df2), m2 = std::min(df2, 1e5 * df1);
  // The upper tail is I_y(m2/2, m1/2) with y = m2/(m1 x + m2), the lower tail its complement,
  // I_z(m1/2, m2/2) with z = 1 - y: each formed from the argument that is exact near its end,
  // so that a small lower tail is not lost to the rounding of y near 1.
  double r = upper ? beta_inc(m2 / (m1 * x + m2), m2 / 2.0, m1 / 2.0, 0)
                   : beta_inc(m1 * x / (m1 * x + m2), m1 / 2.0, m2 / 2.0, 0);
  if (IsNA(r)) return dNA;
  // As df1 grows without bound, F tends to df2 divided by a chi-square variable with df2 degrees
  // of freedom. A large F then means a small chi-square, so the tail flag is reversed.
  if (df1 > m1 && r > 0.0 && r < 1.0) {
    const double o = chisq_cdf(df2 / x, df2, upper ? 0 : 1);
    if (IsNA(o)) return dNA;
    r = (r - o) * (m1 / df1) + o;
  }
  if (df2 > m2 && r > 0.0 && r < 1.0) {
    // Here the denominator tends to 1, so F times df1 tends to chi-square with df1 degrees of
    // freedom and the tail keeps its direction.
    const double o = chisq_cdf(x * df1, df1, upper);
    if (IsNA(o)) return dNA;
    r = (r - o) * (m2 / df2) + o;
  }
  return r;
}

double fdist_pvalue(double x, double df1, double df2) { return fdist_cdf(x, df1, df2, 1); }

double fdist_quantile(double p, double df1, double df2) {
  if (dist_check_prob(p) || dist_check_positive(df1) || dist_check_positive(df2)) return dNA;
  if (p == 1.0) return overflow();
  if (p == 0.0) return 0.0;
  if (df1 > 1e6 && df2 > 1e6) {
    const double g = df2 / (df2 - 2.0);
    const double h = std::sqrt(2.0 * (df1 + df2 - 2.0) / ((df2 - 4.0) * df1)) * g;
    return norm_quantile(p) * h + g;
  }
  // The branch above has taken the case of both parameters over 1e6, so at most one of these caps
  // changes anything.
  const double g1 = std::min(df1, 1e6), g2 = std::min(df2, 1e6);
  bool swapped = false;
  const double x = beta_inc_inv(p, g1 / 2.0, g2 / 2.0, &swapped);
  if (IsNA(x)) return dNA;
  const double F = swapped ? (g2 / g1) * (1.0 - x) / x : (g2 / g1) * x / (1.0 - x);
  if (df1 > g1) {
    // The limiting F falls as the chi-square in its denominator rises, so its p quantile uses the
    // chi-square quantile at 1 - p.
    const double m = chisq_quantile(1.0 - p, df2);
    if (IsNA(m)) return dNA;
    return (F - df2 / m) * (g1 / df1) + df2 / m;
  }
  if (df2 > g2) {
    const double m = chisq_quantile(p, df1);
    if (IsNA(m)) return dNA;
    return (F - m / df1) * (g2 / df2) + m / df1;
  }
  return F;
}

// ---------------------------------------------------------------------------------------------
// Test p-values

double ttest_pvalue(double coef, double se, double df, double* t, int type) {
  // Set before the first return so that the caller's variable is defined on every path.
  if (t) *t = dNA;
  if (IsNA(coef)) return dNA;
  if (dist_check_count(se, 0)) return dNA;
  const double tv = se > 0.0 ? coef / se : dNA;
  if (t) *t = tv;
  // With a zero standard error there is no ratio to test: a non-zero coefficient gives 0 and a
  // zero one gives 1, whatever the type, while *t stays NA.
  if (se == 0.0) return coef != 0.0 ? 0.0 : 1.0;
  switch (type) {
    case 0: return tdist_pvalue2(tv, df);
    case 1: return tdist_cdf(tv, df, 1);
    case 2: return tdist_cdf(tv, df, 0);
    default: return dNA;
  }
}

// Follows ttest_pvalue step by step, including the zero standard error, but refers the ratio to
// the normal law.
double ztest_pvalue(double coef, double se, double* z, int type) {
  if (z) *z = dNA;
  if (IsNA(coef)) return dNA;
  if (dist_check_count(se, 0)) return dNA;
  const double zv = se > 0.0 ? coef / se : dNA;
  if (z) *z = zv;
  if (se == 0.0) return coef != 0.0 ? 0.0 : 1.0;
  switch (type) {
    // Doubles the lower tail at -|z|, which stays accurate where 1 minus a probability near 1
    // would round to 0.
    case 0: return 2.0 * norm_cdf(-std::fabs(zv), 0);
    case 1: return norm_cdf(zv, 1);
    case 2: return norm_cdf(zv, 0);
    default:
      dist_set_error_once(kErrInternal);
      return dNA;
  }
}
