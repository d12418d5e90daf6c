// Symbolic derivatives of specifications against central differences of the same expressions,
// evaluated by the expression engine at random coefficient values.
#include "estimation/engine/spec_derivatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/memory_page.h"

namespace {

// Compiles the text anew on each call and evaluates it at one row. A compile error is recorded as
// a test failure with the text, but does not stop the evaluation.
double eval(MemoryPage& page, const std::string& text, int row) {
  RPNequation eq(&page);
  rpn_compile(eq, text, 0);
  EXPECT_EQ(ErrorCode(), 0) << text;
  eq.BindData(true);
  return eq.EvalAt(row);
}

TEST(SpecDerivativesTest, AnalyticDerivativesMatchCentralDifferencesAtRandomPoints) {
  const char* specs[] = {
      "c(1) + c(2)*x^c(3)",
      "c(1)*(1 - exp(-c(2)*x))",
      "c(1)/((1 + exp(c(2) - c(3)*x))^(1/c(4)))",
      "c(1)*(x^2 + x*c(2))/(x^2 + x*c(3) + c(4))",
      "c(1)*log(x + c(2)^2) + @sqrt(c(3)*x + 1)",
      "exp(c(1)*x)*@sin(c(2) + x) + c(3)*x(-1)",
  };
  std::mt19937 gen(7);
  // Positive values well away from zero keep 1/c(4) finite, the arguments of the log and the
  // square root positive, and the difference step below nonzero.
  std::uniform_real_distribution<double> coef(0.3, 1.7);
  MemoryPage page(6);
  page.AddSeries("X", {0.5, 1.5, 2.5, 3.5, 4.5, 5.5});
  // Held by reference, so that the loops below can move the coefficients that eval reads from the
  // page.
  std::vector<double>& c = page.AddCoefs("C", 10);
  for (const char* spec : specs) {
    std::vector<std::string> names;
    int k = 0;
    // Counts the coefficients by looking for c(1), c(2) and so on until one is absent, so a
    // specification must number them without gaps. The third one gives k = 4.
    while (std::string(spec).find("c(" + std::to_string(k + 1) + ")") != std::string::npos) {
      names.push_back("C(" + std::to_string(k + 1) + ")");
      ++k;
    }
    std::vector<CoefDerivative> d;
    ClearError();
    ASSERT_TRUE(BuildSpecDerivatives("y", spec, "c", names, true, d)) << spec;
    for (int trial = 0; trial < 5; ++trial) {
      for (int j = 0; j < k; ++j) c[static_cast<size_t>(j)] = coef(gen);
      for (int j = 0; j < k; ++j) {
        SCOPED_TRACE(testing::Message() << spec << " d/dc(" << j + 1 << ")");
        // A numeric entry would leave no formula to compare with the differences.
        ASSERT_NE(d[static_cast<size_t>(j)].entry, kDerivNumeric);
        // Starts at 1 because x(-1) in the last specification has no value at row 0.
        for (int row = 1; row < 6; ++row) {
          // Must be evaluated before the coefficient is shifted, since it belongs to the unshifted
          // point.
          const double analytic = d[static_cast<size_t>(j)].entry == kDerivConstant
                                      ? d[static_cast<size_t>(j)].constant
                                      : eval(page, d[static_cast<size_t>(j)].text, row);
          const double saved = c[static_cast<size_t>(j)];
          // The step scales with the coefficient: 0.5 gives 5e-7.
          const double h = 1e-6 * std::fabs(saved);
          c[static_cast<size_t>(j)] = saved + h;
          const double up = eval(page, spec, row);
          c[static_cast<size_t>(j)] = saved - h;
          const double down = eval(page, spec, row);
          // Puts back the saved value itself, not down + h, so the next coefficient is tested at
          // exactly the same point.
          c[static_cast<size_t>(j)] = saved;
          const double numeric = (up - down) / (2 * h);
          // The tolerance is absolute for small derivatives and relative above 1: a derivative of
          // 50 may differ by 5e-5.
          EXPECT_NEAR(analytic, numeric, 1e-6 * std::max(1.0, std::fabs(numeric)));
        }
      }
    }
  }
}

TEST(SpecDerivativesTest, ConstantsNumericFallbackAndRandomSpecifications) {
  std::vector<CoefDerivative> d;
  ASSERT_TRUE(BuildSpecDerivatives("y", "c(1) + c(2)*x", "c", {"C(1)", "C(2)"}, true, d));
  EXPECT_EQ(d[0].entry, kDerivConstant);
  EXPECT_EQ(d[0].constant, 1);
  EXPECT_EQ(d[1].entry, kDerivProgram);
  EXPECT_EQ(d[1].text, "X");
  // With analytic derivatives off only numbers are kept.
  ASSERT_TRUE(BuildSpecDerivatives("y", "c(1) + c(2)*x", "c", {"C(1)", "C(2)"}, false, d));
  EXPECT_EQ(d[0].entry, kDerivConstant);
  // The derivative of c(2) is the series X and not a number, so it is dropped here.
  EXPECT_EQ(d[1].entry, kDerivNumeric);
  // A function without a derivative rule leaves the coefficient numeric.
  ASSERT_TRUE(BuildSpecDerivatives("y", "@floor(c(1)*x) + c(2)", "c", {"C(1)", "C(2)"}, true, d));
  // The fallback holds for one coefficient at a time: c(1) sits inside @floor, while c(2) still
  // gets its constant, and the call succeeds.
  EXPECT_EQ(d[0].entry, kDerivNumeric);
  EXPECT_EQ(d[1].entry, kDerivConstant);
  // Starts from a clear error state, so the code checked below comes from this call.
  ClearError();
  EXPECT_FALSE(BuildSpecDerivatives("y", "c(1)*@rnorm", "c", {"C(1)"}, true, d));
  EXPECT_EQ(ErrorCode(), 707);
  ClearError();
}

}  // namespace
