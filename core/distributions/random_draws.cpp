/*
 * Draws from univariate distributions using the generator passed in, which is the only state
 * carried between calls. Most continuous draws put one uniform through a quantile function. The
 * discrete draws count trials or multiply uniforms when the expected count is small, and the
 * binomial and Poisson switch to rejection for larger ones, so the number of uniforms consumed
 * varies.
 */
#include "core/distributions/random_draws.h"

#include <algorithm>
#include <cmath>

#include "core/base/random_generators.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/gamma_beta.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/univariate_distributions.h"
#include "core/errors/error_codes.h"

namespace {
constexpr double kPi = 3.141592653589793;
}

double rnd_draw(RndGen& gen) { return gen.Uniform(); }
double runif_draw(double a, double b, RndGen& gen) { return unif_quantile(gen.Uniform(), a, b); }
double rnorm_draw(RndGen& gen) { return rndgen_normal(gen); }
double rbeta_draw(double a, double b, RndGen& gen) { return beta_quantile(gen.Uniform(), a, b); }
double rchisq_draw(double df, RndGen& gen) { return chisq_quantile(gen.Uniform(), df); }
double rexp_draw(double m, RndGen& gen) { return exp_quantile(gen.Uniform(), m); }
double rextreme_draw(RndGen& gen) { return extreme_quantile(gen.Uniform()); }
double rfdist_draw(double df1, double df2, RndGen& gen) { return fdist_quantile(gen.Uniform(), df1, df2); }
double rgamma_draw(double b, double c, RndGen& gen) { return gamma_quantile(gen.Uniform(), b, c); }
double rged_draw(double r, RndGen& gen) { return ged_quantile(gen.Uniform(), r); }
double rlaplace_draw(RndGen& gen) { return laplace_quantile(gen.Uniform()); }
double rlogistic_draw(RndGen& gen) { return logistic_quantile(gen.Uniform()); }
double rpareto_draw(double k, double a, RndGen& gen) { return pareto_quantile(gen.Uniform(), k, a); }
double rtdist_draw(double df, RndGen& gen) { return tdist_quantile(gen.Uniform(), df); }
double rweib_draw(double m, double a, RndGen& gen) { return weib_quantile(gen.Uniform(), m, a); }
double cauchy_draw(double location, double scale, RndGen& gen) {
  return cauchy_quantile(gen.Uniform(), location, scale);
}

double lognorm_draw(double m, double s, RndGen& gen) { return std::exp(rndgen_normal(gen) * s + m); }

double rndint_draw(double n, RndGen& gen) {
  if (dist_check_positive(n)) return dNA;
  double r;
  // Scales to n + 1 so that n itself can occur: for n = 5, a uniform of 0.99 gives floor(5.94) =
  // 5. A result of n + 1, possible at the top end, is drawn again.
  do {
    r = std::floor(gen.Uniform() * (n + 1.0));
  } while (r == n + 1.0);
  return r;
}

double binom_draw(double n, double p, RndGen& gen) {
  if (dist_check_count(n, 1) || dist_check_prob(p)) return dNA;
  // Works with the rarer outcome and mirrors the count at the end. For n = 10, p = 0.9 it counts
  // with q = 0.1, and a count of 2 is returned as 8.
  const double q = std::min(p, 1.0 - p);
  double count;
  if (n < 25.0) {
    count = 0.0;
    for (double i = 0; i < n; i += 1.0)
      if (gen.Uniform() < q) count += 1.0;
  } else {
    const double g = n * q;
    if (g < 1.0) {
      // Product of uniforms: the count is the number of factors before it falls below e^-g.
      const double limit = std::exp(-g);
      double t = 1.0, i = 0.0;
      for (; i <= n; i += 1.0) {
        t *= gen.Uniform();
        if (t < limit) break;
      }
      // The loop can finish with i = n + 1, so the count is capped at n.
      count = std::min(i, n);
    } else {
      // Rejection from a Lorentzian envelope.
      const double s = std::sqrt(2.0 * g * (1.0 - q));
      const double c = log_gamma(n + 1.0);
      const double lq = std::log(q), lq1 = std::log1p(-q);
      for (;;) {
        // The tangent of a uniform angle is a standard Cauchy variate, which the next line scales
        // by s and centres on the mean g.
        const double y = std::tan(kPi * gen.Uniform());
        double e = s * y + g;
        // Keeps the floored value within 0..n, so the log gamma arguments below stay at 1 or more.
        if (e < 0.0 || e >= n + 1.0) continue;
        e = std::floor(e);
        // The acceptance ratio is the binomial probability of e over the envelope; working in logs
        // keeps the factorials from overflowing.
        const double t = 1.2 * s * (1.0 + y * y) *
                         std::exp(c - log_gamma(e + 1.0) - log_gamma(n - e + 1.0) + e * lq + (n - e) * lq1);
        if (gen.Uniform() <= t) {
          count = e;
          break;
        }
      }
    }
  }
  return q != p ? n - count : count;
}

double poisson_draw(double m, RndGen& gen) {
  if (dist_check_positive(m)) return dNA;
  if (m < 12.0) {
    // Counts the uniforms multiplied in before the product drops to e^-m. For m = 1 the limit is
    // 0.368: uniforms 0.8 and 0.4 give 0.8, then 0.32, so the result is 1.
    const double L = std::exp(-m);
    double t = gen.Uniform(), k = 0.0;
    while (L < t) {
      k += 1.0;
      t *= gen.Uniform();
    }
    return k;
  }
  const double s = std::sqrt(2.0 * m), lm = std::log(m);
  // The log Poisson weight at the mean, computed once; subtracting it in the loop makes the
  // acceptance ratio relative to the weight there.
  const double g = m * lm - log_gamma(m + 1.0);
  for (;;) {
    const double y = std::tan(kPi * gen.Uniform());
    double e = s * y + m;
    if (e < 0.0) continue;
    e = std::floor(e);
    const double t = 0.9 * (1.0 + y * y) * std::exp(e * lm - log_gamma(e + 1.0) - g);
    if (gen.Uniform() <= t) return e;
  }
}

double negbin_draw(double k, double p, RndGen& gen) {
  if (dist_check_positive(k) || dist_check_prob(p)) return dNA;
  // With p = 0 no success could occur, so this is refused before the loop.
  if (p == 0.0) {
    dist_set_error_once(kErrProbability);
    return dNA;
  }
  // Bernoulli trials until k successes; a success probability so small that the count would
  // run past 1e9 failures is reported instead of looping for hours.
  double failures = 0.0, successes = 0.0;
  // A fractional k is rounded up in effect: k = 2.5 stops at the third success.
  while (successes < k) {
    if (gen.Uniform() > p) {
      failures += 1.0;
      if (failures > 1e9) {
        dist_set_error_once(kErrMathPrecision);
        return dNA;
      }
    } else {
      successes += 1.0;
    }
  }
  return failures;
}
