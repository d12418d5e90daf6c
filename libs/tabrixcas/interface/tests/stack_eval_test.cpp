// Shared subexpressions and the stack evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// The stack is allocated once per test and reused by the evaluations in it, so each result must be
// read before the next call.
class StackEvalTest : public ::testing::Test {
 protected:
  CasSession cas;
  std::vector<double> stack = std::vector<double>(64, 0.0);
};

TEST_F(StackEvalTest, SharedSubexpressionsBecomeTemporaries) {
  // x*y occurs twice, so it is computed once as #T0, and the first list holds the temporaries in
  // the order they are needed. In the next case a+b occurs only inside the shared log, so the log
  // alone becomes a temporary. Calls with no argument or two are left alone.
  EXPECT_EQ(cas.simplify("@subexpr(log(x*y) + exp(x*y))"), "@sublist({#S0*#S1},exp(#T0)+log(#T0))");
  EXPECT_EQ(cas.simplify("@subexpr(log(a+b) + log(a+b)*q)"), "@sublist({log(#S0+#S1)},#T0+#S2*#T0)");
  EXPECT_EQ(cas.simplify("@subexpr(3)"), "3");
  EXPECT_EQ(cas.simplify("@subexpr(x)"), "#S0");
  EXPECT_EQ(cas.simplify("@subexpr(x, y)"), "@subexpr(x,y)");
  EXPECT_EQ(cas.simplify("@subexpr()"), "@subexpr()");
  EXPECT_EQ(cas.simplify("@subexpr(y + y(-1) + y(-2) + c(1))"), "#S3+#S0+#S1+#S2");
}

TEST_F(StackEvalTest, EvaluatesARewrittenExpression) {
  Handle h(cas.parse("@subexpr(log(x*y) + exp(x*y) + x^2)"));
  mathexpr_evaluate(h, 3);
  double symbols[2] = {1.5, 0.8};  // x, y in symbol-list order
  int n = mathexpr_stackeval(h, stack.data(), symbols);
  // The return value counts the results on the stack: the temporary x*y = 1.2 first, then the
  // expression, whose x^2 part is 2.25.
  ASSERT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(stack[0], 1.5 * 0.8);
  EXPECT_NEAR(stack[1], std::log(1.2) + std::exp(1.2) + 2.25, 1e-14);
}

TEST_F(StackEvalTest, ConstantsListsPowersAndMissingValues) {
  // Nothing is simplified first, so the power reaches the stack evaluation itself.
  Handle p(cas.parse("2^0.5"));
  EXPECT_EQ(mathexpr_stackeval(p, stack.data(), nullptr), 1);
  EXPECT_DOUBLE_EQ(stack[0], std::sqrt(2.0));
  Handle l(cas.parse("{1, 2.5, 3}"));
  EXPECT_EQ(mathexpr_stackeval(l, stack.data(), nullptr), 3);
  EXPECT_EQ(stack[1], 2.5);
  Handle na(cas.parse("1 + NA + 2"));
  mathexpr_stackeval(na, stack.data(), nullptr);
  EXPECT_TRUE(std::isnan(stack[0]));
  // A symbol that was not rewritten to a slot gives a missing value, so the null symbol array is
  // not needed.
  Handle sym(cas.parse("x"));
  mathexpr_stackeval(sym, stack.data(), nullptr);
  EXPECT_TRUE(std::isnan(stack[0]));
  // A function that the stack evaluation does not compute still yields one result, and that is
  // missing.
  Handle other(cas.parse("@sin(1)"));
  EXPECT_EQ(mathexpr_stackeval(other, stack.data(), nullptr), 1);
  EXPECT_TRUE(std::isnan(stack[0]));
}

TEST_F(StackEvalTest, PowerShortcutsAgreeWithPow) {
  double b = 1.7;
  // The exponents cover small whole powers, their reciprocals, square roots and, with 1.3, the
  // general case.
  for (double e : {2.0, 3.0, -1.0, -2.0, -3.0, 4.0, -4.0, 0.5, -0.5, 1.3}) {
    Handle h(cas.parse("#S0 ^ #S1"));
    double symbols[2] = {b, e};
    mathexpr_stackeval(h, stack.data(), symbols);
    // The tolerance scales with the result, so it is a relative error of 1e-15 for large and small
    // powers alike.
    EXPECT_NEAR(stack[0], std::pow(b, e), 1e-15 * std::pow(b, e)) << e;
  }
}

}  // namespace
}  // namespace tabrix::cas::testing
