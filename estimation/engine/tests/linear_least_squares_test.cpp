/*
 * Checks EstimateLinearLS against certified, hand-worked and separately computed regressions, and
 * checks the error codes it leaves when it refuses its input. A test lists its variables as
 * columns with the dependent variable first, and Columns packs them into a matrix that
 * LinearLsData refers to. Row lists, weights and the intercept position are then set on that data,
 * and the call fills a LinearLsResult with coefficients, residuals and statistics. Success is the
 * return value, while the reason for a failure sits in the shared error state. A pending error
 * stops the next estimation, so that state has to be cleared between calls.
 */
#include "estimation/engine/linear_least_squares.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/dbl_matrix.h"
#include "core/matrix/na.h"

namespace {

// Columns [y | regressors] held for the life of the data they back.
struct Columns {
  // Declared ahead of data, so it is constructed first and destroyed last.
  DblMatrix m;
  LinearLsData data;
  // Takes the row count from the first column, so the list must not be empty and no later column
  // may be shorter than the first.
  explicit Columns(const std::vector<std::vector<double>>& cols)
      : m(static_cast<int>(cols.front().size()), static_cast<int>(cols.size())) {
    for (int j = 0; j < m.cols; ++j)
      for (int i = 0; i < m.rows; ++i) m(i, j) = cols[j][i];
    data.columns = GroupMatrix(m);
  }
};

class LinearLsTest : public ::testing::Test {
protected:
  // Error state outlives a single test. A code left by an earlier one would make EstimateLinearLS
  // return false before doing any work.
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

// The Longley (1967) certified regression dataset: total employment on the GNP deflator, GNP,
// unemployment, armed forces, population and year, with a constant; certified values of the
// statistical reference datasets for linear regression.
const std::vector<double> kEmployment = {60323, 61122, 60171, 61187, 63221, 63639, 64989, 63761,
                                         66019, 67857, 68169, 66513, 68655, 69564, 69331, 70551};
const std::vector<double> kDeflator = {83.0,  88.5,  88.2,  89.5,  96.2,  98.1,  99.0,  100.0,
                                       101.2, 104.6, 108.4, 110.8, 112.6, 114.2, 115.7, 116.9};
const std::vector<double> kGnp = {234289, 259426, 258054, 284599, 328975, 346999, 365385, 363112,
                                  397469, 419180, 442769, 444546, 482704, 502601, 518173, 554894};
const std::vector<double> kUnemployed = {2356, 2325, 3682, 3351, 2099, 1932, 1870, 3578,
                                         2904, 2822, 2936, 4681, 3813, 3931, 4806, 4007};
const std::vector<double> kArmedForces = {1590, 1456, 1616, 1650, 3099, 3594, 3547, 3350,
                                          3048, 2857, 2798, 2637, 2552, 2514, 2572, 2827};
const std::vector<double> kPopulation = {107608, 108632, 109773, 110929, 112075, 113270, 115094, 116219,
                                         117388, 118734, 120445, 121950, 123366, 125368, 127852, 130081};
const std::vector<double> kYear = {1947, 1948, 1949, 1950, 1951, 1952, 1953, 1954,
                                   1955, 1956, 1957, 1958, 1959, 1960, 1961, 1962};

TEST_F(LinearLsTest, LongleyCertifiedValues) {
  const std::vector<double> one(16, 1.0);
  // The constant comes straight after y so that the coefficients line up with the certified order,
  // where the intercept is first.
  Columns c({kEmployment, one, kDeflator, kGnp, kUnemployed, kArmedForces, kPopulation, kYear});
  // Counts among the regressors, not the matrix columns: the constant is column 1 of the matrix
  // but regressor 0.
  c.data.interceptPosition = 0;
  LinearLsResult r;
  ASSERT_TRUE(EstimateLinearLS(c.data, r));
  const double coef[7] = {-3482258.63459582, 15.0618722713733, -0.358191792925910E-01, -2.02022980381683,
                          -1.03322686717359, -0.511041056535807E-01, 1829.15146461355};
  const double se[7] = {890420.383607373, 84.9149257747669, 0.334910077722432E-01, 0.488399681651699,
                        0.214274163161675, 0.226073200069370, 455.478499142212};
  // The data are badly conditioned; the certified values hold 15 digits, we ask for 8.
  for (int i = 0; i < 7; ++i) {
    // The tolerance is relative because the coefficients run from about 0.04 to 3.5 million in
    // size, and no single absolute bound would suit both.
    EXPECT_NEAR(r.coefs[i], coef[i], 1e-8 * std::fabs(coef[i])) << i;
    EXPECT_NEAR(r.stdErrors[i], se[i], 1e-8 * se[i]) << i;
    // A ratio carries the error of both its parts, hence a bound ten times wider than theirs.
    EXPECT_NEAR(r.tStats[i], coef[i] / se[i], 1e-7 * std::fabs(coef[i] / se[i])) << i;
  }
  const RegStatArray& s = r.stats.stats;
  EXPECT_NEAR(s[kStatSERegression], 304.854073561965, 1e-8 * 304.85);
  EXPECT_NEAR(s[kStatRSquared], 0.995479004577296, 1e-10);
  // The factor is (n - 1) / (n - k), here (16 - 1) / (16 - 7) = 15 / 9.
  EXPECT_NEAR(s[kStatAdjRSquared], 1 - (1 - 0.995479004577296) * 15.0 / 9.0, 1e-10);
  EXPECT_NEAR(s[kStatSSR], 836424.055505915, 1e-6 * 836424.0);
  EXPECT_NEAR(s[kStatFStatistic], 330.285339234588, 1e-6 * 330.3);
  EXPECT_EQ(s[kStatCoefficients], 7);
  EXPECT_EQ(s[kStatObservations], 16);
}

// y = (6, 5, 7, 10) on x = (1, 2, 3, 4) with a constant, worked by hand: b = (3.5, 1.4),
// SSR = 4.2, (X'X)^-1 = [[1.5, -0.5], [-0.5, 0.2]], s^2 = 2.1, TSS = 14, residuals
// (1.1, -1.3, -0.7, 0.9).
TEST_F(LinearLsTest, HandWorkedRegression) {
  Columns c({{6, 5, 7, 10}, {1, 1, 1, 1}, {1, 2, 3, 4}});
  c.data.interceptPosition = 0;
  LinearLsResult r;
  ASSERT_TRUE(EstimateLinearLS(c.data, r));
  EXPECT_NEAR(r.coefs[0], 3.5, 1e-12);
  EXPECT_NEAR(r.coefs[1], 1.4, 1e-12);
  // The variance of a coefficient is s^2 times its diagonal entry of (X'X)^-1, where s^2 = 4.2 /
  // (4 - 2) = 2.1.
  EXPECT_NEAR(r.stdErrors[0], std::sqrt(2.1 * 1.5), 1e-12);
  EXPECT_NEAR(r.stdErrors[1], std::sqrt(2.1 * 0.2), 1e-12);
  EXPECT_NEAR(r.cov(1, 0), -0.5 * 2.1, 1e-12);
  const double resid[4] = {1.1, -1.3, -0.7, 0.9};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.resid[i], resid[i], 1e-12);

  const RegStatArray& s = r.stats.stats;
  EXPECT_NEAR(s[kStatSSR], 4.2, 1e-12);
  EXPECT_NEAR(s[kStatRSquared], 0.7, 1e-12);
  // 1 - (1 - 0.7) * (4 - 1) / (4 - 2) = 0.55.
  EXPECT_NEAR(s[kStatAdjRSquared], 1 - 0.3 * 3 / 2, 1e-12);
  EXPECT_NEAR(s[kStatSERegression], std::sqrt(2.1), 1e-12);
  EXPECT_NEAR(s[kStatMeanDependent], 7.0, 1e-12);
  // The standard deviation of y divides by n - 1 = 3.
  EXPECT_NEAR(s[kStatSDDependent], std::sqrt(14.0 / 3), 1e-12);
  // Explained sum 14 - 4.2 = 9.8 on one degree of freedom, over 4.2 on two, which gives F = 4.667.
  // The squared slope t-ratio agrees: 1.4^2 / (2.1 * 0.2) = 4.667.
  const double f = 9.8 * 2 / 4.2;
  EXPECT_NEAR(s[kStatFStatistic], f, 1e-12);
  // F(1, 2) upper tail in closed form: 1 - sqrt(F / (2 + F)); the slope's t-test is the same test.
  EXPECT_NEAR(s[kStatProbF], 1 - std::sqrt(f / (2 + f)), 1e-10);
  EXPECT_NEAR(r.probs[1], 1 - std::sqrt(f / (2 + f)), 1e-10);
  // The terms are squared steps between neighbouring residuals: -1.3 - 1.1 = -2.4, then 0.6, then
  // 1.6. Their sum, 8.68, over 4.2 is about 2.067.
  EXPECT_NEAR(s[kStatDurbinWatson], (2.4 * 2.4 + 0.6 * 0.6 + 1.6 * 1.6) / 4.2, 1e-12);
  // Gaussian log-likelihood at its maximum, -n/2 * (log(SSR / n) + 1 + log(2 pi)), with n = 4.
  const double logL = -2 * (std::log(4.2 / 4) + 1 + std::log(2 * M_PI));
  EXPECT_NEAR(s[kStatLogLikelihood], logL, 1e-12);
  // The three criteria are stated per observation as (penalty - 2 logL) / n. With k = 2 the
  // penalties are 2k = 4, k log n = 2 log 4 and 2k log(log n) = 4 log(log 4).
  EXPECT_NEAR(s[kStatAkaike], (4 - 2 * logL) / 4, 1e-12);
  EXPECT_NEAR(s[kStatSchwarz], (2 * std::log(4.0) - 2 * logL) / 4, 1e-12);
  EXPECT_NEAR(s[kStatHannanQuinn], (4 * std::log(std::log(4.0)) - 2 * logL) / 4, 1e-12);
  // No instruments take part in this fit, so the second-stage figure equals the ordinary SSR.
  EXPECT_NEAR(s[kStatSecondStageSSR], 4.2, 1e-12);
  // Divides by n = 4, unlike the standard error of the regression, which divides by the 2 degrees
  // of freedom.
  EXPECT_NEAR(r.stats.rootMSE, std::sqrt(4.2 / 4), 1e-12);
  // Statistics that do not apply to a fit are stored as NA rather than zero; this one has neither
  // weights nor instruments.
  EXPECT_TRUE(is_na(r.stats.weightedMeanDep));
  EXPECT_TRUE(is_na(s[kStatJStatistic]));
}

// Without a constant R-squared stays centred (about the mean of y) and no F-test is stored:
// b = 77/30, SSR = 210 - 77^2/30, R-squared = 1 - SSR/14.
TEST_F(LinearLsTest, NoConstantKeepsCentredRSquaredAndNoFStatistic) {
  Columns c({{6, 5, 7, 10}, {1, 2, 3, 4}});
  LinearLsResult r;
  ASSERT_TRUE(EstimateLinearLS(c.data, r));
  // The sum of y^2 is 210, of x*y is 77 and of x^2 is 30, so SSR is about 12.367 and R-squared
  // about 0.117.
  const double ssr = 210 - 77.0 * 77.0 / 30;
  EXPECT_NEAR(r.coefs[0], 77.0 / 30, 1e-12);
  EXPECT_NEAR(r.stats.stats[kStatRSquared], 1 - ssr / 14, 1e-12);
  EXPECT_TRUE(is_na(r.stats.stats[kStatFStatistic]));
  EXPECT_TRUE(is_na(r.stats.stats[kStatProbF]));
}

TEST_F(LinearLsTest, DuplicatedRegressorIsNearSingular) {
  // The last two columns are identical, which leaves X'X without an inverse.
  Columns c({{6, 5, 7, 10}, {1, 1, 1, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}});
  LinearLsResult r;
  EXPECT_FALSE(EstimateLinearLS(c.data, r));
  EXPECT_EQ(ErrorCode(), 15);
  EXPECT_EQ(ErrorMessage().str(), "Near singular matrix error. Regressors may be perfectly collinear.");
}

TEST_F(LinearLsTest, NegativeWeightAndShapeErrors) {
  Columns c({{6, 5, 7, 10}, {1, 1, 1, 1}});
  DblVector w(4);
  // A single negative weight, at row 2, is enough to have the whole estimation refused.
  for (int i = 0; i < 4; ++i) w[i] = i == 2 ? -1.0 : 1.0;
  c.data.weights = &w;
  LinearLsResult r;
  EXPECT_FALSE(EstimateLinearLS(c.data, r));
  EXPECT_EQ(ErrorCode(), 2653);
  // Without this the pending 2653 would stop the second call before it looked at the new weights.
  ClearError();
  // Two weights against four rows: the length is what fails here.
  DblVector shortWeights(2);
  c.data.weights = &shortWeights;
  EXPECT_FALSE(EstimateLinearLS(c.data, r));
  EXPECT_EQ(ErrorCode(), 16);
}

TEST_F(LinearLsTest, PendingErrorStopsAtOnce) {
  Columns c({{6, 5, 7, 10}, {1, 1, 1, 1}});
  // An arbitrary code that must come through unchanged, with the result left empty.
  SetError(500);
  LinearLsResult r;
  EXPECT_FALSE(EstimateLinearLS(c.data, r));
  EXPECT_EQ(ErrorCode(), 500);
  EXPECT_EQ(r.coefs.count, 0);
}

// Weighted least squares equals plain least squares on rows scaled by sqrt(w).
TEST_F(LinearLsTest, WeightsMatchRowsScaledBySqrtWeight) {
  const std::vector<double> y = {2.0, 4.5, 3.9, 8.0, 7.2, 9.9, 11.5};
  const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7};
  const std::vector<double> w = {1.0, 2.0, 0.5, 1.5, 1.0, 3.0, 0.25};
  Columns weighted({y, std::vector<double>(7, 1.0), x});
  DblVector wv(7);
  for (int i = 0; i < 7; ++i) wv[i] = w[i];
  weighted.data.weights = &wv;
  weighted.data.interceptPosition = 0;

  std::vector<double> ys(7), ones(7), xs(7);
  for (int i = 0; i < 7; ++i) {
    const double q = std::sqrt(w[i]);
    ys[i] = q * y[i];
    // The constant is scaled as well, so it becomes a column of sqrt(w) values, and the scaled
    // data names no intercept.
    ones[i] = q;
    xs[i] = q * x[i];
  }
  Columns scaled({ys, ones, xs});

  LinearLsResult a, b;
  ASSERT_TRUE(EstimateLinearLS(weighted.data, a));
  ASSERT_TRUE(EstimateLinearLS(scaled.data, b));
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(a.coefs[i], b.coefs[i], 1e-12);
    EXPECT_NEAR(a.stdErrors[i], b.stdErrors[i], 1e-12);
  }
  // Residuals of the weighted fit come back already multiplied by sqrt(w); for the weight of 3.0
  // that is a factor of about 1.732.
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(a.resid[i], b.resid[i], 1e-12);
  // R-squared is left out because the two fits centre y differently. Equal log-likelihoods mean
  // that the weighted one adds no term in log(w).
  for (int id : {kStatSSR, kStatSERegression, kStatLogLikelihood, kStatAkaike, kStatDurbinWatson})
    EXPECT_NEAR(a.stats.stats[id], b.stats.stats[id], 1e-12) << id;
  // The weighted fit is judged against the weighted mean of y.
  double sw = 0, swy = 0;
  for (int i = 0; i < 7; ++i) {
    sw += w[i];
    swy += w[i] * y[i];
  }
  // 64.725 / 9.25, about 6.997.
  const double mean = swy / sw;
  double tss = 0;
  for (int i = 0; i < 7; ++i) tss += w[i] * (y[i] - mean) * (y[i] - mean);
  EXPECT_NEAR(a.stats.weightedMeanDep, mean, 1e-12);
  EXPECT_NEAR(a.stats.stats[kStatRSquared], 1 - a.stats.stats[kStatSSR] / tss, 1e-12);
}

// A sample with a gap (observation 3 left out): the Durbin-Watson sum skips the pair across the
// gap and takes the factor n / j. Values from numpy.
TEST_F(LinearLsTest, DurbinWatsonAndCriteriaOverGappedSample) {
  Columns c({{2.0, 4.5, 3.9, 8.0, 7.2, 9.9, 11.5}, std::vector<double>(7, 1.0), {1, 2, 3, 4, 5, 6, 7}});
  IntVector rows(6);
  // Row numbers start at zero, so leaving out row 3 drops the point x = 4, y = 8.0.
  const int keep[6] = {0, 1, 2, 4, 5, 6};
  for (int i = 0; i < 6; ++i) rows[i] = keep[i];
  c.data.rows = &rows;
  c.data.interceptPosition = 0;
  LinearLsResult r;
  ASSERT_TRUE(EstimateLinearLS(c.data, r));
  EXPECT_NEAR(r.coefs[0], 0.41428571428571, 1e-11);
  EXPECT_NEAR(r.coefs[1], 1.52142857142857, 1e-11);
  const RegStatArray& s = r.stats.stats;
  EXPECT_NEAR(s[kStatSSR], 3.2471428571428556, 1e-12);
  // Four neighbouring pairs remain, with squared steps summing to about 6.853. Here j is the
  // number of pairs plus one, so the value is 6.853 / 3.247 * 6 / 5 = 2.533. Without a gap j
  // equals n and the factor is 1.
  EXPECT_NEAR(s[kStatDurbinWatson], 2.5326629375903473, 1e-12);
  // n is the 6 rows used, not the 7 stored; the criteria below divide by the same 6.
  EXPECT_NEAR(s[kStatLogLikelihood], -6.671679257971285, 1e-12);
  EXPECT_NEAR(s[kStatAkaike], 2.890559752657095, 1e-12);
  EXPECT_NEAR(s[kStatSchwarz], 2.8211462423997804, 1e-12);
  EXPECT_NEAR(s[kStatHannanQuinn], 2.6126918065122013, 1e-12);
}

}  // namespace
