// Random expressions over most rules: every one is parsed, simplified, differentiated, walked,
// printed and read back. The checks are that nothing crashes and that printed text parses again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "libs/tabrixcas/interface/tests/cas_test_support.h"

namespace tabrix::cas::testing {
namespace {

// Builds expression text, not trees, so that the parser is exercised too. The seed fixes the whole
// sequence, since every choice comes from gen_ through pick.
class ExpressionGenerator {
 public:
  explicit ExpressionGenerator(unsigned seed) : gen_(seed) {}

  // The depth falls by one per level, which bounds the recursion; a leaf may also come earlier.
  std::string make(int depth) {
    static const char* const kAtoms[] = {"x", "y",   "z",  "y(-1)", "2",    "0",    "1",  "-1",
                                         "0.5", "1/2", "NA", "TRUE",  "c(1)", "x(2)", "s",  "3"};
    // A quarter of the calls above depth 0 stop here. The 16 has to match the number of atoms, or
    // the index would leave the array or miss entries.
    if (depth <= 0 || pick(4) == 0) return kAtoms[pick(16)];
    // Both operands are drawn in separate statements, which fixes the order of the random draws.
    // They are drawn even if the chosen form uses just one, and a is used twice in the form with
    // "and" and "or".
    std::string a = make(depth - 1);
    std::string b = make(depth - 1);
    switch (pick(30)) {
      // Operands are joined without brackets, so the parser may regroup them: x+y times 2 becomes
      // x+y*2.
      case 0: return a + "+" + b;
      case 1: return a + "-" + b;
      case 2: return a + "*" + b;
      case 3: return a + "/" + b;
      case 4: return "(" + a + ")^" + b;
      case 5: return "-(" + a + ")";
      case 6: return "log(" + a + ")";
      case 7: return "exp(" + a + ")";
      case 8: return "@sin(" + a + ")";
      case 9: return "d(" + a + ",1,4)";
      case 10: return "@lag(" + a + ",1)";
      case 11: return "@deriv(" + a + ",x)";
      case 12: return "@expand(" + a + ")";
      case 13: return "@factor(" + a + ")";
      case 14: return "{" + a + "," + b + "}";
      case 15: return "@taylor(" + a + ",x,0,2)";
      case 16: return "@LinCoefs(" + a + ",{x,y})";
      case 17: return "@normalize(" + a + " := " + b + ",x)";
      case 18: return "@replace_expr(" + a + ",{x = y + 1})";
      case 19: return "@union(" + a + "," + b + ")";
      case 20: return "@subexpr(" + a + ")";
      case 21: return "@expandtime(" + a + ")";
      case 22: return "@find(" + a + ",log(#1),TRUE)";
      case 23: return "@complement(" + a + "," + b + ")";
      case 24: return "@intersection(" + a + "," + b + ")";
      case 25: return "@derivx(" + a + ",x,2)";
      case 26: return "@movav(" + a + ",3)";
      case 27: return a + " and " + b + " or " + a;
      case 28: return "@eqkeep({x = " + a + ", y = " + b + "}, z)";
      default: return "@pch(" + a + ")";
    }
  }

 private:
  // Both bounds of the distribution are inclusive, hence n - 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }
  std::mt19937 gen_;
};

TEST(RandomExpressionsTest, SurviveEveryOperationAndPrintReadably) {
  CasSession cas;
  ExpressionGenerator generate(2024);
  // The stack evaluation receives bare pointers without lengths, so these sizes must cover the
  // deepest stack and the highest symbol slot that a generated expression needs.
  std::vector<double> stack(4096);
  std::vector<double> symbols(64, 0.5);
  Handle x(cas.parse("x"));
  for (int i = 0; i < 400; ++i) {
    std::string text = generate.make(5);
    Handle h(cas.parse(text));
    // Generated text must always parse; errors are allowed only as results of the rules.
    ASSERT_FALSE(mathexpr_is_error(h)) << text;
    mathexpr_evaluate(h, 3);
    std::string result = text_of(h);
    // The printed result is parsed even if it is an error node, but only a proper result has to
    // parse without an error.
    Handle again(cas.parse(result));
    if (!mathexpr_is_error(h)) {
      EXPECT_FALSE(mathexpr_is_error(again)) << text << " -> " << result;
    }
    // The value of the derivative is not checked: computing and printing it must merely not crash,
    // even if h is an error.
    Handle d(mathexpr_deriv(h, x));
    text_of(d, 1);
    // The loop moves the same handle from child to child in place, until none is left.
    Handle child(mathexpr_first_child(h));
    while (mathexpr_next_child(child.address())) text_of(child);
    // The stack evaluation works on numbered symbol slots, so the result is first rewritten by
    // @subexpr. Results that turn into errors are skipped.
    Handle prepared(cas.parse("@subexpr(" + result + ")"));
    mathexpr_evaluate(prepared, 3);
    if (!mathexpr_is_error(prepared)) mathexpr_stackeval(prepared, stack.data(), symbols.data());
  }
}

}  // namespace
}  // namespace tabrix::cas::testing
