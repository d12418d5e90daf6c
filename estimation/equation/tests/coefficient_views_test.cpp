/*
 * Checks the coefficient views of one small least-squares fit against reference numbers. The
 * fixture estimates y on a constant, x1 and x2, and each test then calls a computation directly,
 * runs a view by its name, or does both. Views are read back as text or table cells, so the tests
 * also pin titles, row labels and column positions.
 */
#include "estimation/equation/coefficient_views.h"

#include <map>

#include "core/matrix/na.h"
#include "core/objects/object_method.h"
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
    // Ten observations and three coefficients leave the 7 degrees of freedom used below. A fatal
    // failure here keeps the test body from running.
    ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x1 x2", ""));
  }
  Equation eq;
};

// Uncentered: (X'X)^-1_jj (X'X)_jj; centered: 1 / (1 - r^2) with r the correlation of x1 and x2
// (numpy).
TEST_F(CoefficientViewsTest, VarianceInflationFactors) {
  std::vector<double> unc, cen;
  ASSERT_TRUE(ComputeVIF(eq.Results(), 0, unc, cen));
  // Each uncentered factor is the centered one times the raw over the centered sum of squares. For
  // x1 that is 10.52 * 385 / 82.5 = 49.09.
  EXPECT_NEAR(unc[0], 10.68121161, 1e-7);
  EXPECT_NEAR(unc[1], 49.09341241, 1e-7);
  EXPECT_NEAR(unc[2], 80.42046177, 1e-7);
  EXPECT_TRUE(is_na(cen[0]));
  // With two regressors besides the constant, both share the same correlation and therefore the
  // same centered factor.
  EXPECT_NEAR(cen[1], 10.52001694556237, 1e-9);
  EXPECT_NEAR(cen[2], 10.52001694556237, 1e-9);
  int code = eq.ViewCodeByName(vstring("VARINF"));
  std::unique_ptr<object> view(run_object_method(eq, code, "METHOD", {}, vstring()));
  EXPECT_NE(TextOf(static_cast<nobject*>(view.get())).find("Variance Inflation Factors"), std::string::npos);
}

// b -/+ t(0.975, 7) s with t = 2.364624251592785.
TEST_F(CoefficientViewsTest, ConfidenceIntervals) {
  int code = eq.ViewCodeByName(vstring("CINTERVAL"));
  std::unique_ptr<object> view(run_object_method(eq, code, "METHOD", {}, vstring(".95")));
  ASSERT_NE(view, nullptr);
  auto* t = dynamic_cast<Table*>(view.get());
  const std::string text = TextOf(t);
  EXPECT_NE(text.find("95% CI"), std::string::npos);
  // The 95% level leaves 2.5% in each tail, hence the 0.975 quantile; the bound works out at about
  // 1.72301.
  const double low = 1.98968439 - 2.364624251592785 * 0.1127749;
  bool found = false;
  for (int r = 0; r < t->Rows(); ++r)
    if (t->CellText(0, r, false) == "X1") {
      EXPECT_NEAR(t->GetNumber(3, r), low, 1e-6);
      found = true;
    }
  // Without this flag a table lacking an X1 row would pass, since the check in the loop would not
  // run.
  EXPECT_TRUE(found);
  std::vector<double> levels;
  // One unreadable word fails the whole list, even after a valid level.
  EXPECT_FALSE(ParseConfidenceLevels(".9 abc", levels));
  EXPECT_EQ(ErrorCode(), 713);
}

// b_j sd(x_j) / sd(y) and b_j mean(x_j) / mean(y) (numpy); the constant has no standardized value.
TEST_F(CoefficientViewsTest, ScaledCoefficients) {
  CurrentWorkfileScope scope(&page);
  int code = eq.ViewCodeByName(vstring("COEFSCALE"));
  std::unique_ptr<object> view(run_object_method(eq, code, "METHOD", {}, vstring()));
  ASSERT_NE(view, nullptr) << ErrorCode();
  auto* t = dynamic_cast<Table*>(view.get());
  std::map<std::string, int> rows;
  // Rows are found by label, so the checks do not depend on their order.
  for (int r = 0; r < t->Rows(); ++r) rows[t->CellText(0, r, false)] = r;
  // The presence check must come first, because rows["X1"] on a missing key would insert 0 and
  // read the wrong row.
  ASSERT_TRUE(rows.count("X1") && rows.count("X2") && rows.count("C"));
  EXPECT_NEAR(t->GetNumber(2, rows["X1"]), 1.3361367053302688, 1e-7);
  EXPECT_NEAR(t->GetNumber(2, rows["X2"]), -0.36193603408900865, 1e-7);
  EXPECT_NEAR(t->GetNumber(3, rows["X1"]), 1.1458915335078537, 1e-7);
  EXPECT_NEAR(t->GetNumber(3, rows["X2"]), -0.41785006492146604, 1e-7);
  // The constant's mean is 1, so its elasticity is b / 9.55. The three elasticities add up to 1,
  // as a fit with a constant passes through the means.
  EXPECT_NEAR(t->GetNumber(3, rows["C"]), 0.27195853193717284, 1e-7);
  EXPECT_TRUE(is_na(t->GetNumber(2, rows["C"])));
}

// Eigenvalues of s^2 (X'X)^-1 and the shares of each coefficient's variance (numpy eigh).
TEST_F(CoefficientViewsTest, VarianceDecomposition) {
  VarianceDecomposition d;
  ASSERT_TRUE(DecomposeCoefficientVariance(eq.Results(), d));
  EXPECT_NEAR(d.eigenvalues[0], 0.1412551, 1e-7);
  EXPECT_NEAR(d.eigenvalues[1], 0.02139542, 1e-8);
  EXPECT_NEAR(d.eigenvalues[2], 0.00017385, 1e-8);
  // Each row belongs to a coefficient and sums to 1 across the eigenvalues, which come largest
  // first. The computed array is flat by rows, so index 7 is row 2, column 1: 0.21697.
  const double p[3][3] = {{9.45185482e-01, 5.47911234e-02, 2.33948877e-05},
                          {5.10895402e-01, 4.79964090e-01, 9.14050816e-03},
                          {7.81766199e-01, 2.16969167e-01, 1.26463370e-03}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(d.proportions[static_cast<size_t>(i * 3 + j)], p[i][j], 1e-8) << i << j;
  int code = eq.ViewCodeByName(vstring("CVARDECOMP"));
  std::unique_ptr<object> view(run_object_method(eq, code, "METHOD", {}, vstring()));
  ASSERT_NE(view, nullptr) << ErrorCode();
  EXPECT_NE(TextOf(static_cast<nobject*>(view.get())).find("Variance Decomposition Proportions"), std::string::npos);
}

}  // namespace
