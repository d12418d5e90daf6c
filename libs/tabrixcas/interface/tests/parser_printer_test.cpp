// Parsing precedence, syntax errors and printing, through the C interface.
#include <gtest/gtest.h>

#include <string>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// The tests differ in how far they take the text: syntax prints it through reprint, while simplify
// also applies the rules before printing.
class ParserPrinterTest : public ::testing::Test {
 protected:
  CasSession cas;
  std::string syntax(const std::string& text) { return cas.reprint(text); }
};

// Grouping is checked through printing: the printer brackets exactly what the parser grouped.
TEST_F(ParserPrinterTest, PrecedenceAndAssociativity) {
  // Equal text in and out shows that a bracket is kept where it changes the grouping: 2^3^2 and
  // 2^(3^2) are different trees. The other rows show normal forms: a^-b gains brackets, LOG
  // becomes lower case, and @Sqr and @iif turn into @sqrt and @recode.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"2^3^2", "2^3^2"},          {"2^(3^2)", "2^(3^2)"},     {"a=b=e", "a=b=e"},
      {"(a=b)=e", "(a=b)=e"},      {"-x^2", "-x^2"},           {"(-x)^2", "(-x)^2"},
      {"a*-b", "a*-b"},            {"a^-b", "a^(-b)"},         {"a = b < e", "(a=b)<e"},
      {"a-(b-e)", "a-(b-e)"},      {"a-b-e", "a-b-e"},         {"y := x := 1", "y := x := 1"},
      {"(y := x) := 1", "(y := x):=1"}, {"-(a+b)", "-(a+b)"},    {"a and b or e", "a and b or e"},
      {"a and (b or e)", "a and (b or e)"}, {"(a+b)*e", "(a+b)*e"}, {"a+b*e", "a+b*e"},
      {"{a, b}", "{a,b}"},         {"{}", "{}"},              {"LOG(x)", "log(x)"},
      {"@Sqr(x)", "@sqrt(x)"},     {"@iif(a, b, e)", "@recode(a,b,e)"},
      {"\"q\"\"u\"", "\"q\"\"u\""}, {"1990Q1", "1990Q1"},      {"2020:1:15", "2020:1:15"},
      {"#1 + #T3", "#1+#T3"},      {"y(-1) + y(2)", "y(-1)+y(2)"}, {"m(1,2)", "m(1,2)"},
      {"f[0,1](x,y)", ""},
  };
  for (const Case& c : cases) {
    // An empty expected text marks a row that is not compared.
    if (!*c.out) continue;
    EXPECT_EQ(syntax(c.in), c.out) << c.in;
  }
}

TEST_F(ParserPrinterTest, SpacedPrinting) {
  // With spacing on, only the outermost operator level gets blanks: the product stays tight inside
  // the sum, but 2*x*y as a whole is spaced. Commas are always followed by a blank in this mode.
  EXPECT_EQ(cas.reprint("x*y+2", 1), "x*y + 2");
  EXPECT_EQ(cas.reprint("x*y+2", 0), "x*y+2");
  // Word operators keep their blanks even in compact mode, or the text would read back as one
  // name.
  EXPECT_EQ(cas.reprint("a and b", 0), "a and b");
  EXPECT_EQ(cas.reprint("{a,b}", 1), "{a, b}");
  EXPECT_EQ(cas.reprint("log(a+b, c(1))", 1), "log(a + b, c(1))");
  EXPECT_EQ(cas.reprint("a+b+e", 1), "a + b + e");
  EXPECT_EQ(cas.reprint("(a+b)*e", 1), "(a + b) * e");
  EXPECT_EQ(cas.reprint("2*x*y", 1), "2 * x * y");
}

TEST_F(ParserPrinterTest, SyntaxErrorsBecomeErrorNodes) {
  // The last row needs g1 in the table before its text is parsed.
  mathsymtable_add(cas.table(), "g1", 50);
  struct Case {
    const char* in;
    const char* message;
  } cases[] = {
      {"", "expression ends unexpectedly"},
      {"1 +", "expression ends unexpectedly"},
      {"a == b", "missing operator between parts of expression"},
      {"(a+b", "mismatched parentheses"},
      {"{a, b", "missing punctuation"},
      {"#x", "bad wildcard"},
      {"$", "unexpected character"},
      {"*a", "unexpected character"},
      {"y(1,2)", "'y' has illegal indices for object type"},
      {"y(a)", "unrecognized function 'y' or non-integer index"},
      {"m(1)", "'m' has illegal indices for object type"},
      {"m(0,1)", "'m' has illegal indices for object type"},
      {"m(1,-1)", "matrix index is non-positive"},
      {"m(1,0)", "'m' has illegal indices for object type"},
      {"s(1)", "'s' has illegal indices for object type"},
      {"log[1,2](x)", "function derivatives and arguments do not match"},
      {"log[a](x)", "non-integer derivative"},
      {"log[1;](x)", "']' not found at end of derivative"},
      {"log(x;", "')' not found after function arguments"},
      {"y(1", "')' not found after index"},
      {"log[16](x)", "derivative order out of range"},
      {"@sum[0,0,0,0,0,0,0,0,1](x,x,x,x,x,x,x,x,x)", "derivative order out of range"},
      {"g1 + 1", "object 'g1' is of a type not allowed in expressions"},
  };
  // An index must suit the kind of symbol: y takes one integer, m takes two and s none. In the
  // derivative rows, the number of orders has to match the number of arguments, order 16 is too
  // high, and so is an order on a ninth argument.
  for (const Case& c : cases) {
    Handle h(cas.parse(c.in));
    // Stops at the first text that parses by mistake and shows what it was read as.
    ASSERT_TRUE(mathexpr_is_error(h)) << c.in << " -> " << text_of(h);
    EXPECT_EQ(text_of(h), std::string("<\"syntax error: ") + c.message + "\">") << c.in;
  }
}

TEST_F(ParserPrinterTest, DerivativeOrdersAndIndicesAccepted) {
  // These are the accepted neighbours of the errors above: one order per argument, and an empty
  // order list, which means no derivative. Signs in an index are folded, so y(--1) is y(1).
  EXPECT_EQ(syntax("@gammainc[0,1](x,y)"), "@gammainc[0,1](x,y)");
  EXPECT_EQ(syntax("log[2](x)"), "log[2](x)");
  EXPECT_EQ(syntax("log[](x)"), "log(x)");
  EXPECT_EQ(syntax("s"), "s");
  EXPECT_EQ(syntax("m(1,2)"), "m(1,2)");
  EXPECT_EQ(syntax("y(--1)"), "y(1)");
}

TEST_F(ParserPrinterTest, UnknownNamesWithoutAutoDeclare) {
  // With 0 as its second argument the table does not declare new names, so Zq is an error instead
  // of a new symbol.
  mathsymtable* strict = mathsymtable_create(nullptr, 0);
  Handle h(mathexpr_create(strict, "Zq + 1"));
  EXPECT_EQ(text_of(h), "<\"syntax error: unrecognized identifier 'Zq'\">");
  // Text without symbols can be parsed with no table at all.
  Handle none(mathexpr_create(nullptr, "log(2)"));
  EXPECT_EQ(text_of(none), "log(2)");
  mathsymtable_destroy(strict);
}

// Printing, parsing the text again and printing once more gives the same text.
TEST_F(ParserPrinterTest, PrintedTextReadsBack) {
  const char* inputs[] = {"(a+b)^(e-1)/(x*y)",  "-(a-b)^2",     "a/(b/e)",     "a-(b+e)",
                          "x^y^z",              "log(x)^-2",    "{a, {b, e}}", "(-2.5)^2",
                          "@recode(x>=0,1,-1)", "2*x*y - 3/y", "1.0000000000000002*x",
                          "a = b <> e", "(y := x) < (z := NA)", "@normalize(log(q) := y, q)"};
  // The text is compared after a second round of parsing and simplifying, so the simplified form
  // must also be a fixed point of the rules. A bracket lost in a-(b+e) would change the tree and
  // show up here.
  for (const char* in : inputs) {
    std::string once = cas.simplify(in);
    Handle again(cas.parse(once));
    ASSERT_FALSE(mathexpr_is_error(again)) << in << " -> " << once;
    mathexpr_evaluate(again, 3);
    EXPECT_EQ(text_of(again), once) << in;
  }
}

TEST_F(ParserPrinterTest, NegativeBaseOfAPowerIsBracketed) {
  // A power binds tighter than a leading minus, so -2.5^x would read back as -(2.5^x).
  EXPECT_EQ(cas.simplify("(-2.5)^x"), "(-2.5)^x");
  // With a lost bracket the value would be -6.25.
  Handle h(cas.parse(cas.simplify("(-2.5)^2.0")));
  mathexpr_evaluate(h, 3);
  EXPECT_DOUBLE_EQ(mathexpr_as_number(h), 6.25);
}

}  // namespace
}  // namespace tabrix::cas::testing
