// Display transformations of series values and storing values typed into a transformed view.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/date_settings.h"
#include "core/errors/error_state.h"
#include "data/workfile/series/series_values.h"
#include "data/workfile/page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class SeriesValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    CurrentDateSettings() = DateSettings{};
    page.InitializeDated(12, "1990Q1", 8);
    x = std::make_unique<series>(page);
    const double v[] = {100, 102, 103, 101, 105, 106, 104, 108};
    for (int i = 0; i < 8; ++i) x->SetValue(i, v[i]);
  }
  workfile page;
  std::unique_ptr<series> x;
};

TEST_F(SeriesValuesTest, TransformedValues) {
  struct Case {
    int code, obs;
    double expected;
  } cases[] = {
      {kTransformLevel, 3, 101},
      {kTransformDiff, 1, 2},
      {kTransformYearDiff, 4, 5},
      {kTransformPctChange, 1, 2},
      {kTransformPctChangeAnnual, 1, 8.243216},  // 100 (1.02^4 - 1)
      {kTransformYearPctChange, 4, 5},
      {kTransformLog, 0, 4.605170185988092},
      {kTransformLogDiff, 1, 0.0198026272961797},  // ln 1.02
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_NEAR(series_transformed_value(*x, c.obs, 0, c.code), c.expected, 1e-9);
  }
  EXPECT_TRUE(IsNA(series_transformed_value(*x, 0, 0, kTransformDiff)));
  EXPECT_TRUE(IsNA(series_transformed_value(*x, 3, 0, kTransformYearDiff)));
  EXPECT_EQ(series_transformed_value(*x, 2, 2, kTransformDiff), 4.0);  // base 2, offset 2: obs 4
  x->SetValue(2, -1);
  EXPECT_TRUE(IsNA(series_transformed_value(*x, 2, 0, kTransformLog)));
}

TEST_F(SeriesValuesTest, NamesAndExpressions) {
  EXPECT_STREQ(transformation_name(4), "% Change (Annual Rate)");
  EXPECT_STREQ(transformation_name(9), "");
  EXPECT_EQ(transformation_expression(2, "X", 12).str(), "D(X,0,4)");
  EXPECT_EQ(transformation_expression(2, "X", 10).str(), "D(X)");
  EXPECT_EQ(transformation_expression(0, "X", 12).str(), "X");
  EXPECT_EQ(transformation_expression(7, "X", 12).str(), "DLOG(X)");
  EXPECT_STREQ(transformation_suffix(16), " (% ch. a.r.)");
}

TEST_F(SeriesValuesTest, StoringADifferenceRelevelsLaterObservations) {
  std::vector<double> before;
  for (int t = 2; t < 8; ++t) before.push_back(series_transformed_value(*x, t, 0, kTransformDiff));
  series_store_transformed(*x, 5, 1, 0, kTransformDiff);
  EXPECT_EQ(x->Value(1), 105);
  EXPECT_EQ(x->Value(2), 106);
  EXPECT_EQ(x->Value(0), 100);
  EXPECT_EQ(series_transformed_value(*x, 1, 0, kTransformDiff), 5);
  for (int t = 2; t < 8; ++t) EXPECT_DOUBLE_EQ(series_transformed_value(*x, t, 0, kTransformDiff), before[t - 2]);
}

TEST_F(SeriesValuesTest, StoringAPercentChangeOrLog) {
  series_store_transformed(*x, 10, 1, 0, kTransformPctChange);
  EXPECT_DOUBLE_EQ(x->Value(1), 110);
  EXPECT_NEAR(series_transformed_value(*x, 2, 0, kTransformPctChange), 100.0 * (103.0 / 102.0 - 1), 1e-9);
  series_store_transformed(*x, std::log(50.0), 3, 0, kTransformLog);
  EXPECT_DOUBLE_EQ(x->Value(3), 50);
  series_store_transformed(*x, 1, 0, 0, kTransformDiff);  // no earlier observation: nothing
  EXPECT_EQ(x->Value(0), 100);
}

TEST_F(SeriesValuesTest, FirstAndLastObservationsWithData) {
  x->SetValue(0, dNA);
  x->SetValue(7, dNA);
  EXPECT_EQ(series_first_last(*x, false).str(), "1990:2");
  EXPECT_EQ(series_first_last(*x, true).str(), "1991:3");
  series empty(page);
  EXPECT_EQ(series_first_last(empty, false).str(), "None");
}

}  // namespace
