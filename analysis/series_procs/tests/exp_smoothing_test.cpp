// The exponential smoothing recursions. Reference values from a numpy transcription of the
// recursions with their starting values (first-half mean or least-squares line, cycle means and
// averaged seasonal deviations); estimated parameters are checked against the smallest mean
// squared error over a fine numpy grid (0.001 steps for one parameter, 0.005 for two).
#include <gtest/gtest.h>

#include <vector>

#include "analysis/series_procs/exp_smoothing.h"
#include "core/errors/error_state.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The tests run SmoothRun over this one series: they construct it with a method, the data, the
// first and last sample index, the cycle length and three parameters, call Run(), and only then
// read fitted values, error, level, trend and seasonals. The twenty values are five cycles of four
// with the peak in third place (14.8, 16.1, 17.5, 18.7, 20.1). All are positive, which the
// multiplicative method needs. The reference numbers below depend on every value, so changing one
// invalidates them.
const std::vector<double> kSeasonal = {10.2, 12.1, 14.8, 11.0, 11.5, 13.4, 16.1, 12.2, 12.9, 14.6,
                                       17.5, 13.1, 13.8, 15.9, 18.7, 14.4, 15.0, 17.2, 20.1, 15.3};
// Index of the last sample observation, inclusive, so 0 to 19 covers all twenty values.
constexpr int kLast = 19;

// The error code outlives the run that set it, so it is cleared on both sides of every test.
class ExpSmoothing : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }
};

TEST_F(ExpSmoothing, FixedParametersFollowTheRecursions) {
  struct Case {
    SmoothMethod method;
    double alpha, beta, gamma;
    double fitted0, fitted1, fitted19, mse, level, trend;
  } cases[] = {
      {SmoothMethod::kSingle, 0.3, -1, -1, 12.88, 12.076, 17.13695617011635, 5.171086690722031, 16.585869319081443, 0},
      {SmoothMethod::kDouble, 0.2, -1, -1, 11.532727272727271, 11.2990303030303, 18.403510265846194,
       4.809688372835552, 17.28624657014157, 0.2874500872218295},
      {SmoothMethod::kHoltWinters, 0.4, 0.2, -1, 10.2, 10.93, 18.599513656689442, 5.45801930748876,
       17.279708194013665, 0.2543707438473354},
      {SmoothMethod::kHwAdditive, 0.3, 0.1, 0.2, 10.214999999999998, 12.17005, 15.75510610105452,
       0.033449271342577955, 17.337666991476727, 0.29886768023204585},
      {SmoothMethod::kHwMultiplicative, 0.3, 0.1, 0.2, 10.4416408531673, 12.032858645428918, 15.341569396636988,
       0.031537025681086905, 17.344923777712612, 0.2995752127009113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(smooth_method_name(c.method));
    SmoothRun run(c.method, kSeasonal, 0, kLast, 4, c.alpha, c.beta, c.gamma);
    ASSERT_TRUE(run.Run()) << ErrorCode();
    EXPECT_NEAR(run.Output()[0], c.fitted0, 1e-10);
    EXPECT_NEAR(run.Output()[1], c.fitted1, 1e-10);
    EXPECT_NEAR(run.Output()[19], c.fitted19, 1e-10);
    EXPECT_NEAR(run.BestMse(), c.mse, 1e-10);
    EXPECT_NEAR(run.FinalLevel(), c.level, 1e-10);
    EXPECT_NEAR(run.FinalTrend(), c.trend, 1e-10);
    // A parameter given as a usable value must come back unchanged, not re-estimated.
    EXPECT_DOUBLE_EQ(run.Alpha(), c.alpha);
  }
}

// The additive factors sum to 0 and the multiplicative ones to 4, a mean of 1, because they are
// renormalised over the cycle.
TEST_F(ExpSmoothing, SeasonalFactorsOfTheLastCycle) {
  const double additive[] = {-1.3550759899331193, 0.31747446987838346, 2.8145125843289054, -1.7769110642741697};
  const double multiplicative[] = {0.9039019154255741, 1.0210363486561143, 1.1911528462796268, 0.8839088896386847};
  SmoothRun add(SmoothMethod::kHwAdditive, kSeasonal, 0, kLast, 4, 0.3, 0.1, 0.2);
  SmoothRun mult(SmoothMethod::kHwMultiplicative, kSeasonal, 0, kLast, 4, 0.3, 0.1, 0.2);
  ASSERT_TRUE(add.Run());
  ASSERT_TRUE(mult.Run());
  for (int p = 0; p < 4; ++p) {
    // SeasonalAt takes an observation index, not a position in the cycle: 16 to 19 are the last
    // four observations.
    EXPECT_NEAR(add.SeasonalAt(16 + p), additive[p], 1e-10);
    EXPECT_NEAR(mult.SeasonalAt(16 + p), multiplicative[p], 1e-10);
  }
}

// Here -1 asks for estimation. The bound is one-sided, since an optimiser may beat the grid. For
// single smoothing it is 5.16029 * 1.002 = 5.17061, tight enough to reject even alpha 0.3 with its
// error of 5.17109.
TEST_F(ExpSmoothing, EstimatedParametersReachTheGridMinimum) {
  struct Case {
    SmoothMethod method;
    double gridMse;
  } cases[] = {{SmoothMethod::kSingle, 5.160290359108464},
               {SmoothMethod::kDouble, 3.243517303006501},
               {SmoothMethod::kHoltWinters, 4.776642331455936}};
  for (const Case& c : cases) {
    SCOPED_TRACE(smooth_method_name(c.method));
    SmoothRun run(c.method, kSeasonal, 0, kLast, 4, -1, -1, -1);
    ASSERT_TRUE(run.Run()) << ErrorCode();
    EXPECT_LE(run.BestMse(), c.gridMse * (1 + 2e-3));
  }
  // The single minimum lies at alpha 0.275.
  SmoothRun single(SmoothMethod::kSingle, kSeasonal, 0, kLast, 4, 0, -1, -1);  // a fixed 0 is estimated
  ASSERT_TRUE(single.Run());
  EXPECT_NEAR(single.Alpha(), 0.275, 0.005);
}

// The data grows to 24 values but the sample still ends at 19, so the missing values at 20 to 23
// are the places the forecasts fill.
TEST_F(ExpSmoothing, ForecastsAfterTheSample) {
  std::vector<double> page = kSeasonal;
  page.resize(24, dNA);
  SmoothRun hw(SmoothMethod::kHoltWinters, page, 0, kLast, 0, 0.4, 0.2, -1);
  ASSERT_TRUE(hw.Run());
  for (int h = 1; h <= 4; ++h)
    EXPECT_NEAR(hw.Output()[kLast + h], 17.279708194013665 + h * 0.2543707438473354, 1e-10);
  SmoothRun add(SmoothMethod::kHwAdditive, page, 0, kLast, 4, 0.3, 0.1, 0.2);
  ASSERT_TRUE(add.Run());
  // One step ahead the seasonal factor is that of observation 16, one cycle before 20: 17.3377 +
  // 0.2989 - 1.3551 = 16.2815.
  EXPECT_NEAR(add.Output()[kLast + 1], 17.337666991476727 + 0.29886768023204585 - 1.3550759899331193, 1e-10);
  SmoothRun single(SmoothMethod::kSingle, page, 0, kLast, 0, 0.3, -1, -1);
  ASSERT_TRUE(single.Run());
  // Single smoothing has no trend, so the fourth forecast is still the final level.
  EXPECT_NEAR(single.Output()[23], 16.585869319081443, 1e-10);
}

// Double smoothing's trend uses alpha / (1 - alpha), which has no value at alpha 1. The error is
// cleared between cases so that each code comes from its own run.
TEST_F(ExpSmoothing, Failures) {
  SmoothRun unitDouble(SmoothMethod::kDouble, kSeasonal, 0, kLast, 0, 1.0, -1, -1);
  EXPECT_FALSE(unitDouble.Run());
  EXPECT_EQ(ErrorCode(), 66);
  ClearError();
  std::vector<double> zero = kSeasonal;
  // One zero anywhere in the sample is enough to rule out multiplicative factors.
  zero[7] = 0;
  SmoothRun mult(SmoothMethod::kHwMultiplicative, zero, 0, kLast, 4, -1, -1, -1);
  EXPECT_FALSE(mult.Run());
  EXPECT_EQ(ErrorCode(), 419);
  ClearError();
  // Fewer observations than one whole cycle leave no starting values.
  SmoothRun shortCycle(SmoothMethod::kHwAdditive, kSeasonal, 0, 5, 12, -1, -1, -1);
  EXPECT_FALSE(shortCycle.Run());
  EXPECT_EQ(ErrorCode(), 29);
}

TEST_F(ExpSmoothing, UnitAlphaFreezesTheSeasonals) {
  SmoothRun run(SmoothMethod::kHwAdditive, kSeasonal, 0, kLast, 4, 1.0, 0.1, 0.5);
  ASSERT_TRUE(run.Run());
  EXPECT_EQ(run.Gamma(), 0.0);
  // The factors stay the starting ones, renormalised to mean 0 after every cycle.
  double sum = 0;
  for (int p = 0; p < 4; ++p) sum += run.SeasonalAt(16 + p);
  EXPECT_NEAR(sum, 0.0, 1e-12);
}

}  // namespace
