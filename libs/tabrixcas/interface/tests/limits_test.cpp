// Inputs too large or too deep end as error nodes instead of exhausting the stack or hanging.
#include <gtest/gtest.h>

#include <string>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// GoogleTest builds a new fixture for each test, so each one works in its own session.
class LimitsTest : public ::testing::Test {
 protected:
  CasSession cas;
};

TEST_F(LimitsTest, DeeplyNestedTextIsASyntaxError) {
  // 5000 brackets are refused and 500 are accepted, so the nesting limit lies between them; the
  // exact value is left open.
  std::string deep = std::string(5000, '(') + "x" + std::string(5000, ')');
  EXPECT_EQ(cas.simplify(deep), "<\"syntax error: expression is nested too deeply\">");
  // A run of prefix signs nests without any bracket, so the depth check has to count unary
  // operators too.
  std::string negations = std::string(100000, '-') + "x";
  EXPECT_EQ(cas.simplify(negations), "<\"syntax error: expression is nested too deeply\">");
  std::string ok = std::string(500, '(') + "x" + std::string(500, ')');
  EXPECT_EQ(cas.simplify(ok), "x");
}

TEST_F(LimitsTest, LongSumsWithinTheLimitSimplify) {
  std::string sum = "x";
  // Starting at 1 adds 2999 terms to the first x, which gives the coefficient 3000.
  for (int i = 1; i < 3000; ++i) sum += "+x";
  EXPECT_EQ(cas.simplify(sum), "3000*x");
  std::string chain = "x";
  // No bracket appears here, yet 20001 terms hit the same error: a long flat chain counts towards
  // the depth limit.
  for (int i = 0; i < 20000; ++i) chain += "+x";
  EXPECT_EQ(cas.simplify(chain), "<\"syntax error: expression is nested too deeply\">");
}

TEST_F(LimitsTest, ExpansionsBeyondTheNodeLimitGiveAnError) {
  // Ten symbols to the 12th power would give C(21, 9) = 293930 distinct terms.
  EXPECT_EQ(cas.simplify("@expand((a+b+e+f+g+h+i+j+k+l)^12)"),
            "<\"expression too large to expand\">");
  std::string product = "@expand(";
  // Twelve factors of five terms multiply out to 5^12 = 244140625 products before like terms are
  // merged.
  for (int i = 0; i < 12; ++i) product += std::string(i ? "*" : "") + "(a+b+e+f+g)";
  EXPECT_EQ(cas.simplify(product + ")"), "<\"expression too large to expand\">");
}

TEST_F(LimitsTest, RunawayRewritingStopsWithAnError) {
  // Each derivative of a nested power tower multiplies the size of the expression.
  Handle h(cas.parse("@derivx(x^x^x^x^x, x, 40)"));
  mathexpr_evaluate(h, 3);
  EXPECT_TRUE(mathexpr_is_error(h));
  EXPECT_EQ(text_of(h), "<\"expression too complex to simplify\">");
  // The library stays usable afterwards.
  EXPECT_EQ(cas.simplify("@deriv(x^2, x)"), "2*x");
}

TEST_F(LimitsTest, DerivativeOrdersThatDoNotFitAreErrors) {
  // Order 15 still parses, but one more derivative needs order 16, which the parser refuses as
  // well.
  EXPECT_EQ(cas.simplify("@deriv(@floor[15](x), x)"), "<\"derivative order too high\">");
  EXPECT_EQ(cas.simplify("@derivx(x, x, 1000)"), "<\"derivative order too high\">");
}

}  // namespace
}  // namespace tabrix::cas::testing
