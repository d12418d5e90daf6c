// The Hodrick-Prescott and band-pass filters. Reference values from numpy: the HP trend by a
// dense solve of (I + lambda D'D) t = y, boosting and the criterion by explicit inverses and
// matrix powers; Baxter-King weights as the ideal weights centred to sum 0 and applied by
// np.convolve; the full-sample Christiano-Fitzgerald filter for a random walk by the published
// end-point weights -B0/2 - (B1 + ... + B_(k-1)); the MA(1) window by np.linalg.solve on the
// autocovariance Toeplitz system.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "analysis/series_procs/bandpass_filter.h"
#include "analysis/series_procs/hp_filter.h"
#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

const std::vector<double> kSeasonal = {10.2, 12.1, 14.8, 11.0, 11.5, 13.4, 16.1, 12.2, 12.9, 14.6,
                                       17.5, 13.1, 13.8, 15.9, 18.7, 14.4, 15.0, 17.2, 20.1, 15.3};

std::vector<double> exponential_trend() {
  std::vector<double> y(20);
  for (int t = 0; t < 20; ++t) y[t] = std::exp(t / 4.0);
  return y;
}

class FilterNumerics : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(FilterNumerics, LambdaByThePowerRule) {
  struct Case {
    int periods;
    double power, lambda;
  } cases[] = {{1, 2, 100}, {2, 2, 400}, {4, 2, 1600}, {4, 7, 1600}, {12, 2, 14400}, {52, 2, 270400}, {12, 4, 129600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periods);
    EXPECT_NEAR(hp_lambda_from_power(c.power, c.periods), c.lambda, 1e-9 * c.lambda);
  }
  EXPECT_TRUE(IsNA(hp_lambda_from_power(-1, 12)));
  EXPECT_NEAR(hp_power_from_lambda(129600, 12), 4.0, 1e-12);
  // No power derives lambda on quarterly data.
  EXPECT_TRUE(IsNA(hp_power_from_lambda(1600, 4)));
}

TEST_F(FilterNumerics, HodrickPrescottTrendBoostingAndCriterion) {
  HpFilterResult r;
  ASSERT_TRUE(hp_filter(kSeasonal, 1600, 1, false, r));
  const double trend[] = {11.531580339986672, 13.107733690968335, 14.658341951349623, 17.401596666247876};
  const int at[] = {0, 5, 10, 19};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.trend[at[i]], trend[i], 1e-10);
    EXPECT_NEAR(r.trend[at[i]] + r.cycle[at[i]], kSeasonal[at[i]], 1e-12);
  }
  ASSERT_TRUE(hp_filter(kSeasonal, 1600, 2, false, r));
  EXPECT_EQ(r.iterations, 2);
  const double boosted[] = {-1.309701302427353, 0.2861022549083723, 2.830127065876849, -2.083908255114465};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.cycle[at[i]], boosted[i], 1e-10);

  // The criterion rises from the first application on for this series, so one is kept ...
  ASSERT_TRUE(hp_filter(kSeasonal, 1600, 7, true, r));
  EXPECT_EQ(r.iterations, 1);
  EXPECT_NEAR(r.trend[0], trend[0], 1e-10);
  // ... and keeps falling for an exponential trend, so all four are.
  ASSERT_TRUE(hp_filter(exponential_trend(), 1600, 4, true, r));
  EXPECT_EQ(r.iterations, 4);
  EXPECT_NEAR(r.cycle[0], 7.458181779845075, 1e-8);
  EXPECT_NEAR(r.cycle[7], -1.576295271023924, 1e-8);
  EXPECT_NEAR(r.cycle[19], 29.52298927641491, 1e-8);
}

BandPassSpec annual_band(int type, bool integrated) {
  BandPassSpec spec;
  spec.type = type;
  spec.integrated = integrated;
  spec.lowPeriod = 2;
  spec.highPeriod = 8;
  spec.lag = 3;
  return spec;
}

TEST_F(FilterNumerics, BaxterKingWeightsAndCycle) {
  BandPassResult r;
  ASSERT_TRUE(bandpass_filter(annual_band(0, false), kSeasonal, false, r));
  const double weights[] = {0.774074394803123, -0.20100468423615345, -0.1350805482887723, -0.05095196487663576};
  ASSERT_EQ(r.fixedWeights.size(), 4u);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.fixedWeights[j], weights[j], 1e-14);
  for (int t : {0, 1, 2, 17, 18, 19}) EXPECT_TRUE(IsNA(r.cycle[t])) << t;
  EXPECT_NEAR(r.cycle[3], -1.5561955101956972, 1e-12);
  EXPECT_NEAR(r.cycle[4], -1.4147804437515437, 1e-12);
  EXPECT_NEAR(r.cycle[16], -1.5714586775710044, 1e-12);

  // Low-pass weights sum to 1, high-pass weights to 0.
  BandPassSpec low = annual_band(0, false);
  low.highPeriod = -1;
  low.kind = BandPassKind::kLowPass;
  ASSERT_TRUE(bandpass_filter(low, kSeasonal, false, r));
  double sum = r.fixedWeights[0];
  for (int j = 1; j <= 3; ++j) sum += 2 * r.fixedWeights[j];
  EXPECT_NEAR(sum, 1.0, 1e-14);
  BandPassSpec high = annual_band(0, false);
  high.lowPeriod = -1;
  high.kind = BandPassKind::kHighPass;
  ASSERT_TRUE(bandpass_filter(high, kSeasonal, false, r));
  sum = r.fixedWeights[0];
  for (int j = 1; j <= 3; ++j) sum += 2 * r.fixedWeights[j];
  EXPECT_NEAR(sum, 0.0, 1e-14);
}

TEST_F(FilterNumerics, ChristianoFitzgeraldFilters) {
  BandPassResult r;
  // Fixed length for a random walk: the symmetric weights sum to 0.
  ASSERT_TRUE(bandpass_filter(annual_band(1, true), kSeasonal, false, r));
  double sum = r.fixedWeights[0];
  for (int j = 1; j <= 3; ++j) sum += 2 * r.fixedWeights[j];
  EXPECT_NEAR(sum, 0.0, 1e-14);

  // Full sample, stationary: every observation takes the ideal weights of its distance.
  ASSERT_TRUE(bandpass_filter(annual_band(2, false), kSeasonal, false, r));
  EXPECT_NEAR(r.cycle[0], 2.55727987159093, 1e-12);
  EXPECT_NEAR(r.cycle[5], -0.08424785952781633, 1e-12);
  EXPECT_NEAR(r.cycle[19], 4.275974142814104, 1e-12);

  // Full sample, random walk: every observation gets a value and each weight row sums to 0.
  ASSERT_TRUE(bandpass_filter(annual_band(2, true), kSeasonal, true, r));
  const double cycle[] = {0.404940718756074, 0.18278490773560796, 2.877159105028324, 3.233619087073244};
  const int at[] = {1, 5, 10, 18};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.cycle[at[i]], cycle[i], 1e-12) << at[i];
  const int n = static_cast<int>(kSeasonal.size());
  for (int t = 0; t < n; ++t) {
    EXPECT_FALSE(IsNA(r.cycle[t]));
    EXPECT_NEAR(std::accumulate(r.weightRows.begin() + t * n, r.weightRows.begin() + (t + 1) * n, 0.0), 0.0, 1e-12);
  }

  // Full-sample symmetric: only the end observations go without a value.
  ASSERT_TRUE(bandpass_filter(annual_band(3, true), kSeasonal, true, r));
  EXPECT_TRUE(IsNA(r.cycle[0]));
  EXPECT_TRUE(IsNA(r.cycle[n - 1]));
  EXPECT_TRUE(IsNA(r.weightRows[0]));
  for (int t = 1; t < n - 1; ++t) EXPECT_FALSE(IsNA(r.cycle[t])) << t;
}

TEST_F(FilterNumerics, MovingAverageIncrements) {
  BandPassSpec spec = annual_band(1, false);
  spec.theta = {1.0, 0.5};
  BandPassResult r;
  ASSERT_TRUE(bandpass_filter(spec, kSeasonal, false, r));
  const double window[] = {-0.07502635967975883, -0.15915494309189537, -0.22507907903927654, 0.75,
                           -0.22507907903927654, -0.15915494309189535, -0.07502635967975885};
  ASSERT_EQ(r.windowWeights.size(), 7u);
  for (int l = 0; l < 7; ++l) EXPECT_NEAR(r.windowWeights[l], window[l], 1e-13);
  EXPECT_NEAR(r.fixedWeights[0], 0.75, 1e-13);
  EXPECT_NEAR(r.cycle[3], -3.7012240871539626, 1e-11);
  EXPECT_NEAR(r.cycle[10], 0.5326318230572106, 1e-11);
  EXPECT_NEAR(r.cycle[16], -4.3785331116151545, 1e-11);
  // With q = 0 the MA path reduces to the plain weights.
  spec.theta = {1.0};
  ASSERT_TRUE(bandpass_filter(spec, kSeasonal, false, r));
  EXPECT_TRUE(r.windowWeights.empty());
}

TEST_F(FilterNumerics, DetrendingAndResponse) {
  std::vector<double> x = kSeasonal;
  ASSERT_TRUE(bandpass_detrend(x, 3));
  EXPECT_DOUBLE_EQ(x.front(), kSeasonal.front());
  EXPECT_NEAR(x.back(), x.front(), 1e-12);
  x = {1, 3, 5, 7, 9};
  ASSERT_TRUE(bandpass_detrend(x, 2));
  for (double v : x) EXPECT_NEAR(v, 0.0, 1e-14);
  EXPECT_FALSE(bandpass_detrend(x, 4));
  EXPECT_EQ(ErrorCode(), kErrInternal);
  ClearError();

  BandPassSpec spec = annual_band(0, false);
  BandPassResult r;
  ASSERT_TRUE(bandpass_filter(spec, kSeasonal, false, r));
  std::vector<double> response;
  ASSERT_TRUE(bandpass_frequency_response(spec, r, false, response));
  ASSERT_EQ(response.size(), 128u * 4);
  EXPECT_NEAR(response[0], 0.0, 1e-14);             // no gain at frequency 0
  EXPECT_NEAR(response[127 * 4 + 1], 0.5, 1e-14);   // cycles per period up to 0.5
  EXPECT_NEAR(response[1 * 4 + 3], 0.125, 1e-14);   // the ideal filter opens at 1/PU
  EXPECT_TRUE(IsNA(response[6 * 4 + 2]));           // six corners, then nothing

  spec.type = 4;
  EXPECT_FALSE(bandpass_filter(spec, kSeasonal, false, r));
  EXPECT_EQ(ErrorCode(), 400);
}

}  // namespace
