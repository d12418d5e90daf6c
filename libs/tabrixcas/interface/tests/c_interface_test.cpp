// Handles, ownership, inspection and the transformation exports of the C interface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// The test framework builds a new fixture for each test, so names that one test adds to the table
// don't reach another.
class CInterfaceTest : public ::testing::Test {
 protected:
  CasSession cas;
};

TEST_F(CInterfaceTest, NullAndEmptyTextParseAlike) {
  Handle a(mathexpr_create(cas.table(), nullptr));
  Handle b(mathexpr_create(cas.table(), ""));
  EXPECT_TRUE(mathexpr_is_error(a));
  EXPECT_EQ(text_of(a), text_of(b));
}

TEST_F(CInterfaceTest, CreateExTurnsATopLevelEquationIntoAnAssignment) {
  Handle assign(mathexpr_create_ex(cas.table(), "y = x", 1));
  EXPECT_EQ(text_of(assign), "y := x");
  Handle eq(mathexpr_create_ex(cas.table(), "y = x", 0));
  EXPECT_EQ(text_of(eq), "y=x");
}

TEST_F(CInterfaceTest, ChildrenLoopVisitsEveryElementOnce) {
  Handle list(cas.parse("{a, b, e}"));
  // The count is for lists only, which is why the sum below reports 0 although it has two
  // operands.
  EXPECT_EQ(mathexpr_get_children(list), 3);
  Handle sum(cas.parse("a + b"));
  EXPECT_EQ(mathexpr_get_children(sum), 0);
  Handle child(mathexpr_first_child(list));
  std::string seen = text_of(child);
  while (mathexpr_next_child(child.address())) seen += text_of(child);
  // The text is added only after a successful step, so the void node at the end adds nothing to
  // "abe".
  EXPECT_EQ(seen, "abe");
  EXPECT_TRUE(mathexpr_is_void(child));
  // Stepping again at the end must neither move the handle nor fail.
  EXPECT_EQ(mathexpr_next_child(child.address()), 0);
  EXPECT_TRUE(mathexpr_is_void(child));
  Handle number(cas.parse("5"));
  Handle none(mathexpr_first_child(number));
  EXPECT_TRUE(mathexpr_is_void(none));
}

TEST_F(CInterfaceTest, ChildOutlivesItsParent) {
  mathexpr parent = cas.parse("log(x) + y");
  // The child handle shares a node inside the parent's tree, and its own reference must keep that
  // node usable once the parent is gone.
  Handle child(mathexpr_first_child(parent));
  mathexpr_destroy(parent);
  EXPECT_EQ(text_of(child), "log(x)");
  // The temporary Handle for x lives until the end of the full expression, so it outlasts the call
  // that reads it.
  Handle d(mathexpr_deriv(child, Handle(cas.parse("x"))));
  EXPECT_EQ(text_of(d), "1/x");
}

TEST_F(CInterfaceTest, AsTextReportsLengthAndTerminatesOnlyWhenRoomIsLeft) {
  Handle h(cas.parse("a + b"));
  char buf[8];
  // The filler shows which bytes were written: after the three characters of "a+b", the fourth
  // byte must still be '#', so no terminator was put past the capacity.
  std::memset(buf, '#', sizeof buf);
  int len = -1;
  mathexpr_as_text(h, buf, 3, &len, 0);
  EXPECT_EQ(len, 3);
  EXPECT_EQ(std::string(buf, 4), "a+b#");
  // Print flag 1 adds the spaces. The five characters and their terminator fit into 8 bytes, and a
  // null length pointer is accepted.
  mathexpr_as_text(h, buf, 8, nullptr, 1);
  EXPECT_STREQ(buf, "a + b");
}

TEST_F(CInterfaceTest, NumbersAndKinds) {
  Handle half(cas.parse("1/2"));
  mathexpr_evaluate(half, 3);
  EXPECT_TRUE(mathexpr_is_number(half));
  EXPECT_EQ(mathexpr_as_number(half), 0.5);
  Handle t(cas.parse("TRUE"));
  EXPECT_EQ(mathexpr_as_number(t), 1.0);
  Handle s(cas.parse("x"));
  EXPECT_TRUE(mathexpr_is_symbol(s));
  EXPECT_TRUE(std::isnan(mathexpr_as_number(s)));
  // Division by zero evaluates to an infinite number here, not to an error node.
  Handle inf(cas.parse("0^-1"));
  mathexpr_evaluate(inf, 3);
  EXPECT_TRUE(std::isinf(mathexpr_as_number(inf)));
  // Tested without evaluation, because the check looks at the kinds of nodes in the tree and not
  // at a computed value.
  Handle numeric(cas.parse("2*@sqrt(3) + log(4)"));
  EXPECT_TRUE(mathexpr_is_numeric(numeric));
  Handle random(cas.parse("2*@rnorm()"));
  EXPECT_FALSE(mathexpr_is_numeric(random));
  EXPECT_FALSE(mathexpr_is_numeric(s));
}

TEST_F(CInterfaceTest, AttributesAndPriority) {
  struct Case {
    const char* text;
    // The cases pin down the order of the checks: a scalar adds nothing, a coefficient adds 1, and
    // a lagged series or @trend() adds 2. @rnorm() overrides the series beside it.
    int priority;
  } cases[] = {{"1 + 2*3", 2},         {"s + 1", 2},           {"c(1) + s", 3},
               {"c(1)*y", 5},          {"y(-1) + 1", 4},       {"@rnorm() + y", 1},
               {"@trend() + 1", 4},    {"@floor[1](1)", 0},    {"c(1)*@trend()", 5}};
  for (const Case& c : cases) {
    Handle h(cas.parse(c.text));
    EXPECT_EQ(mathexpr_get_priority(h), c.priority) << c.text;
  }
  Handle h(cas.parse("y(-1) + log(c(2))"));
  int nodes = 0, flags = 0, attrs = 0;
  mathexpr_get_attributes(h, &nodes, &flags, &attrs);
  // The four nodes are the sum, y(-1), log and c(2); the indices -1 and 2 aren't counted.
  EXPECT_EQ(nodes, 4);
  EXPECT_EQ(flags, 0x37);
  // Series y contributes 0x04 and coefficient c 0x02. The series w below shows the same 0x04 next
  // to the extra bit 0x8000 given when it was added.
  EXPECT_EQ(attrs, 0x06);
  mathsymtable_add_ex(cas.table(), "w", 44, 0x8000);
  Handle w(cas.parse("w"));
  mathexpr_get_attributes(w, &nodes, &flags, &attrs);
  EXPECT_EQ(attrs, 0x8004);
}

TEST_F(CInterfaceTest, UnknownSymbolsMakeThePriorityZero) {
  // Both tables use a resolver that returns 199 for each name. Only auto-declare differs: it
  // decides whether zz becomes an unknown symbol or a parse error.
  mathsymtable* t = mathsymtable_create([](const char*) { return 199; }, 1);
  Handle h(mathexpr_create(t, "zz + 1"));
  EXPECT_FALSE(mathexpr_is_error(h));
  EXPECT_EQ(mathexpr_get_priority(h), 0);
  mathsymtable* strict = mathsymtable_create([](const char*) { return 199; }, 0);
  Handle e(mathexpr_create(strict, "zz + 1"));
  EXPECT_TRUE(mathexpr_is_error(e));
  EXPECT_EQ(mathexpr_get_priority(e), 0);
  // h and e are destroyed at the end of the scope, after their tables, so releasing a tree must
  // not depend on its table.
  mathsymtable_destroy(t);
  mathsymtable_destroy(strict);
}

TEST_F(CInterfaceTest, SymbolTableAddReportsNewNames) {
  EXPECT_EQ(mathsymtable_add(cas.table(), "New1", 44), 1);
  // The name differs only in case, so it isn't new and the result is 0, yet its type changes from
  // series to scalar. That is why the index below is refused.
  EXPECT_EQ(mathsymtable_add(cas.table(), "new1", 35), 0);
  Handle h(cas.parse("NEW1(1)"));
  EXPECT_TRUE(mathexpr_is_error(h));  // a scalar now: no index allowed
}

TEST_F(CInterfaceTest, TransformationsLeaveTheirArgumentsAlone) {
  Handle e(cas.parse("x^3 + x"));
  Handle x(cas.parse("x"));
  Handle d(mathexpr_deriv(e, x));
  EXPECT_EQ(text_of(d), "1+3*x^2");
  EXPECT_EQ(text_of(e), "x^3+x");
  // Order 2 gives three entries: the function itself, then its first and second derivatives.
  Handle list(mathexpr_derivx(e, x, 2));
  EXPECT_EQ(text_of(list), "{x+x^3,1+3*x^2,6*x}");
}

TEST_F(CInterfaceTest, CloneSharesAndEvaluateRewritesInPlace) {
  Handle a(cas.parse("2 + 3"));
  Handle b(mathexpr_clone(a));
  mathexpr_evaluate(a, 3);
  EXPECT_EQ(text_of(a), "5");
  Handle v(mathexpr_create_void());
  // The assignment drops the void node and makes v share the evaluated tree of a.
  mathexpr_assign(v, a);
  EXPECT_EQ(text_of(v), "5");
  mathexpr_destroy(nullptr);
}

TEST_F(CInterfaceTest, MakeImplicitWorksInPlace) {
  Handle h(mathexpr_create_ex(cas.table(), "y = x + 1", 1));
  mathexpr_make_implicit(h);
  // y := x + 1 becomes y - (x + 1), printed with the constant first.
  EXPECT_EQ(text_of(h), "-1-x+y");
}

TEST_F(CInterfaceTest, ListAndSetExports) {
  Handle a(cas.parse("{b, a, b}")), b(cas.parse("{b, e}"));
  // The same a and b serve all these calls because each export works on copies. Sorting keeps the
  // duplicate b, while distinct removes it.
  EXPECT_EQ(text_of(Handle(mathexpr_sort(a))), "{a,b,b}");
  EXPECT_EQ(text_of(Handle(mathexpr_distinct(a))), "{a,b}");
  EXPECT_EQ(text_of(Handle(mathexpr_join(a, b))), "{b,a,b,b,e}");
  EXPECT_EQ(text_of(Handle(mathexpr_union(a, b))), "{a,b,e}");
  EXPECT_EQ(text_of(Handle(mathexpr_intersection(a, b))), "{b}");
  EXPECT_EQ(text_of(Handle(mathexpr_complement(a, b))), "{a}");
  Handle e(cas.parse("y(-1) + c(2)*z"));
  // Mask 4 selects the series, so the coefficient c(2) is left out and y keeps its lag.
  EXPECT_EQ(text_of(Handle(mathexpr_symlist(e, 4))), "{y(-1),z}");
  Handle pattern(cas.parse("#1(-1)"));
  EXPECT_TRUE(mathexpr_is_error(pattern));
  Handle logs(cas.parse("log(a) + log(b)")), lp(cas.parse("log(#1)"));
  // The low byte of 0x101 is 1. With it set, the result lists what #1 stood for in each match, not
  // the matching log calls.
  EXPECT_EQ(text_of(Handle(mathexpr_find(logs, lp, 0x101))), "{a,b}");
}

TEST_F(CInterfaceTest, PredicateAndRangeExports) {
  Handle e(cas.parse("2*x + y(-2) + y(3)"));
  Handle x(cas.parse("x")), y(cas.parse("y")), q(cas.parse("q"));
  EXPECT_EQ(mathexpr_is_linear(e, x), 1);
  // An expression counts as constant in q because q doesn't occur in it.
  EXPECT_EQ(mathexpr_is_constant(e, q), 1);
  EXPECT_EQ(mathexpr_is_constant(e, x), 0);
  int first = 0, last = 0;
  // The range runs over the offsets of y only, from -2 to 3; the term in x plays no part.
  EXPECT_EQ(mathexpr_irange1d(e, y, &first, &last), 1);
  EXPECT_EQ(first, -2);
  EXPECT_EQ(last, 3);
  EXPECT_EQ(mathexpr_irange1d(e, q, &first, &last), 0);
  // With no occurrence of q, the range is empty: first is the largest int and last the smallest.
  // The smallest is written as a difference because 2147483648 doesn't fit an int literal.
  EXPECT_EQ(first, 2147483647);
  EXPECT_EQ(last, -2147483647 - 1);
  Handle err(cas.parse("("));
  EXPECT_EQ(mathexpr_is_linear(err, x), 0);
  // A marker value: when the analysis fails on an error node, the outputs must stay untouched.
  first = 7;
  EXPECT_EQ(mathexpr_irange1d(err, y, &first, &last), 0);
  EXPECT_EQ(first, 7);
  Handle mat(cas.parse("m(1,2) + m(4,3)")), m(cas.parse("m(1,1)"));
  int a, b, c, d;
  EXPECT_EQ(mathexpr_irange2d(mat, mat, &a, &b, &c, &d), 1);
  // a and b bound the first index, 1 to 4, and c and d the second, 2 to 3.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(c, 2);
  EXPECT_EQ(d, 3);
}

TEST_F(CInterfaceTest, ErrorsRiseToTheTopOfATransformation) {
  Handle bad(cas.parse("@replace_expr(x, {x = x + 1})"));
  Handle x(cas.parse("x"));
  Handle d(mathexpr_deriv(bad, x));
  // mathexpr_is_error looks at the root only, so an error left inside the derivative would not be
  // noticed.
  EXPECT_TRUE(mathexpr_is_error(d));
}

TEST_F(CInterfaceTest, EachThreadGetsItsOwnParser) {
  std::string results[4];
  std::thread workers[4];
  for (int i = 0; i < 4; ++i) {
    // i is captured by value because the loop goes on changing it. Each thread has its own table
    // and writes only its own result slot, so no lock is needed before the join.
    workers[i] = std::thread([i, &results] {
      mathsymtable* t = mathsymtable_create([](const char*) { return 44; }, 1);
      for (int k = 0; k < 50; ++k) {
        mathexpr h = mathexpr_create(t, ("@deriv(x^" + std::to_string(i + 2) + ", x)").c_str());
        mathexpr_evaluate(h, 3);
        results[i] = text_of(h);
        mathexpr_destroy(h);
      }
      mathsymtable_destroy(t);
    });
  }
  for (auto& w : workers) w.join();
  // Worker i differentiates x^(i + 2), so worker 0 gives 2*x and worker 3 gives 5*x^4.
  EXPECT_EQ(results[0], "2*x");
  EXPECT_EQ(results[1], "3*x^2");
  EXPECT_EQ(results[3], "5*x^4");
}

}  // namespace
}  // namespace tabrix::cas::testing
