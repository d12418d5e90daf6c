// Predicates, linear forms and equation normalisation.
#include <gtest/gtest.h>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// One row of a rule table: the text to simplify and the exact text it must print as.
struct RuleCase {
  const char* in;
  const char* out;
};

class LinearNormalizeTest : public ::testing::Test {
 protected:
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed input tells which row
  // failed.
  void check(std::initializer_list<RuleCase> cases) {
    for (const RuleCase& c : cases) EXPECT_EQ(cas.simplify(c.in), c.out) << c.in;
  }
  CasSession cas;
};

TEST_F(LinearNormalizeTest, Predicates) {
  // Containing no variable is not enough for @IsNumeric: @trend and @rnorm() give FALSE. The lag
  // x(-1) counts as constant with respect to x, because only the unlagged symbol is the variable.
  // Linear coefficients may be symbolic, as in a*(x + 1). A call without its variable argument
  // comes back unevaluated instead of as an error.
  check({{"@IsNumeric(2*@sqrt(3))", "TRUE"},
         {"@IsNumeric(2*x)", "FALSE"},
         {"@IsNumeric(@trend(1))", "FALSE"},
         {"@IsNumeric(@rnorm())", "FALSE"},
         {"@IsConstant(y + 2, x)", "TRUE"},
         {"@IsConstant(x(-1), x)", "TRUE"},
         {"@IsConstant(y, {x, y})", "FALSE"},
         {"@IsLinear(2*x + 3*y + z, {x, y})", "TRUE"},
         {"@IsLinear(x*y, {x, y})", "FALSE"},
         {"@IsLinear(a*(x + 1), x)", "TRUE"},
         {"@IsLinear(x^2, x)", "FALSE"},
         {"@IsLinear(@sin(x), x)", "FALSE"},
         {"@IsLinear(@sin(y), x)", "TRUE"},
         {"@IsPolynomial(x^2*y + 3, {x, y})", "TRUE"},
         {"@IsPolynomial(x^-1, x)", "FALSE"},
         {"@IsPolynomial(2^x, x)", "FALSE"},
         {"@IsLinear(x)", "@IsLinear(x)"}});
}

TEST_F(LinearNormalizeTest, LinearCoefficients) {
  // The list holds the constant part first, then one coefficient per variable in the order given.
  // A product of two listed variables goes to the first one, so 2*x*y yields 2*y for x and 0 for
  // y. A part that is not linear, such as x^2, stays in the constant slot.
  check({{"@LinCoefs(3 + 2*x - y, {x, y})", "{3,2,-1}"},
         {"@LinCoefs(a*(x + 1), x)", "{a,a}"},
         {"@LinCoefs(5, {x, y})", "{5,0,0}"},
         {"@LinCoefs(2*x*y, {x, y})", "{0,2*y,0}"},
         {"@LinCoefs(x^2, x)", "{x^2,0}"},
         {"@LinCollect(a + b*x + e*x, x)", "a+(b+e)*x"},
         {"@LinCollect(2*x, x)", "2*x"},
         {"@LinExpand(a*(x + 1) + b, x)", "a+b+a*x"}});
}

TEST_F(LinearNormalizeTest, LinCoefsThroughTheInterface) {
  Handle e(cas.parse("c(1) + c(2)*x + c(3)*z - 4"));
  Handle v(cas.parse("{x, z}"));
  Handle r(mathexpr_lincoefs(e, v));
  EXPECT_EQ(text_of(r), "{-4+c(1),c(2),c(3)}");
  // One constant plus one coefficient for each of x and z.
  EXPECT_EQ(mathexpr_get_children(r), 3);
}

TEST_F(LinearNormalizeTest, Normalisation) {
  // The equation is solved for x by undoing the outer function step by step, so log turns into exp
  // and @cnorm into @qnorm. For x^2 only the positive root is returned. An equation that cannot be
  // inverted, such as the one with @sin, is returned as the unevaluated call.
  check({{"@normalize(y := a + b*x, x)", "x := (-a+y)/b"},
         {"@normalize(log(x) := y, x)", "x := exp(y)"},
         {"@normalize(@cnorm(x) := p, x)", "x := @qnorm(p)"},
         {"@normalize(@cchisq(x, k) := p, x)", "x := @qchisq(p,k)"},
         {"@normalize(2^x := y, x)", "x := log(y)/log(2)"},
         {"@normalize(x^2 := y, x)", "x := @sqrt(y)"},
         {"@normalize(d(x) := z, x)", "x := x(-1)+z"},
         {"@normalize(@sin(x) := y, x)", "@normalize(@sin(x):=y,x)"},
         {"@normalize(s + y := x)", "y := -s+x"}});
}

TEST_F(LinearNormalizeTest, NormalizeExportReadsAnEquation) {
  // With the last argument 1 the text is read as an equation, so the result prints with :=
  // although the input has a plain equals sign.
  Handle eq(mathexpr_create_ex(cas.table(), "y = 3 + 2*x", 1));
  Handle x(cas.parse("x"));
  Handle r(mathexpr_normalize(eq, x));
  EXPECT_EQ(text_of(r), "x := (1/2)*(-3+y)");
}

}  // namespace
}  // namespace tabrix::cas::testing
