/*
 * Checks the statistics derived from a regression's residuals and sums of squares, above all the
 * inputs for which a statistic must be stored as NA instead of a number. Most tests start from one
 * small valid input, change the fields that matter, run ComputeRegStats and read entries of the
 * output by id. The last two call DurbinWatson and the information criteria directly, with values
 * that can be worked out by hand.
 */
#include "estimation/engine/regression_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "estimation/engine/information_criteria.h"

namespace {

// Four residuals and a dependent variable with TSS = 14 (mean 7), n = 4, k = 2.
struct Case {
  std::vector<double> resid = {1.1, -1.3, -0.7, 0.9};
  std::vector<double> y = {6, 5, 7, 10};
  std::vector<double> freq;
  RegStatsInput in;
  // The input keeps raw pointers into this object's own vectors, so a Case is used in place, and
  // freq must be filled before its data pointer is taken.
  Case() {
    in.rows = 4;
    in.resid = resid.data();
    in.dependent = y.data();
    in.k = 2;
    in.dfCoefs = 2;
    in.n = 4;
    // 1.21 + 1.69 + 0.49 + 0.81. It is entered by hand, so a test can change the sum without
    // touching the residuals.
    in.ssr = 4.2;
    in.hasIntercept = true;
    in.restrictedSSR = 4.2;
  }
  RegStatsOutput Run() {
    RegStatsOutput out;
    ComputeRegStats(in, out);
    return out;
  }
};

TEST(RegressionStats, RSquaredNearZeroIsClampedOnlyWithinTolerance) {
  struct Row {
    double r2;
    double stored;
  };
  for (const Row& row : {Row{-5e-14, 0.0}, Row{-5e-13, -5e-13}, Row{0.25, 0.25}}) {
    Case c;
    // R-squared is 1 - SSR / TSS with TSS = 14, so this SSR gives back row.r2. The first two rows
    // place the limit of the clamp between 5e-14 and 5e-13 below zero.
    c.in.ssr = 14.0 * (1 - row.r2);
    EXPECT_NEAR(c.Run().stats[kStatRSquared], row.stored, 1e-16) << row.r2;
  }
}

TEST(RegressionStats, InterceptOnlyStoresNoFStatistic) {
  Case c;
  c.in.k = 1;
  c.in.dfCoefs = 1;
  const RegStatsOutput out = c.Run();
  EXPECT_TRUE(is_na(out.stats[kStatFStatistic]));
  EXPECT_TRUE(is_na(out.stats[kStatProbF]));
  EXPECT_NEAR(out.stats[kStatSERegression], std::sqrt(4.2 / 3), 1e-12);
}

TEST(RegressionStats, ZeroSSRStoresNoLikelihoodNoFNoDurbinWatson) {
  Case c;
  // The residuals stay nonzero, so the NA results below follow from this sum and not from them.
  c.in.ssr = 0;
  c.in.restrictedSSR = 0;
  const RegStatsOutput out = c.Run();
  EXPECT_EQ(out.stats[kStatRSquared], 1.0);
  for (int id : {kStatLogLikelihood, kStatFStatistic, kStatDurbinWatson, kStatAkaike, kStatSchwarz})
    EXPECT_TRUE(is_na(out.stats[id])) << id;
}

TEST(RegressionStats, FrequencyWeightsStoreNoDurbinWatson) {
  Case c;
  c.freq = {1, 2, 1, 1};
  c.in.freqWeights = c.freq.data();
  c.in.n = 5;
  const RegStatsOutput out = c.Run();
  EXPECT_TRUE(is_na(out.stats[kStatDurbinWatson]));
  // The dependent variable's moments count each row by its frequency: mean of 6,5,5,7,10.
  EXPECT_NEAR(out.stats[kStatMeanDependent], 33.0 / 5, 1e-12);
}

TEST(RegressionStats, RestrictedSumMissingStoresNoFStatistic) {
  Case c;
  c.in.restrictedSSR = na_value();
  const RegStatsOutput out = c.Run();
  EXPECT_TRUE(is_na(out.stats[kStatFStatistic]));
  EXPECT_TRUE(is_na(out.stats[kStatSecondStageSSR]));
}

TEST(RegressionStats, DurbinWatsonGapFactor) {
  // Rows at observations 0, 1, 3, 4: pairs (0,1) and (3,4), j = 3, factor n / j = 4 / 3.
  const double e[4] = {1, -1, 2, 0};
  const int obs[4] = {0, 1, 3, 4};
  EXPECT_NEAR(DurbinWatson(4, e, obs, 4, 6.0), (4.0 + 4.0) * 4 / (3 * 6.0), 1e-14);
  // Without observation numbers all neighbouring rows form pairs, so the step from -1 to 2 adds
  // its 9.
  EXPECT_NEAR(DurbinWatson(4, e, nullptr, 4, 6.0), (4.0 + 9.0 + 4.0) / 6.0, 1e-14);
  const double flat[2] = {1, 1};
  // Equal residuals give a zero numerator, which is reported as NA and not as 0.
  EXPECT_TRUE(is_na(DurbinWatson(2, flat, nullptr, 2, 2.0)));
}

TEST(InformationCriteria, SmallSamplesGiveNA) {
  EXPECT_TRUE(is_na(AkaikeCriterion(-3, 2, 0)));
  EXPECT_TRUE(is_na(SchwarzCriterion(-3, 2, 0)));
  // One observation is already too few here, since log(log(1)) is the log of zero.
  EXPECT_TRUE(is_na(HannanQuinnCriterion(-3, 2, 1)));
  EXPECT_TRUE(is_na(SchwarzCriterion(na_value(), 2, 10)));
  EXPECT_NEAR(HannanQuinnCriterion(-3, 2, 10), (4 * std::log(std::log(10.0)) + 6) / 10, 1e-15);
}

}  // namespace
