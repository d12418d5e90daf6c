// Numeric functions with a step of their own between the expression and the library: base
// logarithms, rounding and sign, range tests and clamping, choices, pairwise extremes, the
// swapped power and the bivariate normal distribution function.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/tests/eval_scalar.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

class NumericFunctionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {2.0});
    page.AddSeries("Y", {3.0});
  }
  void TearDown() override { ClearError(); }
  double Value(const std::string& text, int* error) {
    return EvalScalar(page, text, 0, error);
  }
  MemoryPage page{1};
};

TEST_F(NumericFunctionTest, ValuesNAAndErrors) {
  const double NA = dNA;
  ExpectScalarCases(page, 0, {
      {"@pi", 3.141592653589793, 0},
      {"@log2pi", 1.8378770664093453, 0},
      {"@logx(8, 2)", 3, 0},
      {"@logx(8, 0.5)", NA, 194},
      {"@logx(8, 1)", NA, 194},
      {"@logx(0, 10)", NA, 64},
      {"@logx(na, 2)", NA, 0},
      {"@round(2.5)", 3, 0},
      {"@round(-2.5)", -3, 0},
      {"@round(na)", NA, 0},
      {"@sign(-0)", 0, 0},
      {"@sign(-4)", -1, 0},
      {"@sign(0.1)", 1, 0},
      {"@between(2, 1, 3)", 1, 0},
      {"@between(4, 1, 3)", 0, 0},
      {"@between(2, na, 3)", NA, 0},
      {"@bounds(5, 1, 3)", 3, 0},
      {"@bounds(0, 1, 3)", 1, 0},
      {"@bounds(2, 1, 3)", 2, 0},
      {"@bounds(5, na, 3)", NA, 0},
      {"@bounds(2, 3, 1)", NA, 1584},
      {"@recode(1, na, 2)", NA, 0},
      {"@recode(0, na, 2)", 2, 0},
      {"@recode(na, 1, 2)", NA, 0},
      {"@pmax(na, 3)", NA, 0},
      {"@pmax(3, na)", NA, 0},
      {"@pmax(2, 3)", 3, 0},
      {"@pmin(2, 3)", 2, 0},
      {"x ^ y", 8, 0},
      {"@cnorm(0, 1)", 0.5, 0},
      {"@cnorm(1, na)", NA, 0},
      {"@cbvnorm(0.3, 0.2, 1)", NA, 0},
      {"@cbvnorm(0.3, 0.2, -1)", NA, 0},
      {"@cbvnorm(0.3, na, 0.5)", NA, 0},
      {"@gammainc(1.3, 2.1) + @gammaincu(1.3, 2.1)", 1, 0},
  }, 1e-14);
  int error = 0;
  Value("@logx(8, 0.5)", &error);
  EXPECT_NE(CurrentErrorState().detail.str().find("for base of logarithm"), std::string::npos);
}

// P(X <= x, Y <= y) for a correlated normal pair: at 0, 0 it is 1/4 + asin(rho) / (2 pi).
TEST_F(NumericFunctionTest, BivariateNormalAtTheOrigin) {
  for (double rho : {-0.7, -0.2, 0.0, 0.5, 0.9}) {
    int error = 0;
    const double v = Value("@cbvnorm(0, 0, " + std::to_string(rho) + ")", &error);
    EXPECT_NEAR(v, 0.25 + std::asin(rho) / (2 * std::acos(-1.0)), 1e-12) << rho;
    EXPECT_EQ(error, 0);
  }
}

}  // namespace
