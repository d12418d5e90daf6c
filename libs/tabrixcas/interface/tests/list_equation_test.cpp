// List, set and structure rules, and the equation-list rules.
#include <gtest/gtest.h>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// One row of a rule table; out is compared as exact text, so element order and spacing count.
struct RuleCase {
  const char* in;
  const char* out;
};

class ListEquationTest : public ::testing::Test {
 protected:
  void check(std::initializer_list<RuleCase> cases) {
    for (const RuleCase& c : cases) EXPECT_EQ(cas.simplify(c.in), c.out) << c.in;
  }
  CasSession cas;
};

TEST_F(ListEquationTest, SortJoinAndSets) {
  // @join keeps order and duplicates, while the set functions return sorted elements without
  // repeats. An operand that is not a list acts as a list of one element, as e does in @join and x
  // in @complement.
  check({{"@sort({q, a, b})", "{a,b,q}"},
         {"@sort(x)", "x"},
         {"@join({a, b}, e, {f})", "{a,b,e,f}"},
         {"@join({b, a}, {a})", "{b,a,a}"},
         {"@union({b, a}, {a, q})", "{a,b,q}"},
         {"@union()", "{}"},
         {"@intersection({a, b, b}, {b, q})", "{b}"},
         {"@intersection({a, b})", "{a,b}"},
         {"@intersection({a}, {})", "{}"},
         {"@intersection({a, b, e}, {e, a}, {a, e, f})", "{a,e}"},
         {"@complement({a, b, q, a}, {b})", "{a,q}"},
         {"@complement(x, {x})", "{}"},
         {"@complement({a, b})", "{a,b}"},
         {"@complement()", "{}"}});
}

TEST_F(ListEquationTest, SymbolListsAndRanges) {
  // The argument 4 narrows @SymList to y and its lag and drops c(1). The 1D range is the lowest
  // and highest index; with no match it stays at the largest and smallest int, an empty range. The
  // 2D range gives the row bounds, then the column bounds: m(1,2) and m(3,1) span rows 1 to 3 and
  // columns 1 to 2.
  check({{"@SymList(y(-1) + 2*y + c(1))", "{c(1),y,y(-1)}"},
         {"@SymList(y(-1) + 2*y + c(1), 4)", "{y,y(-1)}"},
         {"@SymList(y + y)", "{y}"},
         {"@IRange1D(y(-2) + y(3) + z(1), y)", "{-2,3}"},
         {"@IRange1D(y(-2) + z(4), {y, z})", "{-2,4}"},
         {"@IRange1D(z, y)", "{2147483647,-2147483648}"},
         {"@IRange2D(m(1,2) + m(3,1) + y(2), 0)", "{1,3,1,2}"},
         {"@flatten(a + (b + e))", "a+b+e"}});
}

TEST_F(ListEquationTest, Substitution) {
  // Replacements are themselves replaced: x becomes y + 1, then 3, and with y = 2 the sum is 5. A
  // symbol that grows through its own equation is a circular error, but x = x and a plain swap of
  // names end normally. Replacing a lagged symbol lags the whole replacement. @replace_expr_ex
  // also accepts whole expressions such as log(a) on the left.
  check({{"@replace_expr(x + y, {x = y + 1, y = 2})", "5"},
         {"@replace_expr(x, {x = x + 1})", "<\"@replace() equation list has circular dependencies\">"},
         {"@replace_expr(x, {x = x})", "x"},
         {"@replace_expr(x, {x = y, y = x})", "y"},
         {"@replace_expr(y(-1) + x, {y = a + b})", "a(-1)+b(-1)+x"},
         {"@replace_expr(x, {x = y + 1, y = z})", "1+z"},
         {"@replace_expr(e, {log(x) = 1})", "<\"@replace() equation list syntax invalid\">"},
         {"@replace_expr_ex(log(a) + log(a)^2, log(a) = q)", "q+q^2"},
         {"@replace_expr_ex(@list(a = b, b = a), (a = b) = e)", "{e,e}"},
         {"@replace_expr_ex(x, {1})", "<\"@replaceEx() equation list syntax invalid\">"}});
}

TEST_F(ListEquationTest, EqKeepFollowsDependencies) {
  // An equation is kept if it reaches a directly or through other kept equations, so y = x stays
  // because x = a does. The cycle between x and y never reaches a and is dropped.
  check({{"@eqkeep({x = a, y = x, z = b}, a)", "{x=a,y=x}"},
         {"@eqkeep({x = a, y = x}, a)", "{x=a,y=x}"},
         {"@eqkeep({x = y, y = x}, a)", "{}"},
         {"@eqkeep({x(1) = a}, a)", "{x(1)=a}"},
         {"@eqkeep({m(1,2) = a}, a)", "<\"@eqkeep syntax invalid\">"},
         {"@eqkeep({x = a}, 2)", "<\"@eqkeep syntax invalid\">"}});
}

TEST_F(ListEquationTest, FindAndImplicit) {
  // With FALSE the matching subexpressions are returned, with TRUE only what the wildcards
  // matched. Two wildcards give a pair for each match: a^2 yields {a,2}. @implicit moves the right
  // side over, so y := x + 1 becomes y - x - 1, and it leaves anything but an equation alone.
  check({{"@find(log(a) + log(b), log(#1), FALSE)", "{log(a),log(b)}"},
         {"@find(log(a) + log(b), log(#1), TRUE)", "{a,b}"},
         {"@find(a^2 + b^3, #1^#2, TRUE)", "{{a,2},{b,3}}"},
         {"@find(a, b, 1)", "<\"@find() third parameter must be Boolean\">"},
         {"@find(a = b, b = #1, TRUE)", "{a}"},
         {"@implicit(y := x + 1)", "-1-x+y"},
         {"@implicit(x)", "x"}});
}

}  // namespace
}  // namespace tabrix::cas::testing
