#include "estimation/equation/equation_forecast.h"

#include <cmath>

#include "core/matrix/na.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/forecast_evaluation.h"
#include "estimation/equation/tests/equation_fixture.h"
#include "lang/expr/expression_series_fill.h"

namespace {

class ForecastTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddForecastSeries();
  }
};

// Static forecast of a regression without dynamics: the fitted values, with standard errors
// sqrt(s^2 + x'Vx) (numpy).
TEST_F(ForecastTest, StaticForecastAndClosedFormStandardErrors) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1 x2", ""));
  const double resid4 = page.ResidSeries()->Value(4);
  RunProc(eq, "FIT", "", "yf yse");
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_NE(Series("YF"), nullptr);
  EXPECT_NEAR(Series("YF")->Value(0), 2.59165431, 1e-7);
  EXPECT_NEAR(Series("YF")->Value(9), 16.50834569, 1e-7);
  EXPECT_NEAR(Series("YSE")->Value(0), 0.37209529, 1e-7);
  EXPECT_NEAR(Series("YSE")->Value(4), 0.33995137, 1e-7);
  // Without coefficient uncertainty the standard error is the S.E. of regression.
  RunProc(eq, "FIT", "n", "yf2 @se yse2");
  EXPECT_NEAR(Series("YSE2")->Value(3), 0.31581387379395726, 1e-12);
  // The forecast leaves RESID alone.
  EXPECT_EQ(page.ResidSeries()->Value(4), resid4);
}

// y on its own lag, estimated on 2..10 and forecast over 6..10: the dynamic forecast feeds its
// own values forward; its standard errors (innovations and coefficients) match the closed forms
// of the AR(1) recursion (numpy).
TEST_F(ForecastTest, DynamicForecastWithALaggedDependentVariable) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c y(-1)", "")) << ErrorCode();
  RunProc(eq, "FORECAST", "forcsmpl=\"6 10\"", "yd yd_se");
  ASSERT_EQ(ErrorCode(), 0);
  const double f[5] = {9.61626579, 11.14654603, 12.69097025, 14.24966917, 15.82277474};
  const double se[5] = {1.25321953, 1.8647842, 2.41254087, 2.97728136, 3.61233565};
  for (int h = 0; h < 5; ++h) {
    EXPECT_NEAR(Series("YD")->Value(5 + h), f[h], 1e-7) << h;
    EXPECT_NEAR(Series("YD_SE")->Value(5 + h), se[h], 1e-5 * se[h]) << h;
  }
  // Outside the forecast sample: the actual values, or NA with f=na.
  EXPECT_EQ(Series("YD")->Value(2), kForecastY[2]);
  EXPECT_TRUE(is_na(Series("YD_SE")->Value(2)));
  // The fill option is found after the forecast-sample option too.
  RunProc(eq, "FORECAST", "forcsmpl=\"6 10\", f=na, n", "yn yn_se");
  EXPECT_TRUE(is_na(Series("YN")->Value(2)));
  const double seNoCoef[5] = {1.18712836, 1.68662947, 2.07528834, 2.40750431, 2.70425389};
  for (int h = 0; h < 5; ++h) EXPECT_NEAR(Series("YN_SE")->Value(5 + h), seNoCoef[h], 1e-5 * seNoCoef[h]) << h;
  // The static forecast uses the actual lagged values.
  RunProc(eq, "FIT", "forcsmpl=\"6 10\"", "ys");
  const double fs[5] = {9.61626579, 11.93752409, 12.74491828, 15.46987367, 15.67172222};
  for (int h = 0; h < 5; ++h) EXPECT_NEAR(Series("YS")->Value(5 + h), fs[h], 1e-7) << h;
}

// A dynamic forecast over the whole page starts where the equation first has its lags: the first
// row has no Y(-1) and stays NA, later rows feed on the forecast (numpy, as above, from row 1).
TEST_F(ForecastTest, DynamicForecastStartsWhereTheLagsBegin) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c y(-1)", "")) << ErrorCode();
  RunProc(eq, "FORECAST", "", "yd");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(is_na(Series("YD")->Value(0)));
  RunProc(eq, "FORECAST", "forcsmpl=\"2 10\"", "yd2");
  for (int t = 1; t < 10; ++t) EXPECT_EQ(Series("YD")->Value(t), Series("YD2")->Value(t)) << t;
}

// A list whose dependent variable is an expression forecasts the series inside it (option d: the
// expression), and an expression of the dependent series among the regressors takes the forecast
// path in a dynamic forecast. Reference values: R (lm, then the fitted equation solved for Y and
// the recursion by hand). The same equation written with "=" gives the same values.
TEST_F(ForecastTest, ListFormWithExpressionsForecastsTheSeries) {
  struct Case {
    const char* list;
    const char* expression;
    const char* proc;
    const char* options;
    std::vector<int> rows;
    std::vector<double> values;
  } cases[] = {
      {"log(y) c x1 x2", "log(y) = c(1) + c(2)*x1 + c(3)*x2", "FIT", "", {0, 4, 9},
       {3.71976571525053, 7.44937052338048, 19.313966415192}},
      {"log(y) c x1 x2", "log(y) = c(1) + c(2)*x1 + c(3)*x2", "FIT", "d", {0, 4, 9},
       {1.31366068653038, 2.00812953531572, 2.96082848265909}},
      {"d(y) c x2", "d(y) = c(1) + c(2)*x2", "FIT", "", {1, 5, 9},
       {4.88624943413309, 9.65347442281575, 15.4497962879131}},
      // With an intercept the fitted differences add up to the actual ones: the path ends at Y.
      {"d(y) c x2", "d(y) = c(1) + c(2)*x2", "FORECAST", "", {1, 5, 9},
       {4.88624943413309, 11.2553304662743, 16.8}},
      {"log(y) c log(y(-1)) x2", "log(y) = c(1) + c(2)*log(y(-1)) + c(3)*x2", "FORECAST", "forcsmpl=\"4 10\"",
       {3, 6, 9}, {7.11203583030245, 12.1516602260089, 20.67007308292}},
      {"log(y) c log(y(-1)) x2", "log(y) = c(1) + c(2)*log(y(-1)) + c(3)*x2", "FIT", "forcsmpl=\"4 10\"",
       {3, 6, 9}, {7.11203583030245, 10.7065895207605, 15.0696142011736}},
      {"y c log(y(-1)) x2", "y = c(1) + c(2)*log(y(-1)) + c(3)*x2", "FORECAST", "forcsmpl=\"4 10\"", {3, 6, 9},
       {7.49329486913482, 14.9614881087388, 16.7003405648598}},
      {"dlog(y) c x1", "dlog(y) = c(1) + c(2)*x1", "FORECAST", "", {1, 5, 9},
       {4.16373857166637, 10.3643106924807, 16.8}},
  };
  // Expressions in a list are series the expression engine fills.
  register_expression_series_filler();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.proc + "(" + c.options + ")");
    Equation list, expression;
    ASSERT_TRUE(list.EstimateLS(page, {}, c.list, "")) << ErrorCode();
    ASSERT_TRUE(expression.EstimateLS(page, {}, c.expression, "")) << ErrorCode();
    RunProc(list, c.proc, c.options, "fl fl_se");
    RunProc(expression, c.proc, c.options, "fe fe_se");
    ASSERT_EQ(ErrorCode(), 0);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const int t = c.rows[i];
      EXPECT_NEAR(Series("FL")->Value(t), c.values[i], 1e-9 * std::fabs(c.values[i])) << t;
      // The "=" form is estimated iteratively: its coefficients agree to about 1e-9.
      EXPECT_NEAR(Series("FL_SE")->Value(t), Series("FE_SE")->Value(t), 1e-6 * Series("FE_SE")->Value(t)) << t;
    }
    // The row before the first the equation can evaluate.
    if (c.rows.front() == 1) EXPECT_TRUE(is_na(Series("FL")->Value(0)));
  }
  // The standard error of Y from LOG(Y): that of LOG(Y), sqrt(s^2 + x'Vx), times the forecast
  // (delta method, R); the derivative is taken numerically, hence the wider tolerance.
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "log(y) c x1 x2", ""));
  RunProc(eq, "FIT", "", "yf yse");
  const double se[3] = {0.51286227647438, 0.938355436152881, 2.6629109308778};
  const int rows[3] = {0, 4, 9};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Series("YSE")->Value(rows[i]), se[i], 1e-5 * se[i]) << rows[i];
  set_expression_series_filler(nullptr);
}

TEST_F(ForecastTest, EvaluationTable) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c y(-1)", ""));
  std::unique_ptr<object> view = RunProc(eq, "FORECAST", "e, forcsmpl=\"6 10\"", "yd");
  ASSERT_NE(view, nullptr) << ErrorCode();
  const std::string text = TextOf(static_cast<nobject*>(view.get()));
  EXPECT_NE(text.find("Forecast: YD"), std::string::npos);
  EXPECT_NE(text.find("Actual: Y"), std::string::npos);
  EXPECT_NE(text.find("Forecast sample: 6 10"), std::string::npos);
  EXPECT_NE(text.find("Included observations: 5"), std::string::npos);
  EXPECT_NE(text.find("0.781821"), std::string::npos);

  std::vector<double> a(kForecastY.begin() + 5, kForecastY.end());
  std::vector<double> f = {9.61626579, 11.14654603, 12.69097025, 14.24966917, 15.82277474};
  ForecastAccuracy acc;
  ASSERT_TRUE(ComputeForecastAccuracy(a, f, acc));
  const double expected[9] = {0.78182091, 0.63462247, 4.71790594, 0.02965013, 0.54044395,
                              0.01295436, 0.44660169, 0.40557936, 4.88997195};
  const double got[9] = {acc.rmse, acc.mae, acc.mape, acc.theil, acc.biasProportion,
                         acc.varianceProportion, acc.covarianceProportion, acc.theilU2, acc.smape};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(got[i], expected[i], 1e-7) << i;
}

TEST_F(ForecastTest, Refusals) {
  Equation eq;
  RunProc(eq, "FORECAST", "", "yf");
  EXPECT_EQ(ErrorCode(), 53);
  ClearError();
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1", ""));
  struct Case {
    const char* options;
    const char* args;
    int error;
  } cases[] = {
      {"", "y", 42},
      {"", "", 1038},
      {"", "yf yse ygarch extra", 1912},
  };
  for (const Case& c : cases) {
    ClearError();
    RunProc(eq, "FORECAST", c.options, c.args);
    EXPECT_EQ(ErrorCode(), c.error) << c.args;
  }
  ClearError();
  ForecastRequest req;
  ASSERT_TRUE(ParseForecastRequest(true, {}, "yf @garch gv @se sv", req));
  EXPECT_EQ(req.forecastName, "YF");
  EXPECT_EQ(req.seName, "SV");
}

}  // namespace
