// Forecasts of expression specifications: the equation solved for its series (LOG, D, a
// nonlinear right side), the left-hand expression itself (option D, or a left side that cannot be
// solved), static and dynamic, with standard errors by perturbation. Reference values: numpy and
// scipy (least squares, closed-form and recursive derivatives of the forecast path).
#include <cmath>

#include "core/matrix/na.h"
#include "estimation/equation/equation_forecast.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

class ExpressionForecastTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddForecastSeries();
  }
  // Expects the named series at rows to hold values, relative tolerance tol.
  void ExpectValues(const char* name, const std::vector<int>& rows, const std::vector<double>& values, double tol) {
    series* s = Series(name);
    ASSERT_NE(s, nullptr) << name;
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_NEAR(s->Value(rows[i]), values[i], tol * std::fabs(values[i])) << name << " row " << rows[i];
  }
};

// LOG(Y) = C(1) + C(2)*X1, fitted statically: Y is exp(fit) and its standard error the one of
// LOG(Y), sqrt(s^2 + x'Vx), times the forecast; with option D the expression and that error.
TEST_F(ExpressionForecastTest, LogarithmicLeftSideSolvedForTheSeries) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "log(y) = c(1) + c(2)*x1", "")) << ErrorCode();
  const double resid4 = page.ResidSeries()->Value(4);
  RunProc(eq, "FIT", "", "yf yse");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("YF", {0, 4, 9}, {3.85803614, 7.7662743, 18.62176181}, 1e-7);
  ExpectValues("YSE", {0, 4, 9}, {0.56391755, 1.02782991, 2.72188697}, 1e-5);
  RunProc(eq, "FIT", "d", "lyf lyse");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("LYF", {0, 4, 9}, {1.35015828, 2.04979055, 2.92433089}, 1e-7);
  ExpectValues("LYSE", {0, 4, 9}, {0.146167, 0.1323453, 0.146167}, 1e-5);
  // Without coefficient uncertainty: the S.E. of regression on the expression's scale.
  RunProc(eq, "FIT", "d, n", "lyf2 lyse2");
  ExpectValues("LYSE2", {0, 6}, {std::sqrt(0.015879236233285146), std::sqrt(0.015879236233285146)}, 1e-6);
  EXPECT_EQ(page.ResidSeries()->Value(4), resid4);
}

// Weighted (inverse standard deviations 1/X1, unscaled): the innovation part at a row is s^2
// over the squared weight there (numpy weighted least squares).
TEST_F(ExpressionForecastTest, WeightedEstimationScalesTheInnovationVariance) {
  std::vector<double> w;
  for (int t = 1; t <= 10; ++t) w.push_back(1.0 / t);
  AddSeries("W", w);
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, LsOptions({"w=w", "wscale=none"}), "log(y) = c(1) + c(2)*x1", "")) << ErrorCode();
  RunProc(eq, "FIT", "", "yf yse");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("YF", {0, 9}, {3.258014629436, 24.60817097859}, 1e-7);
  ExpectValues("YSE", {0, 9}, {0.201300006933, 12.097031853504}, 1e-5);
}

// A right side nonlinear in its coefficients: the fit and sqrt(s^2 + g'Vg), g the gradient of
// the right side and V = s^2 (J'J)^-1 (scipy least_squares).
TEST_F(ExpressionForecastTest, NonlinearRightSide) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y = c(1) + c(2)*x1^c(3)", "")) << ErrorCode();
  RunProc(eq, "FIT", "", "yf @se yse");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("YF", {0, 4, 9}, {3.27310789, 8.59386897, 16.48238381}, 1e-6);
  ExpectValues("YSE", {0, 4, 9}, {0.78952906, 0.67506961, 0.76378381}, 1e-4);
}

// Y = C(1) + C(2)*Y(-1) as an expression forecasts as the list form does (the AR(1) recursion
// and its standard errors, numpy).
TEST_F(ExpressionForecastTest, DynamicForecastFeedsItsOwnLags) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y = c(1) + c(2)*y(-1)", "")) << ErrorCode();
  RunProc(eq, "FORECAST", "forcsmpl=\"6 10\"", "yd yd_se");
  ASSERT_EQ(ErrorCode(), 0);
  const std::vector<int> rows = {5, 6, 7, 8, 9};
  ExpectValues("YD", rows, {9.61626579, 11.14654603, 12.69097025, 14.24966917, 15.82277474}, 1e-7);
  ExpectValues("YD_SE", rows, {1.25321953, 1.8647842, 2.41254087, 2.97728136, 3.61233565}, 1e-4);
  EXPECT_EQ(Series("YD")->Value(2), kForecastY[2]);
  EXPECT_TRUE(is_na(Series("YD_SE")->Value(2)));
}

// D(Y) = C(1) + C(2)*X1: solved as Y = Y(-1) + fit. Dynamic: the forecast accumulates, the
// innovation variance grows as h s^2 and the coefficient part is g'Vg with g the summed
// regressors; static: Y(-1) actual (numpy).
TEST_F(ExpressionForecastTest, DifferencedLeftSideStaticAndDynamic) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "d(y) = c(1) + c(2)*x1", "")) << ErrorCode();
  const std::vector<int> rows = {5, 6, 7, 8, 9};
  RunProc(eq, "FORECAST", "forcsmpl=\"6 10\"", "yd yd_se");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("YD", rows, {9.62222222, 11.21111111, 12.86666667, 14.58888889, 16.37777778}, 1e-7);
  ExpectValues("YD_SE", rows, {1.23499816, 1.83803246, 2.38677574, 2.95884529, 3.60060743}, 1e-4);
  RunProc(eq, "FORECAST", "forcsmpl=\"6 10\", n", "yn yn_se");
  ExpectValues("YN_SE", rows, {1.17162213, 1.6569239, 2.02930905, 2.34324426, 2.61982672}, 1e-4);
  RunProc(eq, "FIT", "forcsmpl=\"6 10\"", "ys ys_se");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("YS", rows, {9.62222222, 11.98888889, 12.85555556, 15.62222222, 15.88888889}, 1e-7);
  ExpectValues("YS_SE", rows, {1.23499816, 1.24422617, 1.27150843, 1.31572232, 1.37523575}, 1e-4);
}

// ABS(Y) cannot be solved for Y: the expression is forecast, and the evaluation compares it with
// ABS(Y) on the actual data.
TEST_F(ExpressionForecastTest, LeftSideThatCannotBeSolvedIsForecastAsTheExpression) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "abs(y) = c(1) + c(2)*x1", "")) << ErrorCode();
  std::unique_ptr<object> view = RunProc(eq, "FORECAST", "e", "af");
  ASSERT_EQ(ErrorCode(), 0);
  ExpectValues("AF", {0, 9}, {2.90363636, 16.19636364}, 1e-7);
  ASSERT_NE(view, nullptr);
  EXPECT_NE(TextOf(static_cast<nobject*>(view.get())).find("Actual: ABS(Y)"), std::string::npos);
}

// Two-stage least squares of an expression forecasts from the equation before its instruments:
// the same fit and standard errors as the list form (closed form sqrt(s^2 + x'Vx)).
TEST_F(ExpressionForecastTest, TwoStageExpressionAgreesWithTheListForm) {
  Equation list, expression;
  ASSERT_TRUE(list.EstimateTSLS(page, {}, "y c x1 @ c x2", "")) << ErrorCode();
  ASSERT_TRUE(expression.EstimateTSLS(page, {}, "y = c(1) + c(2)*x1 @ x2", "")) << ErrorCode();
  RunProc(list, "FIT", "", "lf lse");
  RunProc(expression, "FIT", "", "ef ese");
  ASSERT_EQ(ErrorCode(), 0);
  for (int t = 0; t < 10; ++t) {
    EXPECT_NEAR(Series("EF")->Value(t), Series("LF")->Value(t), 1e-8) << t;
    EXPECT_NEAR(Series("ESE")->Value(t), Series("LSE")->Value(t), 1e-5 * Series("LSE")->Value(t)) << t;
  }
}

// The residual view and MAKERESIDS of an expression: left side less right side, the residuals
// the estimation left in RESID.
TEST_F(ExpressionForecastTest, ResidualsOfAnExpression) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "d(y) = c(1) + c(2)*x1", "")) << ErrorCode();
  RunProc(eq, "MAKERESIDS", "", "rr");
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(is_na(Series("RR")->Value(0)));
  for (int t = 1; t < 10; ++t) EXPECT_NEAR(Series("RR")->Value(t), page.ResidSeries()->Value(t), 1e-12) << t;
  std::unique_ptr<object> view = RunProc(eq, "RESIDS", "", "");
  ASSERT_NE(view, nullptr) << ErrorCode();
  // Scaled coefficients need regressors: refused for an expression.
  RunProc(eq, "COEFSCALE", "", "");
  EXPECT_EQ(ErrorCode(), 400);
}

TEST(ForecastCommandText, OptionsInOrderThenTheSample) {
  ForecastRequest req;
  ASSERT_TRUE(ParseForecastRequest(true, {}, "YF", req));
  EXPECT_EQ(ForecastCommandText("EQ1", req, "1 10", true), "EQ1.forecast(forcsmpl=\"1 10\") yf");
  ASSERT_TRUE(ParseForecastRequest(false, ForecastOptions({"f=na", "e", "n"}), "YF YSE", req));
  EXPECT_EQ(ForecastCommandText("EQ1", req, "@ALL", true), "EQ1.fit(f=na, n, e, forcsmpl=\"@all\") yf @se yse");
  EXPECT_EQ(ForecastCommandText("EQ1", req, "@ALL", false), "EQ1.fit(f=na, n, e) yf @se yse");
}

TEST_F(ExpressionForecastTest, ForecastNameMustDifferFromTheDependentSeries) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "log(y) = c(1) + c(2)*x1", ""));
  RunProc(eq, "FIT", "", "y");
  EXPECT_EQ(ErrorCode(), 42);
}

}  // namespace
