// Reference values computed with numpy and scipy (skew and kurtosis with bias, kurtosis not
// excess; frequency weights as repeated values; analytic weights by their weighted moments).
#include "analysis/tabulate/desc_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "core/distributions/sampling_distributions.h"
#include "core/matrix/vectors.h"
#include "platform/tabrixcommon/na.h"

namespace {

// One expected statistic: the DS_ flag that names it and its reference value.
struct Expect {
  uint32_t flag;
  double value;
};

// Each test fills a DescStats record from a small vector and compares it with reference values.
// The error state outlives a single call, so it is cleared before and after each test; one test
// ends with an error still pending.
class DescStatsTest : public ::testing::Test {
protected:
  void SetUp() override { ClearError(); }
  void TearDown() override { ClearError(); }

  static DblVector View(std::vector<double>& v) { return DblVector(v.data(), static_cast<int>(v.size())); }

  // The known bit is checked before the value, so a statistic that was never computed is reported
  // as such. The tolerance is 1e-12, relative for values above 1 in size and absolute below that.
  static void ExpectAll(const DescStats& st, const std::vector<Expect>& table) {
    for (const Expect& e : table) {
      EXPECT_NE(st.known & e.flag, 0u) << std::hex << e.flag;
      EXPECT_NEAR(st.Get(e.flag), e.value, 1e-12 * std::max(1.0, std::fabs(e.value))) << std::hex << e.flag;
    }
  }

  // The values x with frequency weights f (they add up to 12) and analytic weights a (they add up
  // to 10).
  std::vector<double> x{2.1, 3.5, -1.2, 4.8, 0.3, 2.2, 7.9, 1.1};
  std::vector<double> f{1, 2, 1, 3, 1, 1, 2, 1};
  std::vector<double> a{0.5, 1.5, 2.0, 1.0, 0.8, 1.2, 0.6, 2.4};
};

TEST_F(DescStatsTest, UnweightedStatisticsMatchReference) {
  DescStats st;
  const DblVector xv = View(x);
  DescAll(st, xv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  ASSERT_EQ(ErrorCode(), 0);
  // The entries hang together: SSD = 109.69 - 20.7^2 / 8 = 56.12875, VARP divides it by 8, and
  // STDEVS is the root of SSD / 7. The median is the middle of 2.1 and 2.2.
  ExpectAll(st, {{DS_OBS, 8},
                 {DS_SUM, 20.7},
                 {DS_SUMSQ, 109.69},
                 {DS_MEAN, 2.5875},
                 {DS_MEAN1, 2.5875},
                 {DS_MEDIAN, 2.15},
                 {DS_MIN, -1.2},
                 {DS_MAX, 7.9},
                 {DS_VARP, 7.01609375},
                 {DS_SSD, 56.12875},
                 {DS_STDEVS, 2.8316766865485996},
                 {DS_SKEW, 0.6171641218951953},
                 {DS_KURT, 2.6899466040224786},
                 {DS_JB, 0.5398997739252879}});
  EXPECT_NEAR(chisq_pvalue(st.jb, 2), 0.7634177505605296, 1e-12);
  // No shift was asked to be kept, so the record must come back without one.
  EXPECT_TRUE(IsNA(st.shift));
}

TEST_F(DescStatsTest, FrequencyWeightsActAsRepeatedValues) {
  DescStats st;
  const DblVector xv = View(x), fv = View(f);
  DescAll(st, xv, nullptr, &fv, nullptr, nullptr, nullptr, 1, 0, false);
  // The weights expand x to 12 values with the sum 41.7, hence the mean 3.475. The sixth and
  // seventh sorted values are both 3.5, which is the median.
  ExpectAll(st, {{DS_OBS, 12},
                 {DS_MEAN, 3.4749999999999996},
                 {DS_MEDIAN, 3.5},
                 {DS_STDEVS, 2.7883279447139513},
                 {DS_SKEW, 0.12271495273668939},
                 {DS_KURT, 2.286055541908538}});
}

TEST_F(DescStatsTest, AnalyticWeightsUseTheWeightedMoments) {
  DescStats st;
  const DblVector xv = View(x), av = View(a);
  ComputeDescStats(DS_ALL_BUT_MEDIAN | DS_SUMW | DS_SUMW2, st, xv, nullptr, nullptr, nullptr, &av, nullptr, 1, 0,
                   false);
  // VARS is not VARP * n / (n - 1) here: it divides by 1 - SUMW2 / SUMW^2, so 5.678184 / (1 - 15.7
  // / 100) = 6.7357.
  ExpectAll(st, {{DS_SUMW, 10.0},
                 {DS_SUMW2, 15.7},
                 {DS_MEAN, 1.896},
                 {DS_VARP, 5.678184},
                 {DS_VARS, 6.735686832740214},
                 {DS_SKEW, 0.715148039251191},
                 {DS_KURT, 3.258635566777154}});
}

TEST_F(DescStatsTest, AnalyticWeightsRaisedToAPower) {
  // Power -1 on weights 1/a is the same as weights a.
  std::vector<double> inverse;
  for (double w : a) inverse.push_back(1 / w);
  DescStats st;
  const DblVector xv = View(x), iv = View(inverse);
  // The argument -1 is the power applied to the analytic weights before use.
  DescMeanVar(st, xv, nullptr, nullptr, nullptr, &iv, nullptr, -1, 0, false);
  EXPECT_NEAR(st.mean, 1.896, 1e-12);
  EXPECT_NEAR(st.varp, 5.678184, 1e-12);
}

TEST_F(DescStatsTest, WeightPowers) {
  // Besides plain powers such as 4^1.5 = 8, the table fixes the undefined cases: the root of a
  // negative weight and a negative power of zero both give NA.
  const struct {
    double w, p, expected;
  } cases[] = {{4, 1, 4},    {4, -1, 0.25}, {4, 2, 16},   {4, -2, 1.0 / 16}, {4, 0.5, 2},
               {4, -0.5, 0.5}, {4, 0, 1},   {4, 1.5, 8},  {-4, 0.5, dNA},    {0, -0.5, dNA}};
  for (const auto& c : cases) {
    const double got = WeightPower(c.w, c.p);
    if (IsNA(c.expected))
      EXPECT_TRUE(IsNA(got)) << c.w << "^" << c.p;
    else
      EXPECT_DOUBLE_EQ(got, c.expected) << c.w << "^" << c.p;
  }
}

TEST_F(DescStatsTest, ProductGeometricAndReciprocalMeans) {
  std::vector<double> p{1.5, 2.0, 4.0, 8.0};
  DescStats st;
  const DblVector pv = View(p);
  ComputeDescStats(DS_PROD | DS_GMEAN | DS_RECIP, st, pv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  // DS_RECIP is the mean of the reciprocals, not the harmonic mean: (1/1.5 + 1/2 + 1/4 + 1/8) / 4
  // = 0.3854.
  ExpectAll(st, {{DS_PROD, 96}, {DS_GMEAN, 3.130169160146574}, {DS_RECIP, 0.38541666666666663}});

  // A zero makes the geometric mean exactly 0 but leaves no reciprocal mean; a negative value
  // makes the geometric mean NA while the reciprocals still average.
  const struct {
    std::vector<double> values;
    double gmean;
    bool recipNA;
  } cases[] = {{{2, 0, 3}, 0.0, true}, {{2, -1, 3}, dNA, false}};
  // Each case is copied because View needs a vector it may refer to as non-const.
  for (auto c : cases) {
    DescStats s;
    const DblVector v = View(c.values);
    ComputeDescStats(DS_GMEAN | DS_RECIP, s, v, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
    if (IsNA(c.gmean))
      EXPECT_TRUE(IsNA(s.gmean));
    else
      EXPECT_EQ(s.gmean, c.gmean);
    EXPECT_EQ(IsNA(s.recip), c.recipNA);
  }
  // Reciprocals that cancel exactly leave the mean of reciprocals unset.
  std::vector<double> cancel{2, -2};
  DescStats s;
  const DblVector cv = View(cancel);
  ComputeDescStats(DS_RECIP, s, cv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  EXPECT_TRUE(IsNA(s.recip));
}

TEST_F(DescStatsTest, LargeValuesAreShiftedAndComeBackInDataUnits) {
  std::vector<double> big;
  // Doubles near 1e15 are 0.125 apart, so these quarter steps are stored exactly. Their squares,
  // near 1e30, would swamp the spread if they were summed unshifted.
  for (double d : {0.0, 0.25, 0.5, 0.75, 1.0}) big.push_back(1e15 + d);
  DescStats st;
  const DblVector bv = View(big);
  DescAll(st, bv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  // The squared deviations add up to 0.625, and 0.625 / 4 = 0.15625.
  EXPECT_DOUBLE_EQ(st.vars, 0.15625);
  EXPECT_EQ(st.mean, 1e15 + 0.5);
  EXPECT_EQ(st.median, 1e15 + 0.5);
  EXPECT_EQ(st.min, 1e15);
  EXPECT_EQ(st.max, 1e15 + 1.0);
  EXPECT_TRUE(IsNA(st.shift));
}

TEST_F(DescStatsTest, ZeroMinimumShiftGivesUnshiftedResults) {
  // A minimum of exactly 0 engages the shift; the sum of squares must still be of the values.
  std::vector<double> z{0, 1, 2, 3, 10};
  DescStats st;
  const DblVector zv = View(z);
  DescAll(st, zv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  ExpectAll(st, {{DS_SUM, 16},
                 {DS_SUMSQ, 114},
                 {DS_MEAN, 3.2},
                 {DS_MEDIAN, 2},
                 {DS_MIN, 0},
                 {DS_MAX, 10},
                 {DS_STDEVS, 3.96232255123179},
                 {DS_SKEW, 1.2099004414720482},
                 {DS_KURT, 2.8759990263296684}});
}

TEST_F(DescStatsTest, KeptShiftIsUndoneByUnshift) {
  std::vector<double> z{0, 1, 2, 3, 10};
  DescStats st;
  const DblVector zv = View(z);
  // The last two arguments ask for a shift of 5 and for the record to stay in shifted units, so
  // the mean reads 3.2 - 5 = -1.8.
  ComputeDescStats(DS_SUM | DS_SUMSQ | DS_MEAN | DS_MIN, st, zv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 5, true);
  EXPECT_EQ(st.shift, 5);
  EXPECT_DOUBLE_EQ(st.mean, -1.8);
  // Undoing the shift must correct each field by its own rule: the shifted sum -9 becomes -9 + 5 *
  // 5 = 16, and the shifted squares 79 become 79 + 2 * 5 * (-9) + 5 * 25 = 114.
  st.Unshift();
  EXPECT_DOUBLE_EQ(st.sum, 16);
  EXPECT_DOUBLE_EQ(st.sumsq, 114);
  EXPECT_DOUBLE_EQ(st.mean, 3.2);
  EXPECT_DOUBLE_EQ(st.min, 0);
}

TEST_F(DescStatsTest, DifferentShiftsOnOneRecordFail) {
  DescStats st;
  const DblVector xv = View(x);
  ComputeDescStats(DS_MEAN, st, xv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 2, true);
  ASSERT_EQ(ErrorCode(), 0);
  // The record already holds its mean in units shifted by 2; a sum shifted by 3 cannot stand
  // beside it, so the call must fail.
  ComputeDescStats(DS_SUM, st, xv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 3, true);
  EXPECT_EQ(ErrorCode(), kErrInvalidArgument);
  EXPECT_TRUE(IsNA(st.Get(DS_MEAN)));  // no field while the error is pending
}

TEST_F(DescStatsTest, EmptyAndSingleSelections) {
  std::vector<double> none;
  DescStats empty;
  const DblVector nv = View(none);
  DescAll(empty, nv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  // An empty selection has a count and a sum of 0, while statistics that need a value are NA.
  EXPECT_EQ(empty.obs, 0);
  EXPECT_EQ(empty.sum, 0);
  for (double v : {empty.mean, empty.min, empty.max, empty.median, empty.vars}) EXPECT_TRUE(IsNA(v));

  std::vector<double> one{4.5};
  DescStats single;
  const DblVector ov = View(one);
  DescAll(single, ov, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  // With one value the population variance is 0, but the sample variance would divide by n - 1 = 0
  // and is NA, as are skewness and kurtosis.
  EXPECT_EQ(single.varp, 0);
  for (double v : {single.vars, single.stdevs, single.skew, single.kurt}) EXPECT_TRUE(IsNA(v));
  EXPECT_EQ(single.median, 4.5);
}

TEST_F(DescStatsTest, IndexSelectsPositionsAndNAsCount) {
  std::vector<double> v{5, dNA, 1, 7, dNA, 3};
  const DblVector vv = View(v);
  DescStats counted;
  CountValidAndNA(DS_OBS | DS_NAS, counted, vv, nullptr, nullptr, nullptr);
  EXPECT_EQ(counted.obs, 4);
  EXPECT_EQ(counted.nas, 2);

  IntVector index(3);
  // The index holds zero-based positions and picks 5, 7 and 3, passing over the NAs; their
  // variance is (0 + 4 + 4) / 2 = 4.
  index[0] = 0, index[1] = 3, index[2] = 5;
  DescStats st;
  DescAll(st, vv, &index, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  ExpectAll(st, {{DS_OBS, 3}, {DS_MEAN, 5}, {DS_MEDIAN, 5}, {DS_VARS, 4}});

  // An NA among the selected values makes the sums NA; the extremes and the median stand.
  DescStats withNA;
  DescAll(withNA, vv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  EXPECT_TRUE(IsNA(withNA.sum));
  EXPECT_TRUE(IsNA(withNA.vars));
  std::vector<double> fromZero{0, dNA, 4, 2};
  const DblVector zv = View(fromZero);
  DescStats zeroMin;
  DescAll(zeroMin, zv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  EXPECT_EQ(zeroMin.min, 0);
  EXPECT_EQ(zeroMin.max, 4);
  EXPECT_EQ(zeroMin.median, 2);
  EXPECT_TRUE(IsNA(zeroMin.mean));
}

TEST_F(DescStatsTest, LaterRequestsComputeOnlyWhatIsMissing) {
  DescStats st;
  const DblVector xv = View(x);
  ComputeDescStats(DS_MEAN | DS_VARP, st, xv, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  EXPECT_EQ(st.known & (DS_SKEW | DS_MEDIAN), 0u);
  // A field already known is not recomputed, even from other data.
  std::vector<double> other{100, 200};
  const DblVector ov = View(other);
  // Only the product is new to the record, 100 * 200 = 20000; the mean and the maximum keep the
  // values of x. A record therefore has to be fresh for each data set, or its fields will mix
  // sources.
  ComputeDescStats(DS_MEAN | DS_MAX | DS_PROD, st, ov, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0, false);
  EXPECT_DOUBLE_EQ(st.mean, 2.5875);
  EXPECT_EQ(st.max, 7.9);  // the extremes came with the second pass of the first request
  EXPECT_EQ(st.prod, 20000);
}

}  // namespace
