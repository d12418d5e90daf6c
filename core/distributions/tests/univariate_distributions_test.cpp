// Reference values: scipy 1.10.1 (Debian's python3-scipy: gennorm for the GED with the
// unit-variance scale, gumbel_l for the extreme value minimum) and mpmath 1.2.1 (the bivariate
// normal by quadrature of phi(t) Phi((y - rho t)/sqrt(1 - rho^2)) at 30 digits).
#include <cmath>

#include "core/distributions/bivariate_normal.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/univariate_distributions.h"
#include "core/distributions/tests/dist_test_util.h"

namespace {

using Continuous = DistTest;
using Discrete = DistTest;
using QuantileSearch = DistTest;
using BivariateNormal = DistTest;

TEST_F(Continuous, ExponentialAndExtremeValue) {
  // Below the support the whole mass lies above x, so the upper tail is exactly 1.
  EXPECT_EQ(exp_cdf(-1, 2, 1), 1.0);
  // x / m = 2000 is past the 709 cut-off, where the upper tail is set to exactly 0.
  EXPECT_EQ(exp_cdf(2000, 1, 1), 0.0);
  EXPECT_TRUE(NearRel(exp_cdf(1, 2, 0), 1 - std::exp(-0.5), 1e-15));
  EXPECT_TRUE(NearRel(exp_pdf(1, 2), 0.5 * std::exp(-0.5), 1e-15));
  EXPECT_TRUE(NearRel(exp_quantile(0.3, 2), -2 * std::log(0.7), 1e-15));
  EXPECT_TRUE(IsNA(exp_quantile(1, 2)));
  // Each expected failure has its code taken before the next one is provoked. Later tests expect 0
  // after such a call, which would not hold if an earlier code were still pending.
  EXPECT_EQ(TakeError(), 60);
  EXPECT_TRUE(NearRel(extreme_cdf(0.5, 0), 0.807704354452035, 1e-15));
  // The reference is itself a subtraction leaving about 0.19, so its rounding error weighs more
  // and the tolerance is ten times wider.
  EXPECT_TRUE(NearRel(extreme_cdf(0.5, 1), 1 - 0.807704354452035, 1e-14));
  EXPECT_TRUE(NearRel(extreme_pdf(0.5), 0.31704192107794216, 1e-15));
  EXPECT_TRUE(NearRel(extreme_quantile(0.3), -1.0309304331587228, 1e-15));
  EXPECT_TRUE(IsNA(extreme_quantile(0)));
  EXPECT_EQ(TakeError(), 60);
}

TEST_F(Continuous, GammaWeibullLogNormalParetoBeta) {
  EXPECT_TRUE(NearRel(gamma_cdf(5, 2, 3.5, 0), 0.34003677030571755, 1e-13));
  EXPECT_TRUE(NearRel(gamma_pdf(5, 2, 3.5), 0.12204152134938741, 1e-13));
  EXPECT_TRUE(NearRel(gamma_quantile(0.3, 2, 3.5), 4.671330448981073, 1e-12));
  // At x = 0 both tails are returned as exact constants without a call to incgamma, which is why
  // EXPECT_EQ is used here.
  EXPECT_EQ(gamma_cdf(0, 1, 2, 1), 1.0);
  EXPECT_EQ(gamma_cdf(0, 1, 2, 0), 0.0);
  EXPECT_TRUE(NearRel(weib_cdf(1.5, 2, 1.7, 0), 0.4583866053886574, 1e-14));
  EXPECT_TRUE(NearRel(weib_pdf(1.5, 2, 1.7), 0.37640137947997077, 1e-14));
  EXPECT_TRUE(NearRel(weib_quantile(0.8, 2, 1.7), 2.646080611775615, 1e-14));
  EXPECT_TRUE(IsNA(weib_quantile(1, 2, 1.7)));
  EXPECT_EQ(TakeError(), 60);
  EXPECT_TRUE(NearRel(lognorm_cdf(2, 0.3, 0.8, 0), 0.6884402305450066, 1e-14));
  EXPECT_TRUE(NearRel(lognorm_pdf(2, 0.3, 0.8), 0.2209771804481137, 1e-14));
  EXPECT_TRUE(NearRel(lognorm_quantile(0.7, 0.3, 0.8), 2.053448161590956, 1e-14));
  EXPECT_EQ(lognorm_cdf(0, 0, 1, 1), 1.0);
  EXPECT_TRUE(NearRel(pareto_cdf(2, 1.5, 2.5, 0), 0.5128607103712532, 1e-14));
  EXPECT_TRUE(NearRel(pareto_cdf(2, 1.5, 2.5, 1), 1 - 0.5128607103712532, 1e-14));
  EXPECT_TRUE(NearRel(pareto_pdf(2, 1.5, 2.5), 0.6089241120359336, 1e-14));
  EXPECT_TRUE(NearRel(pareto_quantile(0.6, 1.5, 2.5), 2.1640498588608206, 1e-14));
  EXPECT_TRUE(NearRel(beta_pdf(0.3, 2.5, 3.5), 1.8297671231132155, 1e-13));
  EXPECT_EQ(beta_pdf(1.2, 2.5, 3.5), 0.0);
  // At p = 0.75 the tangent is taken of pi / 4, so the quantile is the location plus one scale
  // unit.
  EXPECT_TRUE(NearRel(cauchy_quantile(0.75, 0, 1), 1, 1e-15));
}

TEST_F(Continuous, GeneralisedError) {
  // The rows take both signs of x and shapes on either side of 2. With r = 2 the distribution is
  // the standard normal, so the row for 2.5 holds Phi(2.5).
  struct { double x, r, cdf, pdf; } cases[] = {
      {0.7, 1.0, 0.8142022707628807, 0.26275766854525834},
      {-1.2, 1.5, 0.10619412749438589, 0.16702577053168155},
      {2.5, 2.0, 0.9937903346742238, 0.017528300493568554},
      {0.3, 0.5, 0.7704841107800606, 0.4469208684379429},
      {-3.0, 3.0, 0.00010736049670810378, 0.0007242444002111386},
      {4.0, 1.2, 0.999045876659585, 0.0017080697180671498},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(NearRel(ged_cdf(c.x, c.r, 0), c.cdf, 1e-12)) << c.x << " " << c.r;
    // For x = 4 the upper tail is about 0.00095, so 1 - c.cdf loses some three digits. That is why
    // this tolerance is wider than the one for the lower tail.
    EXPECT_TRUE(NearRel(ged_cdf(c.x, c.r, 1), 1 - c.cdf, 1e-11)) << c.x << " " << c.r;
    EXPECT_TRUE(NearRel(ged_pdf(c.x, c.r), c.pdf, 1e-13)) << c.x << " " << c.r;
    EXPECT_TRUE(NearRel(ged_log_pdf(c.x, c.r), std::log(c.pdf), 1e-13)) << c.x << " " << c.r;
  }
  struct { double p, r, x; } quantiles[] = {
      {0.9, 1.0, 1.1380444617808732}, {0.2, 1.5, -0.7725396319343968},
      {0.975, 2.0, 1.9599639845400538}, {0.01, 0.8, -2.9098875600132517},
  };
  for (const auto& q : quantiles) EXPECT_TRUE(NearRel(ged_quantile(q.p, q.r), q.x, 1e-12)) << q.p;
  // At 0 the tail is computed as 0.5 minus the density times 0, so the result is exactly 0.5
  // whatever the shape.
  for (double r : {0.5, 1.0, 2.5}) EXPECT_EQ(ged_cdf(0, r, 0), 0.5);
  EXPECT_EQ(ged_quantile(0.5, 1.3), 0.0);
  for (double x : {-2.0, 0.0, 0.4, 3.0}) EXPECT_TRUE(NearRel(ged_pdf(x, 2), norm_pdf(x), 1e-14)) << x;
}

TEST_F(Continuous, LaplaceLogisticUniform) {
  EXPECT_TRUE(NearRel(laplace_cdf(-1, 0), std::exp(-1.0) / 2, 1e-15));
  EXPECT_TRUE(NearRel(laplace_cdf(1, 1), std::exp(-1.0) / 2, 1e-15));
  // The upper half uses -log(2 (1 - p)): for p = 0.9 that is -log(0.2) = log 5.
  EXPECT_TRUE(NearRel(laplace_quantile(0.9), std::log(5.0), 1e-15));
  EXPECT_TRUE(IsNA(laplace_quantile(0)));
  EXPECT_EQ(TakeError(), 64);  // log of zero
  // exp(800) overflows, and infinity over infinity would be NaN. These two lines hold the cut-off
  // that returns the limits instead.
  EXPECT_EQ(logistic_cdf(800, 0), 1.0);
  EXPECT_EQ(logistic_cdf(800, 1), 0.0);
  EXPECT_TRUE(NearRel(logistic_cdf(1, 0), 1 / (1 + std::exp(-1.0)), 1e-15));
  EXPECT_TRUE(NearRel(logistic_quantile(0.8), std::log(4.0), 1e-15));
  // Equal limits are refused as well as reversed ones, since the width b - a is a divisor.
  EXPECT_TRUE(IsNA(unif_cdf(0.5, 1, 1, 0)));
  EXPECT_EQ(TakeError(), 632);
  EXPECT_EQ(unif_cdf(0.25, 0, 1, 1), 0.75);
  EXPECT_EQ(unif_pdf(3, 0, 2), 0.0);
  EXPECT_EQ(unif_quantile(0.25, 2, 6), 3.0);
  EXPECT_TRUE(IsNA(bvnorm_pdf(0, 0, 1)));
  // A correlation of 1 yields NA but must leave no error behind.
  EXPECT_EQ(TakeError(), 0);
  EXPECT_EQ(bvnorm_pdf(0, 0, 0), 0.15915494309189535);
}

TEST_F(Continuous, DensityDerivativesMatchDifferences) {
  // The truncation error of a central difference is of order h^2 = 1e-10 and the rounding error
  // about 1e-16 / h = 1e-11, both well inside the tolerance of 1e-8.
  const double h = 1e-5;
  // Each row holds a density and its first two derivatives. The second derivative is checked
  // against differences of the first, so a wrong d1 can fail both checks.
  struct { double (*f)(double); double (*d1)(double); double (*d2)(double); } fams[] = {
      {norm_pdf, norm_pdf_d1, norm_pdf_d2},
      {logistic_pdf, logistic_pdf_d1, logistic_pdf_d2},
      {extreme_pdf, extreme_pdf_d1, extreme_pdf_d2},
  };
  for (const auto& fam : fams)
    for (double x : {-2.0, -0.3, 0.5, 1.7}) {
      EXPECT_NEAR(fam.d1(x), (fam.f(x + h) - fam.f(x - h)) / (2 * h), 1e-8) << x;
      EXPECT_NEAR(fam.d2(x), (fam.d1(x + h) - fam.d1(x - h)) / (2 * h), 1e-8) << x;
    }
  // At 710 exp(x) is infinite while the density is 0, and their product would be NaN. The
  // derivatives must return 0 before forming it.
  EXPECT_EQ(logistic_pdf_d1(710), 0.0);
  EXPECT_EQ(extreme_pdf_d2(710), 0.0);
}

TEST_F(Discrete, Binomial) {
  EXPECT_TRUE(NearRel(binom_cdf(3, 10, 0.3), 0.6496107184000002, 1e-13));
  EXPECT_TRUE(NearRel(binom_pdf(3, 10, 0.3), 0.26682793199999977, 1e-13));
  EXPECT_TRUE(NearRel(binom_cdf(310, 1000, 0.3), 0.7663050434203793, 1e-11));
  EXPECT_TRUE(NearRel(binom_pdf(300, 1000, 0.3), 0.027521003821268365, 1e-11));
  // The distribution function is a step function, so 2.7 counts the same outcomes as 2.
  EXPECT_EQ(binom_cdf(2.7, 5, 0.5), binom_cdf(2, 5, 0.5));
  EXPECT_EQ(binom_cdf(7, 5, 0.3), 1.0);
  // A density asked for between integers is 0, not an error.
  EXPECT_EQ(binom_pdf(2.5, 5, 0.3), 0.0);
  EXPECT_EQ(binom_quantile(0.5, 10, 0.5), 5.0);
  EXPECT_EQ(binom_quantile(0.9, 100, 0.3), 36.0);
  // Degenerate probabilities put all mass on one end.
  EXPECT_EQ(binom_pdf(0, 10, 0), 1.0);
  EXPECT_EQ(binom_pdf(10, 10, 1), 1.0);
  EXPECT_EQ(binom_pdf(3, 10, 1), 0.0);
  // The degenerate probabilities must be answered without setting an error, such as one from a
  // logarithm of 0.
  EXPECT_EQ(TakeError(), 0);
  EXPECT_TRUE(IsNA(binom_cdf(1, 4.5, 0.3)));
  EXPECT_EQ(TakeError(), 606);
}

TEST_F(Discrete, NegativeBinomialAndPoisson) {
  EXPECT_TRUE(NearRel(negbin_cdf(4, 3, 0.4), 0.5800960000000001, 1e-13));
  EXPECT_TRUE(NearRel(negbin_pdf(4, 3, 0.4), 0.1244160000000001, 1e-13));
  // The number of successes k need only be positive; 2.5 works because the coefficient is built
  // from gamma functions.
  EXPECT_TRUE(NearRel(negbin_pdf(5, 2.5, 0.3), 0.09718711801537472, 1e-13));
  EXPECT_EQ(negbin_quantile(0.75, 3, 0.4), 6.0);
  EXPECT_TRUE(IsNA(negbin_pdf(3, 2, 0)));
  EXPECT_EQ(TakeError(), 605);
  EXPECT_EQ(negbin_pdf(0, 2, 1), 1.0);
  EXPECT_TRUE(NearRel(poisson_cdf(4, 3), 0.8152632445237722, 1e-14));
  EXPECT_TRUE(NearRel(poisson_pdf(4, 3), 0.16803135574154085, 1e-14));
  EXPECT_TRUE(NearRel(poisson_cdf(240, 250), 0.2762274601578855, 1e-12));
  EXPECT_EQ(poisson_pdf(2.5, 3), 0.0);
  // At x = 0 the sum has one term, computed directly as exp(-m), so equality is exact.
  EXPECT_EQ(poisson_cdf(0, 3), std::exp(-3.0));
  EXPECT_EQ(poisson_quantile(0.8, 3), 4.0);
  // Here the normal approximation starts too low: it gives 241 and the bracket [240, 241], but
  // F(241) is still just below 0.3. The search must widen upward before it can settle on 242.
  EXPECT_EQ(poisson_quantile(0.3, 250), 242.0);
  EXPECT_TRUE(IsNA(poisson_quantile(0, 3)));
  EXPECT_EQ(TakeError(), 60);
}

TEST_F(QuantileSearch, FindsSmallestIntegerAndReportsFailure) {
  // Ten equal steps of 0.1 on 0 to 9, so the expected answers can be read off: F(2) = 0.3 and F(3)
  // = 0.4.
  auto F = [](double x) { return x < 0 ? 0.0 : std::min(1.0, std::floor(x + 1) / 10); };
  // The upper bound goes 1, 2, 4, leaving [2, 4]; the midpoint 3 has F = 0.4 and becomes the upper
  // end of the adjacent pair 2, 3.
  EXPECT_EQ(discrete_quantile_search(F, 0.35, 1, 0), 3.0);   // bracket grows upward
  // The lower bound falls from 8 to 0, then the midpoints 4, 2 and 1 each become the upper end.
  EXPECT_EQ(discrete_quantile_search(F, 0.15, 9, 8), 1.0);   // bracket grows downward
  EXPECT_EQ(discrete_quantile_search(F, 0.3, 9, 0), 2.0);    // exact hit
  // A constant F below p never brackets it, so all 100 expansions are used up and the error is 63.
  auto never = [](double) { return 0.1; };
  EXPECT_TRUE(IsNA(discrete_quantile_search(never, 0.5, 1, 0)));
  EXPECT_EQ(TakeError(), 63);
  auto logistic = [](double x) { return logistic_cdf(x, 0); };
  // F(1) = 0.73 is below 0.8, so the bracket moves to [1, 2]. The search returns the upper end of
  // a bracket at most 2e-8 wide, hence this tolerance.
  EXPECT_NEAR(continuous_quantile_search(logistic, 0.8, 1, -1), std::log(4.0), 2e-8);
}

TEST_F(BivariateNormal, GenzAgainstQuadrature) {
  // The correlations run from weak to nearly 1 in both signs. The first row has the closed form
  // 1/4 + asin(0.5) / (2 pi) = 1/3, and at 0.999 the result is practically the smaller margin,
  // Phi(-3).
  struct { double x, y, rho, p; } cases[] = {
      {0.0, 0.0, 0.5, 0.3333333333333333},
      {1.0, -0.5, 0.2, 0.2757558084962052},
      {-1.5, 2.0, -0.6, 0.05630149779212214},
      {0.3, 0.4, 0.95, 0.5868320497656611},
      {2.0, 1.0, -0.97, 0.8185946141203637},
      {-2.0, -3.0, 0.999, 0.0013498980316300946},
      {1.2, 1.2, -0.3, 0.7742343355338653},
      {-4.0, -4.0, 0.8, 5.067977556797519e-06},
  };
  for (const auto& c : cases) EXPECT_TRUE(NearRel(cbvnorm_eval(c.x, c.y, c.rho), c.p, 1e-13)) << c.x << " " << c.rho;
  EXPECT_TRUE(IsNA(cbvnorm_eval(0, 0, 1)));
  EXPECT_TRUE(IsNA(cbvnorm_eval(dNA, 0, 0.3)));
  EXPECT_EQ(TakeError(), 0);
  // Independence: the product of the margins.
  EXPECT_TRUE(NearRel(cbvnorm_eval(0.7, -0.2, 0), norm_cdf(0.7, 0) * norm_cdf(-0.2, 0), 1e-15));
}

}  // namespace
