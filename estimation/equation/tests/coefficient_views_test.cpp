#include "estimation/equation/coefficient_views.h"

#include "core/matrix/na.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

class CoefficientViewsTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddSeries("Y", {3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8});
    AddSeries("X1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    AddSeries("X2", {2.0, 1.5, 3.2, 2.8, 4.1, 3.9, 5.5, 4.8, 6.2, 6.0});
    ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1 x2", ""));
  }
  Equation eq;
};

// Uncentered: (X'X)^-1_jj (X'X)_jj; centered: 1 / (1 - r^2) with r the correlation of x1 and x2
// (numpy).
TEST_F(CoefficientViewsTest, VarianceInflationFactors) {
  std::vector<double> unc, cen;
  ASSERT_TRUE(ComputeVIF(eq.Results(), 0, unc, cen));
  EXPECT_NEAR(unc[0], 10.68121161, 1e-7);
  EXPECT_NEAR(unc[1], 49.09341241, 1e-7);
  EXPECT_NEAR(unc[2], 80.42046177, 1e-7);
  EXPECT_TRUE(is_na(cen[0]));
  EXPECT_NEAR(cen[1], 10.52001694556237, 1e-9);
  EXPECT_NEAR(cen[2], 10.52001694556237, 1e-9);
  int code = eq.ViewCodeByName(vstring("VARINF"));
  std::unique_ptr<object> view(eq.HandleCommand(code, vstring(), vstring()));
  EXPECT_NE(TextOf(static_cast<nobject*>(view.get())).find("Variance Inflation Factors"), std::string::npos);
}

// b -/+ t(0.975, 7) s with t = 2.364624251592785.
TEST_F(CoefficientViewsTest, ConfidenceIntervals) {
  int code = eq.ViewCodeByName(vstring("CINTERVAL"));
  std::unique_ptr<object> view(eq.HandleCommand(code, vstring(), vstring(".95")));
  ASSERT_NE(view, nullptr);
  auto* t = dynamic_cast<Table*>(view.get());
  const std::string text = TextOf(t);
  EXPECT_NE(text.find("95% CI"), std::string::npos);
  const double low = 1.98968439 - 2.364624251592785 * 0.1127749;
  bool found = false;
  for (int r = 0; r < t->Rows(); ++r)
    if (t->CellText(0, r, false) == "X1") {
      EXPECT_NEAR(t->GetNumber(3, r), low, 1e-6);
      found = true;
    }
  EXPECT_TRUE(found);
  std::vector<double> levels;
  EXPECT_FALSE(ParseConfidenceLevels(".9 abc", levels));
  EXPECT_EQ(ErrorCode(), 713);
}

}  // namespace
