// Numeric derivatives of an equation's value against the analytic derivatives.
#include <gtest/gtest.h>

#include <cmath>

#include "core/errors/error_state.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// The equation has simple exact derivatives to compare with. Row 1, where x is 1.5, serves the
// normal checks, and row 2 is NA for the failure checks.
class DerivativeTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {0.5, 1.5, dNA});
    std::vector<double>& c = page.AddCoefs("C", 2);
    c[0] = 2.0;
    c[1] = 0.3;
    rpn_compile(eq, "c(1) * x^2 + exp(c(2) * x)", 0);
    ASSERT_EQ(ErrorCode(), 0);
    eq.BindData(true);
  }
  void TearDown() override { ClearError(); }
  // The page is declared before the equation that holds its address, so it is built first and
  // destroyed last.
  MemoryPage page{3};
  RPNequation eq{&page};
};

TEST_F(DerivativeTest, CoefficientAndDataDerivativesMatchAnalyticOnes) {
  const double x = 1.5;
  EXPECT_NEAR(eq.CoefDerivative("c(1)", 1, 1e-4, 1e-6, false), x * x, 1e-9);
  EXPECT_NEAR(eq.CoefDerivative("C(2)", 1, 1e-4, 1e-6, false), x * std::exp(0.3 * x), 1e-9);
  // With the last flag true the same derivative is held to 1e-6 instead of 1e-9.
  EXPECT_NEAR(eq.CoefDerivative("C(2)", 1, 1e-4, 1e-6, true), x * std::exp(0.3 * x), 1e-6);
  // C(3) does not occur in the equation, so its derivative is 0 and not NA.
  EXPECT_EQ(eq.CoefDerivative("C(3)", 1, 1e-4, 1e-6, false), 0.0);
  // By hand: 2 * c(1) * x = 6, plus 0.3 * exp(0.45), about 6.47 in all.
  EXPECT_NEAR(eq.DataDerivative(0, 0, 1, 1e-4, 1e-6, false), 2 * 2.0 * x + 0.3 * std::exp(0.3 * x), 1e-8);
  // Values are restored after the perturbations.
  EXPECT_EQ(page.Series("X")[1], 1.5);
  EXPECT_EQ(page.Series("C")[1], 0.3);
}

TEST_F(DerivativeTest, MissingDataIsAnError) {
  EXPECT_TRUE(IsNA(eq.DataDerivative(0, 0, 2, 1e-4, 1e-6, false)));
  EXPECT_EQ(ErrorCode(), 704);
  ClearError();
  // A missing coefficient gives NA just as missing data does.
  page.Series("C")[0] = dNA;
  EXPECT_TRUE(IsNA(eq.CoefDerivative("C(1)", 1, 1e-4, 1e-6, false)));
}

TEST(SubstitutedTextTest, ParametersBecomeTheirValues) {
  MemoryPage page(2);
  page.AddSeries("X", {1, 2});
  page.AddSeries("Y", {1, 2});
  RPNequation eq(&page);
  rpn_compile(eq, "y = @coef(1) + @coef(2)*x - @coef(3) + @coef(5)", kCompileAssignment);
  ASSERT_EQ(ErrorCode(), 0);
  // The signs are merged with the operators: + with -2 becomes "- 2", and - with -0.25 becomes "+
  // 0.25". There are four values, so @coef(5) lies past the end and prints as 0. The NA in fourth
  // place belongs to no term of this equation.
  eq.paramVector = {1.5, -2, -0.25, dNA};
  EXPECT_EQ(eq.SubstitutedText(), "Y = 1.5 - 2*X + 0.25 + 0");
  // A missing parameter that the equation does use is printed as NA, not as 0.
  eq.paramVector[0] = dNA;
  EXPECT_EQ(eq.SubstitutedText().substr(0, 6), "Y = NA");
  RPNequation plain(&page);
  rpn_compile(plain, "x + 1", 0);
  EXPECT_EQ(plain.SubstitutedText(), plain.text);
  ClearError();
}

TEST(SubstitutedTextTest, FormatAppliesToFractionalNumbersAndScalars) {
  MemoryPage page(2);
  page.AddSeries("X", {1, 2});
  page.AddSeries("Y", {1, 2});
  page.AddScalar("S", 2.5);
  page.AddScalar("K", 3);
  RPNequation eq(&page);
  rpn_compile(eq, "y = 0.123456*x + s - k + 2", kCompileAssignment);
  ASSERT_EQ(ErrorCode(), 0);
  // S is 2.5 and is replaced by 2.50, while K holds the whole number 3 and keeps its name. The
  // literal 2 is not formatted either.
  EXPECT_EQ(eq.SubstitutedText("f.2"), "Y = 0.12*X + 2.50 - K + 2");
  EXPECT_EQ(eq.SubstitutedText(), eq.text) << "no parameters and no format: the text itself";
  ClearError();
}

TEST(ResidualsIntoTest, ActualMinusValueOverTheSelection) {
  MemoryPage page(5);
  page.AddSeries("X", {1, 2, 3, dNA, 5});
  page.AddSeries("Y", {2, 5, 7, 9, 9});
  RPNequation eq(&page);
  rpn_compile(eq, "y = 2*x(-1) + 1", kCompileAssignment);
  ASSERT_EQ(ErrorCode(), 0);
  // Filled with 42 so that an NA found afterwards must have been written by the call.
  std::vector<double> out(5, 42.0);
  // No array of actual values is given, so they come from Y. At row 1 that is 5 - (2 * 1 + 1) = 2.
  // Both ends of the range belong to it, as row 3 shows.
  eq.ResidualsInto(out.data(), 5, ObsSelection::Range(0, 3), nullptr, -1);
  EXPECT_TRUE(IsNA(out[0]));             // before the first lag
  EXPECT_DOUBLE_EQ(out[1], 5 - 3.0);
  EXPECT_DOUBLE_EQ(out[2], 7 - 5.0);
  EXPECT_DOUBLE_EQ(out[3], 9 - 7.0);
  EXPECT_TRUE(IsNA(out[4]));             // outside the selection
  const std::vector<double> actual = {0, 0, 0, 0, 20};
  eq.ResidualsInto(out.data(), 5, ObsSelection::Range(4, 4), actual.data(), 0);
  EXPECT_TRUE(IsNA(out[4])) << "x(-1) is NA at the last row";
  EXPECT_TRUE(IsNA(out[1])) << "the section is filled with NA first";
  EXPECT_EQ(ErrorCode(), 0);
}

}  // namespace
