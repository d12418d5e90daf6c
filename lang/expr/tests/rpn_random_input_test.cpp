// Random expression texts: the compiler and the interpreter either succeed or set an error, and
// never read or write outside their tables (run under the sanitizers to see it).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/tests/memory_page.h"

namespace {

// Glues 1 to 40 random pieces into each of 3000 texts, compiles them and evaluates those that
// compile. No value is checked: the test looks for crashes and for stray accesses that the
// sanitizers report.
TEST(RandomInputTest, CompilesOrFailsCleanly) {
  MemoryPage page(6);
  page.AddSeries("X", {1, 2, 3, 0, -1, 5});
  page.AddAlpha("S", {"a", "b", "", "d", "e", "f"});
  page.AddCoefs("C", 2);
  static const char* kPieces[] = {"x", "x(-1)", "x(2)", "s", "\"t\"", "c(1)", "c(3)", "1", "2.5e-1", "na", "+", "-",
                                  "*", "/", "^", "=", "<>", "<=", ">", " and ", " or ", " not ", "(", ")", ",",
                                  "log(", "@pmax(", "@recode(", "d(", "@lag(x,", "@movav(x,", "@coef(", "@obsnum",
                                  "@trend", "rnd", "@len(", "@upper(", "@isna(", "a = 1 ->", "y =", "@round("};
  // The fixed seed lets a failing text be reproduced.
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(kPieces)) - 1);
  std::uniform_int_distribution<int> length(1, 40);
  int compiled = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int n = length(gen);
    for (int k = 0; k < n; ++k) text += kPieces[piece(gen)];
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    if (ErrorCode() != 0) continue;
    ++compiled;
    eq.BindData(true);
    // The page has rows 0 to 5, so two rows before it and two after it are evaluated as well.
    for (int t = -2; t < 8; ++t) {
      eq.EvalAt(t);
      // An error from one row must not carry over into the next.
      ClearError();
    }
  }
  ClearError();
  // If no text compiled, the interpreter would never have run.
  EXPECT_GT(compiled, 0);
}

}  // namespace
