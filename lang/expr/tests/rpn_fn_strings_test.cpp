// String operators and functions: values, NA and empty-string rules, invalid counts, the slot
// discipline of the string stack and its overflow.
#include <gtest/gtest.h>

#include <string>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_interpret.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// E holds an empty string that becomes known at evaluation. The comparison tests need it, because
// an empty literal is treated differently by the compiler.
class StringFunctionTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddAlpha("E", {""});
  }
  void TearDown() override { ClearError(); }
  double Value(const std::string& text, int* error = nullptr) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, kCompileTargetByResult);
    double v = -999;
    if (ErrorCode() == 0) {
      eq.BindData(true);
      v = eq.EvalAt(0);
    }
    // The error is handed out but also left pending; the next Value call or TearDown clears it.
    if (error) *error = ErrorCode();
    return v;
  }
  // The text of a string-valued expression (read before anything else takes a slot).
  std::string Text(const std::string& text, int* error = nullptr) {
    const double v = Value(text, error);
    // The number returned for a string expression stands for a string kept outside the equation,
    // which no longer exists at this point. The text is copied at once, before another evaluation
    // can reuse the slot.
    return string_of_value(v);
  }
  MemoryPage page{1};
};

TEST_F(StringFunctionTest, StringResults) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Positions count from 1, so @mid("abcdef", 3) starts at c. A count that is zero or NA gives an
  // empty string without an error. @chr(34) supplies a double quote inside the expression: with it
  // "b c" is a single word, whose quotes @wordq keeps and @word removes. The last argument of
  // @replace and @wreplace limits the replacements from the left, so 2 turns aaa into bba.
  const Case cases[] = {
      {R"("ab" + "cd")", "abcd"},
      {R"(@left("abc", 2))", "ab"},
      {R"(@left("abc", 0))", ""},
      {R"(@left("abc", na))", ""},
      {R"(@right("abcdef", 2))", "ef"},
      {R"(@mid("abcdef", 3))", "cdef"},
      {R"(@mid("abcdef", 2, 3))", "bcd"},
      {R"(@mid("abcdef", 2, 0))", ""},
      {R"(@wleft("a b c d", 2))", "a b"},
      {R"(@wright("a b c d", 2))", "c d"},
      {R"(@wmid("a b c d", 2))", "b c d"},
      {R"(@wmid("a b c d", 2, 2))", "b c"},
      {R"(@word("a b c", 2))", "b"},
      {R"(@wordq("a " + @chr(34) + "b c" + @chr(34) + " d", 2))", "\"b c\""},
      {R"(@word("a " + @chr(34) + "b c" + @chr(34) + " d", 2))", "b c"},
      {R"(@wkeep("a b c d", "b d"))", "b d"},
      {R"(@wdrop("a b c d", "b d"))", "a c"},
      {R"(@wunion("a b", "b c"))", "a b c"},
      {R"(@wintersect("a b c", "c a"))", "a c"},
      {R"(@wnotin("a b c", "b"))", "a c"},
      {R"(@wunique("a b a c b"))", "a b c"},
      {R"(@wsort("c a b"))", "a b c"},
      {R"(@wsort("c a b", "d"))", "c b a"},
      {R"(@wreplace("x1 y x2", "x*", "z*"))", "z1 y z2"},
      {R"(@wreplace("x1 y x2", "x*", "z*", "q"))", "z1 y x2"},
      {R"(@replace("aaa", "a", "b"))", "bbb"},
      {R"(@replace("aaa", "a", "b", 2))", "bba"},
      {R"(@replace("aaa", "a", "b", na))", ""},
      {R"(@insert("abef", "cd", 3))", "abcdef"},
      {R"(@insert("abef", "cd", 0))", ""},
      {R"(@dropchars("a-b_c", "-_"))", "abc"},
      {R"(@ltrim("  ab  "))", "ab  "},
      {R"(@rtrim("  ab  "))", "  ab"},
      {R"(@trim("  ab  "))", "ab"},
      {R"(@upper("aBc"))", "ABC"},
      {R"(@lower("aBc"))", "abc"},
      {R"(@addquotes("a b"))", "\"a b\""},
      {R"(@stripquotes(@chr(34) + "a b" + @chr(34)))", "a b"},
      {"@stripparens(\"((a))\")", "a"},
      {R"(@makevalidname("1 a-b"))", "_1_A_B"},
      {R"(@makevalidname("12"))", "NUM12"},
      {R"(@chr(65))", "A"},
      {R"(@chr(256))", ""},
      {R"(@chr(-129))", ""},
      {R"(@chr(na))", ""},
      {R"(@str(2.5))", "2.5"},
      {R"(@str(na))", ""},
      {R"(@str(3.14159, "f.2"))", "3.14"},
      {R"(@recode(1, "yes", "no"))", "yes"},
      {R"(@recode(0, "yes", "no"))", "no"},
      {R"(@recode(na, "yes", "no"))", ""},
      {R"(@replace("aaa", "a", "b", 1) + "v")", "baav"},
  };
  for (const Case& c : cases) {
    int error = 0;
    EXPECT_EQ(Text(c.text, &error), c.expected) << c.text;
    // An empty result must not hide a failure, so the error is checked for each case as well.
    EXPECT_EQ(error, 0) << c.text;
  }
}

TEST_F(StringFunctionTest, NumberResults) {
  struct Case {
    const char* text;
    double expected;
  };
  const double NA = dNA;
  // Positions are counted from the start of the string even when a search starts later: @instr
  // from 3 finds "bc" at 5, and @rinstr from 4 goes back to 2. @asc returns a signed byte, so 0xE9
  // gives 233 - 256 = -23. @val accepts a trailing space but gives NA for "12x". Repeated blanks
  // do not add words in @wcount.
  const Case cases[] = {
      // An empty operand at run time (E is an empty alpha value) makes the comparison NA; an
      // empty literal is compiled as an emptiness test.
      {R"("abc" = e)", NA},
      {R"("abc" <> e)", NA},
      {R"(e < "abc")", NA},
      {R"("abc" = "")", 0},
      {R"(@eqna("", ""))", 1},
      {R"(@neqna("", "a"))", 1},
      {R"("abc" = "ABC")", 0},
      {R"("abc" = "abc")", 1},
      {R"("abc" <> "abd")", 1},
      {R"("abc" < "abd")", 1},
      {R"("abd" > "abc")", 1},
      {R"("abc" >= "abc")", 1},
      {R"("abd" <= "abc")", 0},
      {R"(@len("abcd"))", 4},
      {R"(@length(""))", 0},
      {R"(@isempty(""))", 1},
      {R"(@isempty("a"))", 0},
      {R"(@asc("A"))", 65},
      {R"(@asc(""))", 0},
      {"@asc(\"\xE9t\xE9\")", -23},
      {R"(@val("12x"))", NA},
      {R"(@val("3 "))", 3},
      {R"(@val("-1.5e2"))", -150},
      {R"(@val("ff", "h"))", 255},
      {R"(@instr("abcabc", "bc"))", 2},
      {R"(@instr("abcabc", "bc", 3))", 5},
      {R"(@instr("abc", "x"))", 0},
      {R"(@rinstr("abcabc", "bc"))", 5},
      {R"(@rinstr("abcabc", "bc", 4))", 2},
      {R"(@wcount("a b  c"))", 3},
      {R"(@wfind("a b c", "b"))", 2},
      {R"(@wfind("a b c", "B"))", 0},
      {R"(@wfindnc("a b c", "B"))", 2},
      {R"(@strinlist("b", "a " + @chr(34) + "b" + @chr(34) + " c"))", 1},
      {R"(@strinlist("d", "a b c"))", 0},
  };
  for (const Case& c : cases) {
    int error = 0;
    const double v = Value(c.text, &error);
    // NA is tested with IsNA because equality is no reliable check for it. The other results are
    // whole numbers and can be compared exactly.
    if (IsNA(c.expected)) {
      EXPECT_TRUE(IsNA(v)) << c.text;
    } else {
      EXPECT_EQ(v, c.expected) << c.text;
    }
    EXPECT_EQ(error, 0) << c.text;
  }
}

TEST_F(StringFunctionTest, BadNumberFormatLeavesItsErrorPending) {
  int error = 0;
  // A bad format passes the compile and fails at evaluation: the result is empty and the error is
  // still readable afterwards.
  EXPECT_EQ(Text(R"(@str(1, "q.q.q"))", &error), "");
  EXPECT_EQ(error, 1082);
}

TEST_F(StringFunctionTest, ArgumentTypesAreChecked) {
  int error = 0;
  // A number in place of a string, or a string function given a number to search for, is refused
  // with the same code; the returned value is of no interest here.
  Value(R"(@left(3, 2))", &error);
  EXPECT_EQ(error, 857);
  Value(R"(@wcount(3))", &error);
  EXPECT_EQ(error, 857);
  Value(R"(@instr("a", 1))", &error);
  EXPECT_EQ(error, 857);
}

// 24 strings alive at once fit the string stack; a 25th overflows it.
TEST_F(StringFunctionTest, StringStackHoldsTwentyFourLiveStrings) {
  // nested(3) builds "a" + ("a" + ("a")). The parentheses force the right side to be evaluated
  // first, so each left operand waits on the stack and n strings are alive when the innermost one
  // is reached. For n = 1 there are no parentheses.
  auto nested = [](int n) {
    std::string text;
    for (int i = 0; i < n - 1; ++i) text += "\"a\" + (";
    text += "\"a\"";
    text += std::string(static_cast<size_t>(n - 1), ')');
    return text;
  };
  int error = 0;
  // At the limit all 24 strings are joined, which shows that none was overwritten while waiting.
  EXPECT_EQ(Text(nested(24), &error), std::string(24, 'a'));
  EXPECT_EQ(error, 0);
  // Value is used instead of Text because after an overflow there is no string result to read.
  Value(nested(25), &error);
  EXPECT_EQ(error, 2118);
}

}  // namespace
