// Statistics of a series over a sample and its values as a vector; expected values from numpy.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/matrix/matrix_object.h"
#include "data/workfile/matrix/series_conversions.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_statistics.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Seven observations with one NA at index 1 leave six values, so counts of rows and counts of
// values can be told apart.
class SeriesStatistics : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(7);
    x = std::make_unique<series>(page);
    const double values[] = {2, dNA, 5, 1, 8, 3.5, 7};
    for (int i = 0; i < 7; ++i) x->SetValue(i, values[i]);
  }
  void TearDown() override { ClearError(); }
  // Option 0 keeps an NA as an element and option 1 drops it. A negative lag reads earlier
  // observations.
  std::vector<double> VectorOf(const char* smpl, int option, int lag) {
    sample s(&page, vstring(smpl));
    std::unique_ptr<Vector> v = x->ToVector(&s, option, lag);
    std::vector<double> out;
    for (int i = 0; i < v->Rows(); ++i) out.push_back((*v)[i]);
    EXPECT_EQ(v->Cols(), 1);
    return out;
  }
  workfile page;
  std::unique_ptr<series> x;
};

TEST_F(SeriesStatistics, EveryNumberOverTheWholePage) {
  // numpy over [2, 5, 1, 8, 3.5, 7]: var() divisor m, std(ddof=1), moment ratios.
  const struct {
    int statistic;
    double expected;
  } cases[] = {
      {kStatMean, 4.416666666666667}, {kStatMedian, 4.25},           {kStatMax, 8},
      {kStatMin, 1},                  {kStatSum, 26.5},              {kStatSumSquares, 155.25},
      {kStatVariance, 6.368055555555556}, {kStatStdDev, 2.76435646519523}, {kStatSkewness, 0.0900297419143707},
      {kStatKurtosis, 1.564298022687893}, {kStatObs, 6},             {kStatNAs, 1},
  };
  // A null sample means the whole page. Variance divides by 6 and the standard deviation by 5, so
  // one is not the square of the other: 6.368 * 6 / 5 = 7.642, whose root is 2.764.
  for (const auto& c : cases) EXPECT_NEAR(x->StatisticOf(c.statistic, nullptr), c.expected, 1e-12) << c.statistic;
}

TEST_F(SeriesStatistics, SampleLimitsAndBadNumbers) {
  // Observations 3 to 6 hold 5, 1, 8 and 3.5, with the sum 17.5 and the mean 4.375.
  sample middle(&page, vstring("3 6"));
  EXPECT_NEAR(x->StatisticOf(kStatMean, &middle), 4.375, 1e-12);
  EXPECT_NEAR(x->StatisticOf(kStatStdDev, &middle), 2.9261749776799064, 1e-12);
  // The only observation in this sample is the NA. The mean has nothing to work on and is NA,
  // while the two counts are still plain numbers.
  sample gap(&page, vstring("2 2"));
  EXPECT_TRUE(IsNA(x->StatisticOf(kStatMean, &gap)));
  EXPECT_EQ(x->StatisticOf(kStatObs, &gap), 0);
  EXPECT_EQ(x->StatisticOf(kStatNAs, &gap), 1);
  sample one(&page, vstring("4 4"));
  EXPECT_TRUE(IsNA(x->StatisticOf(kStatStdDev, &one)));  // needs two values
  EXPECT_TRUE(IsNA(x->StatisticOf(kStatSkewness, &one)));
  // Too few values give NA quietly; an error is set only for an unknown statistic number, as
  // below.
  EXPECT_EQ(ErrorCode(), 0);
  for (int bad : {-1, 10, 13}) {
    EXPECT_TRUE(IsNA(x->StatisticOf(bad, nullptr)));
    EXPECT_EQ(ErrorCode(), kErrUnknownStatistic) << bad;
    // Clearing inside the loop makes each bad number set the error again by itself.
    ClearError();
  }
}

TEST_F(SeriesStatistics, VectorsOfLaggedValues) {
  // Observations 2 to 4 lagged by one read observations 1 to 3: 2, NA, 5. Once the NA is dropped,
  // an element's position no longer tells its observation.
  const std::vector<double> lagged = VectorOf("2 4", 0, -1);
  ASSERT_EQ(lagged.size(), 3u);
  EXPECT_EQ(lagged[0], 2);
  EXPECT_TRUE(IsNA(lagged[1]));
  EXPECT_EQ(lagged[2], 5);
  EXPECT_EQ(VectorOf("2 4", 1, -1), (std::vector<double>{2, 5}));
  // A lead past the last observation is NA; the first observation has no lag.
  const std::vector<double> lead = VectorOf("6 7", 0, 1);
  ASSERT_EQ(lead.size(), 2u);
  EXPECT_EQ(lead[0], 7);
  EXPECT_TRUE(IsNA(lead[1]));
  EXPECT_TRUE(IsNA(VectorOf("1 1", 0, -1).at(0)));
}

TEST_F(SeriesStatistics, MatrixAssignmentTakesTheSeriesValues) {
  // The conversions are installed for the whole process, not for the fixture.
  install_series_vector_conversions();
  std::unique_ptr<BaseMatrix> kept(series_conversions().SeriesToVector(*x, false));
  std::unique_ptr<BaseMatrix> dropped(series_conversions().SeriesToVector(*x, true));
  // They are removed before the first assertion, because a failing ASSERT leaves the test at once
  // and TearDown does not remove them.
  set_series_conversions(nullptr);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(kept->Rows(), 7);
  EXPECT_EQ(dropped->Rows(), 6);
  // The column comes first, then the row. Without the NA, the last value moves up from row 6 to
  // row 5.
  EXPECT_EQ(*dropped->Element(0, 5), 7);
}

}  // namespace
