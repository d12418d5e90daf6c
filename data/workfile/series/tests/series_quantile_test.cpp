// Quantiles of a series over a sample, with shifts and missing values.
#include <gtest/gtest.h>

#include "core/errors/error_state.h"
#include "data/workfile/sample/sample.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/series_quantile.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class SeriesQuantileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.InitializeUndated(10);
    x = std::make_unique<series>(page);
    for (int i = 0; i < 10; ++i) x->SetValue(i, 10 - i);  // 10, 9, ..., 1
  }
  void TearDown() override { ClearError(); }
  workfile page;
  std::unique_ptr<series> x;
};

TEST_F(SeriesQuantileTest, DefinitionsOverTheWholePage) {
  sample all(&page);
  // Positions h among 1..10 sorted: type 0 n·p+0.5, 1 n·p, 2 (n+1)·p, 5 (n-1)·p+1.
  struct Case {
    double q;
    int method;
    double expected;
  } cases[] = {
      {0.5, 0, 5.5}, {0.5, 1, 5.0}, {0.25, 2, 2.75}, {0.25, 5, 3.25}, {0.0, 5, 1.0}, {1.0, 5, 10.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(series_quantile(*x, c.q, &all, 0, c.method), c.expected, 1e-12) << c.q << " " << c.method;
}

TEST_F(SeriesQuantileTest, SampleShiftAndMissingValues) {
  sample part(&page, vstring("3 8"));
  // Observations 3..8 shifted by one read 7, 6, 5, 4, 3, 2.
  EXPECT_DOUBLE_EQ(series_quantile(*x, 0.5, &part, 1, 5), 4.5);
  x->SetValue(4, dNA);  // observation 5 (value 6) leaves the unshifted set 8, 7, 5, 4, 3
  EXPECT_DOUBLE_EQ(series_quantile(*x, 0.5, &part, 0, 5), 5.0);
}

TEST_F(SeriesQuantileTest, RejectedProbabilitiesAndMissingSample) {
  sample all(&page);
  // The probability check reports its own error; a missing probability gives NA quietly.
  EXPECT_TRUE(IsNA(series_quantile(*x, 1.5, &all, 0, 5)));
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  EXPECT_TRUE(IsNA(series_quantile(*x, dNA, &all, 0, 5)));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(IsNA(series_quantile(*x, 0.5, nullptr, 0, 5)));
  EXPECT_EQ(ErrorCode(), 41);
}

}  // namespace
