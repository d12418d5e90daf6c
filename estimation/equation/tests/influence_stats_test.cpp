/*
 * Checks influence statistics on two levels: through the equation's INFSTATS and INFBETAS views,
 * and by calling ComputeInfluenceStats on input filled by hand. The view tests estimate first,
 * make the page current for the scope of the test, look up the view's code by name and run it with
 * an argument string. Besides returning a view, a run can leave its numbers as series in the page,
 * which is where the exact values are checked.
 */
#include "estimation/equation/influence_stats.h"

#include <cmath>

#include "core/matrix/na.h"
#include "core/objects/object_method.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

// The reference rows were computed by deleting each observation and estimating again (numpy):
// RStudent, DFFITS, dropped residual, COVRATIO, hat value and the DFBETAS of C, X1, X2.
class InfluenceTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddSeries("Y", {3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8});
    AddSeries("X1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    AddSeries("X2", {2.0, 1.5, 3.2, 2.8, 4.1, 3.9, 5.5, 4.8, 6.2, 6.0});
  }
};

TEST_F(InfluenceTest, LeaveOneOutStatisticsMatchReestimation) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1 x2", ""));
  CurrentWorkfileScope scope(&page);
  int code = eq.ViewCodeByName(vstring("INFSTATS"));
  // Words before the @ choose the statistics and those after it name the output series in the same
  // order, so rs receives rstudent and hm receives hatmatrix.
  std::unique_ptr<object> view(run_object_method(eq, code, "METHOD", {"t"}, vstring("rstudent dffits drresid covratio hatmatrix @ rs df dr cr hm")));
  ASSERT_NE(view, nullptr) << ErrorCode();
  const double expected[3][5] = {{3.03129602, 2.41453509, 0.83087523, 0.15999419, 0.38818047},
                                 {0.12328592, 0.06312486, 0.04718747, 1.98911541, 0.20771023},
                                 {1.22144284, 0.97292267, 0.4766999, 1.33318659, 0.38818047}};
  // Zero-based positions of the first, fourth and tenth observations; row i of both reference
  // tables belongs to obs[i].
  const int obs[3] = {0, 3, 9};
  const char* names[5] = {"RS", "DF", "DR", "CR", "HM"};
  for (int i = 0; i < 3; ++i)
    for (int s = 0; s < 5; ++s) {
      auto* series_ = dynamic_cast<series*>(page.FindObject(vstring(names[s]), 0, false));
      ASSERT_NE(series_, nullptr) << names[s];
      // The references carry eight decimals, so their rounding error of at most 5e-9 stays well
      // inside this tolerance.
      EXPECT_NEAR(series_->Value(obs[i]), expected[i][s], 1e-7) << names[s] << " " << obs[i];
    }
  const std::string text = TextOf(static_cast<nobject*>(view.get()));
  EXPECT_NE(text.find("Influence Statistics"), std::string::npos);
  EXPECT_NE(text.find("RStudent"), std::string::npos);

  code = eq.ViewCodeByName(vstring("INFBETAS"));
  // The argument is a suffix here: b added to the regressor names C, X1 and X2 gives the series
  // CB, X1B and X2B.
  view.reset(run_object_method(eq, code, "METHOD", {}, vstring("b")));
  ASSERT_NE(view, nullptr) << ErrorCode();
  const double betas[3][3] = {{0.89880475, -1.35399397, 0.80105515},
                              {0.05628106, 0.03031675, -0.03928265},
                              {-0.05997729, 0.54558388, -0.32278044}};
  const char* betaNames[3] = {"CB", "X1B", "X2B"};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      auto* s = dynamic_cast<series*>(page.FindObject(vstring(betaNames[j]), 0, false));
      ASSERT_NE(s, nullptr) << betaNames[j];
      EXPECT_NEAR(s->Value(obs[i]), betas[i][j], 1e-7) << betaNames[j] << " " << obs[i];
    }
}

TEST_F(InfluenceTest, UnknownKeywordsFallBackToTheDefaultStatistics) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1 x2", ""));
  CurrentWorkfileScope scope(&page);
  int code = eq.ViewCodeByName(vstring("INFSTATS"));
  // The unknown word raises no error; the view comes back with its default columns.
  std::unique_ptr<object> view(run_object_method(eq, code, "METHOD", {"t"}, vstring("bogus")));
  ASSERT_NE(view, nullptr);
  const std::string text = TextOf(static_cast<nobject*>(view.get()));
  EXPECT_NE(text.find("RStudent"), std::string::npos);
  EXPECT_NE(text.find("Drop Resid"), std::string::npos);
  EXPECT_NE(text.find("COVRATIO"), std::string::npos);
  // Hat values are not among the defaults and appear only on request.
  EXPECT_EQ(text.find("Hat Matrix"), std::string::npos);
}

// A constant-only regression: every hat value is 1/n.
TEST(InfluenceStats, ConstantOnlyHatValues) {
  const double ones[4] = {1, 1, 1, 1};
  const double e[4] = {-1.5, -0.5, 0.5, 1.5};
  InfluenceInput in;
  in.rows = 4;
  in.k = 1;
  in.x = {ones};
  in.resid = e;
  // The sum of the squared residuals above: 2.25 + 0.25 + 0.25 + 2.25 = 5.
  in.ssr = 5;
  in.n = 4;
  std::vector<InfluenceRow> out;
  ASSERT_TRUE(ComputeInfluenceStats(in, false, out));
  // With a single column of ones X'X is 4, so each hat value is 1 * (1/4) * 1 = 0.25.
  for (const InfluenceRow& r : out) EXPECT_DOUBLE_EQ(r.hat, 0.25);
}

}  // namespace
