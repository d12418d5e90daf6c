// Studentized range distribution and quantile against published table values and closed forms;
// the multivariate gamma function against its product form.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/dist_checks.h"
#include "core/distributions/dist_dispatch.h"
#include "core/distributions/multivariate.h"
#include "core/distributions/sampling_distributions.h"
#include "core/distributions/studentized_range.h"
#include "platform/tabrixcommon/na.h"

namespace {

class StudentizedRangeTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

// Upper 5% and 1% points q(1 - alpha; k means, df) of the classical studentized range tables
// (Harter 1960, as reprinted in standard statistical tables), three decimals.
struct TablePoint {
  double p, means, df, q;
};
constexpr TablePoint kTable[] = {
    {0.95, 3, 10, 3.877}, {0.95, 3, 20, 3.578}, {0.95, 5, 20, 4.232}, {0.95, 10, 30, 4.824},
    {0.99, 3, 10, 5.270}, {0.95, 4, 60, 3.737},
};

TEST_F(StudentizedRangeTest, QuantilesMatchPublishedTables) {
  for (const auto& c : kTable) {
    EXPECT_NEAR(tukey_quantile(c.p, 1, c.means, c.df, 0), c.q, 1.5e-3) << c.means << " " << c.df;
    EXPECT_NEAR(tukey_quantile(1 - c.p, 1, c.means, c.df, 1), c.q, 1.5e-3) << c.means << " " << c.df;
    EXPECT_EQ(ErrorCode(), 0);
  }
}

TEST_F(StudentizedRangeTest, DistributionFunctionAtTablePoints) {
  for (const auto& c : kTable) {
    EXPECT_NEAR(tukey_cdf(c.q, 1, c.means, c.df, 0), c.p, 3e-4) << c.means << " " << c.df;
    EXPECT_NEAR(tukey_cdf(c.q, 1, c.means, c.df, 1), 1 - c.p, 3e-4) << c.means << " " << c.df;
  }
  EXPECT_NEAR(tukey_cdf(3.5, 1, 3, 20, 0), 0.9441, 1e-3);
}

// Values computed once with R 4.2 (Debian r-base-core): ptukey(q, nmeans, df, nranges, lower.tail)
// and qtukey(p, nmeans, df, nranges). R's inner integral uses a 12-point rule, ours 16 points.
TEST_F(StudentizedRangeTest, AgreesWithAnIndependentImplementation) {
  struct Cdf {
    double q, rr, cc, df;
    int upper;
    double expected;
  };
  const Cdf cdfs[] = {
      {3.5, 1, 3, 20, 0, 0.944108150917941},  {2.5, 2, 4, 15, 0, 0.478484091562991},
      {4.0, 1, 6, 40, 1, 0.0733006290167427}, {3.0, 1, 5, 300, 0, 0.786294710659744},
      {2.0, 1, 3, 1000, 0, 0.666099231153319},
  };
  for (const auto& c : cdfs) {
    EXPECT_NEAR(tukey_cdf(c.q, c.rr, c.cc, c.df, c.upper), c.expected, 2e-6) << c.q << " " << c.cc;
  }
  struct Quantile {
    double p, rr, cc, df, expected;
  };
  const Quantile quantiles[] = {
      {0.95, 1, 3, 10, 3.87677674919156}, {0.99, 1, 6, 24, 5.37346583090084},
      {0.90, 3, 4, 7, 4.8716590791087},   {0.95, 1, 10, 30, 4.82414128614137},
  };
  for (const auto& c : quantiles) {
    EXPECT_NEAR(tukey_quantile(c.p, c.rr, c.cc, c.df, 0), c.expected, 2e-4) << c.p << " " << c.cc;
  }
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(StudentizedRangeTest, LargeDegreesOfFreedomUseTheRangeLimit) {
  // Tables: q(0.95; 2, inf) = 2.772, q(0.95; 4, inf) = 3.633.
  EXPECT_NEAR(tukey_cdf(2.772, 1, 2, 30000, 0), 0.95, 3e-4);
  EXPECT_NEAR(tukey_cdf(3.633, 1, 4, 30000, 0), 0.95, 3e-4);
  for (double q : {1.0, 3.0, 5.0}) {
    EXPECT_NEAR(tukey_cdf(q, 1, 5, 30000, 1), tukey_cdf(q, 1, 5, 25000, 1), 1e-4) << q;
  }
}

TEST_F(StudentizedRangeTest, RangeProbabilityOfTwoMeansIsNormalClosedForm) {
  // The range of two standard normals is |Z1 - Z2| ~ sqrt(2) |Z|; several ranges multiply.
  for (double w : {0.3, 1.0, 2.5, 4.0, 7.0}) {
    const double one = 2 * norm_cdf(w / std::sqrt(2.0), 0) - 1;
    EXPECT_NEAR(tukey_wprob(w, 1, 2), one, 1e-8) << w;
    EXPECT_NEAR(tukey_wprob(w, 3, 2), std::pow(one, 3), 1e-8) << w;
  }
  EXPECT_EQ(tukey_wprob(17, 1, 4), 1.0);
}

TEST_F(StudentizedRangeTest, TwoMeansFollowTheTDistribution) {
  for (double q : {0.5, 2.0, 4.5}) {
    const double two_sided = tdist_pvalue2(q / std::sqrt(2.0), 12);
    EXPECT_NEAR(tukey_cdf(q, 1, 2, 12, 1), two_sided, 1e-14);
    EXPECT_NEAR(tukey_cdf(q, 1, 2, 12, 0), 1 - two_sided, 1e-14);
  }
  EXPECT_NEAR(tukey_quantile(0.95, 1, 2, 12, 0), std::sqrt(2.0) * tdist_quantile(0.975, 12), 1e-12);
  // Two ranges of two means: the general integration, squared single-range probability in the
  // limit of large df.
  const double one = 2 * norm_cdf(2.0 / std::sqrt(2.0), 0) - 1;
  EXPECT_NEAR(tukey_cdf(2.0, 2, 2, 30000, 0), one * one, 1e-8);
}

TEST_F(StudentizedRangeTest, QuantileStartIsTheScaledNormalDeviate) {
  // For two means and df >= 120 the start is 1.4142 z(0.5 + p/2).
  EXPECT_NEAR(tukey_quantile_start(0.95, 2, 500), 1.4142 * 1.959963984540054, 1e-6);
  EXPECT_NEAR(tukey_quantile_start(0.99, 2, 500), 1.4142 * 2.5758293035489, 1e-6);
  EXPECT_TRUE(IsNA(tukey_quantile_start(0.95, 1, 10)));
}

TEST_F(StudentizedRangeTest, EdgesAndRejectedArguments) {
  EXPECT_EQ(tukey_cdf(0, 1, 3, 10, 1), 1.0);
  EXPECT_EQ(tukey_cdf(-1, 1, 3, 10, 0), 0.0);
  struct Bad {
    double rr, cc, df;
  };
  for (const Bad& b : {Bad{1, 1, 10}, Bad{0.5, 3, 10}, Bad{1, 3, 1}}) {
    EXPECT_TRUE(IsNA(tukey_cdf(1, b.rr, b.cc, b.df, 0)));
    EXPECT_TRUE(IsNA(tukey_quantile(0.5, b.rr, b.cc, b.df, 0)));
    EXPECT_EQ(ErrorCode(), 0);
  }
  EXPECT_EQ(tukey_quantile(0, 1, 3, 10, 0), 0.0);
  EXPECT_EQ(tukey_quantile(1, 1, 3, 10, 1), 0.0);
  EXPECT_TRUE(IsNA(tukey_quantile(1, 1, 3, 10, 0)));
  EXPECT_TRUE(IsNA(tukey_cdf(dNA, 1, 3, 10, 0)));
  EXPECT_TRUE(IsNA(tukey_quantile(0.5, 1, dNA, 10, 0)));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(tukey_quantile(1.5, 1, 3, 10, 0)));
  EXPECT_EQ(ErrorCode(), kErrProbability);
  // A pending error makes every later call NA.
  EXPECT_TRUE(IsNA(tukey_cdf(2, 1, 3, 10, 0)));
}

TEST_F(StudentizedRangeTest, MultivariateGammaMatchesProductForm) {
  const double pi = std::numbers::pi;
  EXPECT_NEAR(mvgamma_log(1, 3), std::log(2.0), 1e-14);
  EXPECT_NEAR(mvgamma_log(2, 1.5), std::log(pi / 2), 1e-14);  // sqrt(pi) Gamma(3/2) Gamma(1)
  struct Case {
    int p;
    double a;
  };
  for (const Case& c : {Case{2, 3.2}, Case{3, 2.5}, Case{5, 7.25}, Case{4, 1.6}}) {
    double expected = c.p * (c.p - 1) / 4.0 * std::log(pi);
    for (int j = 1; j <= c.p; ++j) expected += std::lgamma(c.a - (j - 1) / 2.0);
    EXPECT_NEAR(mvgamma_log(c.p, c.a), expected, 1e-12 * std::fabs(expected) + 1e-13) << c.p << " " << c.a;
  }
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(StudentizedRangeTest, MultivariateGammaRejectsInvalidParameters) {
  for (double x : {0.5, 1.0}) {  // dimension 2 and 3 at the boundary n = 2x + 1 and below
    ClearError();
    EXPECT_TRUE(IsNA(mvgamma_log(x == 0.5 ? 2 : 3, x)));
    EXPECT_EQ(ErrorCode(), 998);
    EXPECT_EQ(CurrentErrorState().name.str(), "Multivariate gamma parameters must satisfy the relation n < 2x + 1");
  }
  ClearError();
  EXPECT_TRUE(IsNA(mvgamma_log(2, dNA)));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(mvgamma_log(2.5, 3)));
  EXPECT_NE(ErrorCode(), 0);
}

TEST_F(StudentizedRangeTest, FunctionCodesPassArgumentsAsQDfMeansRanges) {
  // (q, df, means, ranges) reaches (q, ranges, means, df); code 760 is the upper tail whatever
  // its fourth argument.
  EXPECT_DOUBLE_EQ(dist_call4(2.5, 15, 4, 2, 759), tukey_cdf(2.5, 2, 4, 15, 0));
  EXPECT_DOUBLE_EQ(dist_call4(2.5, 15, 4, 2, 760), tukey_cdf(2.5, 2, 4, 15, 1));
  EXPECT_DOUBLE_EQ(dist_call4(0.9, 7, 4, 3, 830), tukey_quantile(0.9, 3, 4, 7, 0));
  EXPECT_DOUBLE_EQ(dist_call3(3.5, 20, 3, 759), tukey_cdf(3.5, 1, 3, 20, 0));
  EXPECT_DOUBLE_EQ(dist_call3(3.5, 20, 3, 760), tukey_cdf(3.5, 1, 3, 20, 1));
  EXPECT_DOUBLE_EQ(dist_call3(0.95, 10, 3, 830), tukey_quantile(0.95, 1, 3, 10, 0));
  // The multivariate gamma codes take (x, n).
  EXPECT_NEAR(dist_call2(1.5, 2, 799), std::numbers::pi / 2, 1e-14);
  EXPECT_NEAR(dist_call2(3, 1, 800), std::log(2.0), 1e-14);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(dist_call2(0.5, 2, 799)));
  EXPECT_EQ(ErrorCode(), 998);
}

}  // namespace
