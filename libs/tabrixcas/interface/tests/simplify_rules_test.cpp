// The simplification, expansion, factoring, display and time-series rules as tables of input
// text and expected output text.
#include <gtest/gtest.h>

#include <string>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// One row of a rule table: input text and the exact printed result.
struct RuleCase {
  const char* in;
  const char* out;
};

class SimplifyRulesTest : public ::testing::Test {
 protected:
  // Comparing text makes the order of terms and the brackets part of each rule's expected result.
  void check(std::initializer_list<RuleCase> cases) {
    for (const RuleCase& c : cases) EXPECT_EQ(cas.simplify(c.in), c.out) << c.in;
  }
  CasSession cas;
};

TEST_F(SimplifyRulesTest, ConstantFolding) {
  // Integers and fractions stay exact, as in 1/2 + 1/3 = 5/6. A result outside the 32-bit range
  // becomes a floating-point number instead of wrapping, so 65536*65536 gives 4294967296. A zero
  // factor removes the symbol, while NA leaves it in place.
  check({{"2 + 3", "5"},
         {"2147483647 + 1", "2147483648"},
         {"1/2 + 1/3", "(5/6)"},
         {"1/2 + 1/2", "1"},
         {"0.5 + 1/2", "1"},
         {"x + 0", "x"},
         {"0 + 0", "0"},
         {"x*1", "x"},
         {"x*0", "0"},
         {"x*0.0", "0"},
         {"NA*x", "NA*x"},
         {"65536*65536", "4294967296"},
         {"3*4*x*5", "60*x"},
         {"2/3*3/4", "(1/2)"},
         {"-2147483648 - 1", "-2147483649"}});
}

TEST_F(SimplifyRulesTest, LikeTermsAndEqualBases) {
  // A bare term counts as having coefficient 1 and a bare factor exponent 1, so x + 2*x is 3*x and
  // x*x^2 is x^3. Symbolic exponents are added in the same way.
  check({{"2*x + 3*x", "5*x"},
         {"x + 2*x", "3*x"},
         {"x*y + x*y", "2*x*y"},
         {"2*x + 3*y", "2*x+3*y"},
         {"x - x", "0"},
         {"x*x^2", "x^3"},
         {"x^a*x^b", "x^(a+b)"},
         {"x*x", "x^2"},
         {"x/x", "1"},
         {"a + (b + e)", "a+b+e"}});
}

TEST_F(SimplifyRulesTest, Powers) {
  // Exact roots stay exact: (8/27)^(2/3) is the cube root 2/3, squared to 4/9. An inexact root
  // becomes a floating-point number. A negative base has a real odd root but no real even one, so
  // (-4)^(1/2) is NA. A power is distributed over a product for the exponent 2 but not for the
  // symbol n.
  check({{"2^10", "1024"},
         {"2^-1", "(1/2)"},
         {"4^(1/2)", "2"},
         {"2^(1/2)", "1.4142135623730951"},
         {"(-8)^(1/3)", "-2"},
         {"(-4)^(1/2)", "NA"},
         {"0^-1", "@Inf"},
         {"2^40", "1099511627776"},
         {"(2/3)^2", "(4/9)"},
         {"(8/27)^(2/3)", "(4/9)"},
         {"x^0", "1"},
         {"x^1", "x"},
         {"0^x", "0"},
         {"1^x", "1"},
         {"3^x", "3^x"},
         {"(x^2)^3", "x^6"},
         {"(a*b)^2", "a^2*b^2"},
         {"(a*b)^n", "(a*b)^n"}});
}

TEST_F(SimplifyRulesTest, LogicalLogAndExp) {
  // One false operand decides an "and" whatever the symbols are. The log of the integer 2 is kept
  // in exact form, while the log of 2.0 is computed. log[1] is the first derivative 1/x, which is
  // 1 at x = 1.
  check({{"a and false and b", "FALSE"},
         {"a and true", "a"},
         {"false or true", "TRUE"},
         {"false or false", "FALSE"},
         {"log(1)", "0"},
         {"log(2.0)", "0.69314718055994529"},
         {"exp(0)", "1"},
         {"log(2)", "log(2)"},
         {"log(x^2)", "2*log(x)"},
         {"log(exp(y))", "y"},
         {"exp(a)*exp(b)", "exp(a+b)"},
         {"exp(a)^2", "exp(2*a)"},
         {"@log10(x)", "log(x)/log(10)"},
         {"@inv(x)", "1/x"},
         {"log[1](1)", "1"}});
}

TEST_F(SimplifyRulesTest, DisplayForms) {
  // Negative coefficients print as subtraction and negative exponents as division, so x*y^-2 shows
  // as x/y^2. The exponent 1/2 prints as @sqrt, and 100 times @pch as @pc.
  check({{"a + (-1)*b", "a-b"},
         {"(-1)*x", "-x"},
         {"x^-1", "1/x"},
         {"x*y^-2", "x/y^2"},
         {"(-1)*a*b^-1", "-a/b"},
         {"a - 2*b + e", "a-2*b+e"},
         {"-(a + b)", "-a-b"},
         {"x^(1/2)", "@sqrt(x)"},
         {"@sqrt(x)", "@sqrt(x)"},
         {"a - b - e", "a-b-e"},
         {"100*@pch(y)", "@pc(y)"}});
}

TEST_F(SimplifyRulesTest, ExpansionAndFactoring) {
  // The 13th power is left as it is, though the next test expands powers up to 12. @factor takes
  // out the common number or symbol: 6 and 9 share 3, and 1/2 and 3/4 share 1/2, leaving 1 and
  // 3/2.
  check({{"@expand((a+b)*(e+f))", "a*e+b*e+a*f+b*f"},
         {"@expand((a+b)^2)", "a^2+2*a*b+b^2"},
         {"@expand((a+b)^3)", "a^3+3*a^2*b+3*a*b^2+b^3"},
         {"@expand((a-b)^2)", "a^2-2*a*b+b^2"},
         {"@expand((a+b)^13)", "(a+b)^13"},
         {"@expand((a+b)^x)", "(a+b)^x"},
         {"@factor(6*x + 9*y)", "3*(2*x+3*y)"},
         {"@factor(3*x + 5*y)", "3*x+5*y"},
         {"@factor(x*y + x*z)", "x*(y+z)"},
         {"@factor(x + y)", "x+y"},
         {"@factor(1/2*x + 3/4*y)", "(1/2)*(x+(3/2)*y)"}});
}

// (a+b+c)^n has C(n+2, 2) terms whose coefficients sum to 3^n.
TEST_F(SimplifyRulesTest, MultinomialExpansionMatchesClosedForm) {
  for (int n = 2; n <= 12; ++n) {
    std::string expanded = "@expand((a+b+e)^" + std::to_string(n) + ")";
    // With each symbol set to 1 every term equals its coefficient, so the value is their sum: 9
    // for n = 2.
    Handle h(cas.parse("@replace_expr(" + expanded + ", {a = 1, b = 1, e = 1})"));
    mathexpr_evaluate(h, 3);
    double expect = 1;
    for (int i = 0; i < n; ++i) expect *= 3;
    EXPECT_EQ(mathexpr_as_number(h), expect) << n;
    // The sum alone proves little, since an unexpanded power also gives 3^n. The size of the
    // expanded expression is therefore checked as well.
    Handle terms(cas.parse(expanded));
    mathexpr_evaluate(terms, 3);
    int count = 0;
    mathexpr_get_attributes(terms, &count, nullptr, nullptr);
    // For n = 2 there are 4 * 3 / 2 = 6 terms, so the count must be greater than 6.
    EXPECT_GT(count, (n + 2) * (n + 1) / 2) << n;
  }
}

TEST_F(SimplifyRulesTest, TimeSeriesOperators) {
  // A negative lag is a lead, and @mean(y) does not move with the lag. Nested differences add
  // their orders. The seasonal form d(y, 1, 4) multiplies both differences: y - y(-1), less the
  // same four periods back, gives -y(-4) + y(-5). A window of 0 or -1 leaves the call unevaluated.
  // With a second argument, @expandtime expands only the operators on that symbol, so d(z) stays.
  check({{"@lag(y, 1)", "y(-1)"},
         {"@lag(y + z, 2)", "y(-2)+z(-2)"},
         {"@lag(y, -1)", "y(1)"},
         {"@lag(@mean(y), 1)", "@mean(y)"},
         {"@expandtime(@lag(y, {1, 2}))", "{y(-1),y(-2)}"},
         {"d(y)", "d(y)"},
         {"d(y, 0)", "y"},
         {"d(y, 0, 1)", "d(y)"},
         {"d(y, 0, 0)", "y"},
         {"d(y, 0, 2)", "d(y,0,2)"},
         {"d(d(y, 1), 2)", "d(y,3)"},
         {"dlog(y)", "dlog(y)"},
         {"d(log(y), 2)", "dlog(y,2)"},
         {"@expandtime(d(y, 3))", "y-3*y(-1)+3*y(-2)-y(-3)"},
         {"@expandtime(d(y, 1, 4))", "y-y(-1)-y(-4)+y(-5)"},
         {"@expandtime(dlog(y))", "log(y)-log(y(-1))"},
         {"@movsum(y, 0)", "@movsum(y,0)"},
         {"@movav(y, -1)", "@movav(y,-1)"},
         {"@expandtime(@movsum(y, 3))", "y+y(-1)+y(-2)"},
         {"@expandtime(@movav(y, 2))", "(1/2)*(y+y(-1))"},
         {"@expandtime(@pch(y))", "(y-y(-1))/y(-1)"},
         {"@expandtime(@pcha(y, 4))", "(y-y(-1))^4/y(-1)^4"},
         {"@expandtime(@pchy(y, 12))", "(y-y(-12))/y(-12)"},
         {"@expandtime(d(y) + d(z), y)", "y-y(-1)+d(z)"},
         {"@pc(y)", "@pc(y)"}});
}

TEST_F(SimplifyRulesTest, NumericModeAndErrors) {
  // @N turns the exact fraction into 0.5. An error inside an operand replaces the whole
  // expression, so the log(x) term disappears.
  check({{"@N(1/2 + x)", "0.5+x"},
         {"1/2 + x", "(1/2)+x"},
         {"log(x) + @replace_expr(x, {x = x + 1})",
          "<\"@replace() equation list has circular dependencies\">"}});
}

TEST_F(SimplifyRulesTest, EvaluationWithMaskZeroOrDisplayOnly) {
  Handle h(cas.parse("2 + 3"));
  // The mask 0 applies no rules, so even constants stay apart.
  mathexpr_evaluate(h, 0);
  EXPECT_EQ(text_of(h), "2+3");
  Handle d(cas.parse("x + (-1)*y + 2 + 3"));
  // The mask 4 changes only how the sum is shown: the negative coefficient becomes a subtraction,
  // but 2 + 3 is not added and -1*y is not shortened to -y.
  mathexpr_evaluate(d, 4);
  EXPECT_FALSE(mathexpr_is_number(d));
  EXPECT_EQ(text_of(d), "x-1*y+2+3");
}

}  // namespace
}  // namespace tabrix::cas::testing
