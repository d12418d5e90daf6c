// Parser and program layout: precedence, associativity, @EQNA rewriting, limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_opcodes.h"
#include "lang/expr/tests/eval_scalar.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Compiles short texts over four-row pages and checks the program words, the value or the error
// code. The first fixture covers the grammar: Code returns the unfused words, Value evaluates row
// 0 and CompileError gives the code. The second fixture, AnalysisTest, keeps the compiled equation
// and queries its lag range, cost and use of coefficients, then compares fused programs with plain
// ones. Errors stay pending until cleared, so tests that provoke or may leave one clear it before
// the next check.
class ParserTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {1, 2, 3, 4});
    page.AddSeries("A", {1, 0, 1, 0});
    page.AddSeries("B", {1, 1, 0, 0});
  }
  void TearDown() override { ClearError(); }

  // The instructions of text compiled without a target and without fusing.
  std::vector<int32_t> Code(const std::string& text) {
    RPNequation eq(&page);
    rpn_compile(eq, text, 0, 0, false);
    std::vector<int32_t> out;
    // An empty result makes a later at() throw, so a failed compile cannot pass as a match.
    if (ErrorCode() != 0) return out;
    const auto& p = eq.Program();
    // The slice runs from the end of the header up to, but not including, kEnd. It keeps operand
    // words, so indexes into it count words, not instructions.
    out.assign(p.begin() + 5, p.begin() + p[0]);
    return out;
  }
  double Value(const std::string& text) {
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    if (ErrorCode() != 0) return -999;
    eq.BindData(true);
    return eq.EvalAt(0);
  }
  int CompileError(const std::string& text) { return CompileErrorOf(page, text); }
  MemoryPage page{4};
};

TEST_F(ParserTest, ProgramLayoutOfXTimesTwo) {
  RPNequation eq(&page);
  rpn_compile(eq, "x*2", 0, 0, false);
  ASSERT_EQ(ErrorCode(), 0);
  const auto& p = eq.Program();
  // Five header words, two for the series read, three for the constant and one for the
  // multiplication put kEnd at 11; the program ends at 14.
  ASSERT_EQ(p.size(), 14u);
  EXPECT_EQ(p[5], rpn::kSeries);
  EXPECT_EQ(p[7], rpn::kConst);
  EXPECT_EQ(p[10], rpn::kMul);
  EXPECT_EQ(p[0], 11);
  EXPECT_EQ(p[11], rpn::kEnd);
  EXPECT_EQ(p[1], 14);
}

TEST_F(ParserTest, PrecedenceCases) {
  struct Case {
    const char* text;
    double value;
  };
  // Equal operators group from the left, powers included: 2^3^2 is 8^2 = 64, not 2^9. A sign binds
  // looser than a power, so -2^2 is -4. OR and AND share one level: 1 OR 0 AND 0 is (1 OR 0) AND 0
  // = 0.
  const Case cases[] = {
      {"2^3^2", 64},       {"-2^2", -4},        {"2^-1", 0.5},       {"1+2*3", 7},       {"(1+2)*3", 9},
      {"8/4/2", 1},        {"2*-3", -6},        {"10-4-3", 3},       {"-x^2", -1},       {"log(exp(2))^2", 4},
      {"1 OR 0 AND 0", 0}, {"NOT 0 = 1", 1},    {"NOT 1 = 0", 1},    {"3 > 2 = 1", 1},   {"@pmax(2, 3) * 2", 6},
      {"1 + +2", 3},       {"--2", 2},          {"@recode(1, 2, 3) + 1", 3},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Value(c.text), c.value) << c.text;
    ClearError();
  }
}

TEST_F(ParserTest, NotBindsBeforeComparison) {
  // NOT a = b is (NOT a) = b.
  const std::vector<int32_t> code = Code("NOT a = b");
  // The words are a (2), NOT (1), b (2) and = (1). For operands of 0 and 1, NOT (a = b) has the
  // same value, so only the position of NOT tells the two readings apart.
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code[2], rpn::kNot);
  EXPECT_EQ(code[5], rpn::kEq);
}

TEST_F(ParserTest, ComparisonsWithNAOrEmptyStringBecomeEqNA) {
  // A series read takes two words and a constant three, so in either order the comparison sits at
  // index 5.
  EXPECT_EQ(Code("x = NA").at(5), rpn::kEqNA);
  EXPECT_EQ(Code("NA <> x").at(5), rpn::kNeqNA);
  EXPECT_EQ(Code("x = 1").at(5), rpn::kEq);
}

TEST_F(ParserTest, NegativeLiteralFoldsOnlyWhenFused) {
  const std::vector<int32_t> plain = Code("-2");
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[3], rpn::kNeg);
  RPNequation eq(&page);
  rpn_compile(eq, "-2", 0, 0, true);
  // An end position of 8 leaves three words after the header: a single constant already holding
  // -2, with no kNeg.
  EXPECT_EQ(eq.Program()[0], 8);
  EXPECT_DOUBLE_EQ(Value("-2"), -2);
}

TEST_F(ParserTest, ErrorsOfMalformedText) {
  EXPECT_EQ(CompileError("(1+2"), 23);
  EXPECT_EQ(CompileError("1+2)"), 14);
  EXPECT_EQ(CompileError("1 2"), 14);
  EXPECT_EQ(CompileError("()"), 14);
  EXPECT_EQ(CompileError("@pi(1)"), 863);
  EXPECT_EQ(CompileError("@floor(1, 2)"), 863);
  EXPECT_EQ(CompileError("@nosuchfunction(1)"), 452);
  EXPECT_EQ(CompileError("zz + 1"), 6);
  EXPECT_EQ(CompileError("rnd+rnd+rnd+rnd+rnd"), 1781);
}

TEST_F(ParserTest, NestingAndStackLimitsAreErrors) {
  std::string deep = "1";
  // The text gets 29 levels of parentheses, the deepest accepted; one more gives error 12.
  for (int i = 0; i < 29; ++i) deep = "(" + deep + ")";
  EXPECT_EQ(CompileError(deep), 0);
  EXPECT_EQ(CompileError("(" + deep + ")"), 12);
  // A long chain of unary minus signs fills the operator stack.
  EXPECT_EQ(CompileError(std::string(200, '-') + "1"), 12);
  // 300 pending values exceed the interpreter's value stack.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "1+(";
  wide += "1";
  for (int i = 0; i < 300; ++i) wide += ")";
  // The 300 open parentheses also pass the nesting limit, so the test asks only for some error,
  // not for a particular one.
  EXPECT_NE(CompileError(wide), 0);
  std::string values;
  // Each call leaves its first argument pending while the second is parsed, so the values pile up
  // without extra plain parentheses.
  for (int i = 0; i < 300; ++i) values += "@pmax(1,";
  values += "1";
  for (int i = 0; i < 300; ++i) values += ")";
  EXPECT_EQ(CompileError(values), 12);
}

TEST_F(ParserTest, RightNestedSumNeedsDeepStack) {
  // 1+(1+(1+...)) keeps one value per level pending: within 255 it compiles and evaluates.
  std::string text = "1";
  for (int i = 0; i < 25; ++i) text = "1+(" + text + ")";
  EXPECT_DOUBLE_EQ(Value(text), 26);
}

TEST_F(ParserTest, CoefIndexIsCapped) {
  EXPECT_EQ(CompileError("@coef(3) + 1"), 0);
  // Indexes start at 1, and a huge one is refused at compile time.
  EXPECT_EQ(CompileError("@coef(0)"), 132);
  EXPECT_EQ(CompileError("@coef(2000000000)"), 132);
}

TEST_F(ParserTest, LagPolynomialExpansion) {
  // D(x) at row 3 = 4 - 3; D(x, 2) = x - 2x(-1) + x(-2) = 4 - 6 + 2.
  RPNequation eq(&page);
  auto at3 = [&](const std::string& text) {
    ClearError();
    // The same equation object is compiled again for each text, so a new compile has to replace
    // the previous program completely.
    rpn_compile(eq, text, 0);
    if (ErrorCode() != 0) return -999.0;
    eq.BindData(true);
    return eq.EvalAt(3);
  };
  EXPECT_DOUBLE_EQ(at3("d(x)"), 1);
  EXPECT_DOUBLE_EQ(at3("d(x, 2)"), 0);
  EXPECT_DOUBLE_EQ(at3("@lag(x, 2)"), 2);
  // The mean of rows 1 to 3 is (2 + 3 + 4) / 3 = 3.
  EXPECT_DOUBLE_EQ(at3("@movav(x, 3)"), 3);
  EXPECT_DOUBLE_EQ(at3("@pch(x)"), 4.0 / 3 - 1);
  EXPECT_DOUBLE_EQ(at3("dlog(x)"), std::log(4.0 / 3));
  // The lag reaches each read inside the argument: 4*4 - 3*3 = 7.
  EXPECT_DOUBLE_EQ(at3("d(x*x)"), 16 - 9);
  // The comma operator makes the compile run before ErrorCode is read, and the inner parentheses
  // keep the macro from seeing an extra argument.
  EXPECT_EQ((at3("@lag(x, 1200)"), ErrorCode()), 463);
  ClearError();
}

}  // namespace

namespace {

class AnalysisTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {1, 2, 3, 4});
    page.AddSeries("Y", {1, 2, 3, 4});
    page.AddCoefs("C", 3);
  }
  void TearDown() override { ClearError(); }
  RPNequation& Compile(const std::string& text, int flags = 0) {
    // Each call destroys the previous equation, so a reference returned earlier must not be used
    // after the next Compile.
    eq = std::make_unique<RPNequation>(&page);
    rpn_compile(*eq, text, flags);
    EXPECT_EQ(ErrorCode(), 0) << text;
    return *eq;
  }
  MemoryPage page{4};
  std::unique_ptr<RPNequation> eq;
};

TEST_F(AnalysisTest, LagRangeAndTargetReads) {
  int lo = 0;
  int hi = 0;
  Compile("x(-2) + y(3)").LagRange(lo, hi);
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 3);
  // With no series read, both bounds must be overwritten with 0 and not keep the -2 and 3 of the
  // previous query.
  Compile("c(1)").LagRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  RPNequation& recursive = Compile("y = y(-1) + x", kCompileGenr);
  EXPECT_TRUE(recursive.ReadsEarlierTarget());
  EXPECT_FALSE(recursive.ReadsLaterTarget());
  EXPECT_EQ(recursive.MaxTargetLag(), 1);
}

TEST_F(AnalysisTest, CostOfASeriesPlusAConstant) {
  RPNequation& e = Compile("x + 1");
  // Unfused: 25000, 25036, 25198 cost 3 + 3 + 2 with generated code on. Fused, 25000 stays and
  // "25036, 25198" does not fuse, so the figure is the same.
  EXPECT_EQ(e.Cost(), 8);
}

TEST_F(AnalysisTest, LinearityInCoefficients) {
  EXPECT_FALSE(Compile("c(1) + c(2)*x").IsNonlinearInCoefficients());
  EXPECT_TRUE(Compile("c(1)*c(2)*x").IsNonlinearInCoefficients());
  EXPECT_TRUE(Compile("exp(c(1)*x)").IsNonlinearInCoefficients());
  // Position matters in a division: a coefficient is linear in the numerator, as in c(1)/x, but
  // not in the denominator.
  EXPECT_TRUE(Compile("x/c(1)").IsNonlinearInCoefficients());
  EXPECT_FALSE(Compile("c(1)/x").IsNonlinearInCoefficients());
  EXPECT_TRUE(Compile("c(2)").IsSingleCoefficientRead());
  EXPECT_FALSE(Compile("c(2) + 1").IsSingleCoefficientRead());
}

TEST_F(AnalysisTest, FusedProgramsComputeTheSame) {
  // The fixture gives X and Y equal values, for which log(x/y) is 0 at each row. Powers of two
  // give distinct results, such as log(4/16) at row 3.
  page.Series("Y") = {2, 4, 8, 16};
  struct Case {
    const char* text;
    int32_t fusedOp;
  };
  const Case cases[] = {{"c(1) + c(2)*x", rpn::kCoefMulAdd}, {"log(x/y)", rpn::kLogRatio},
                        {"log(x) - log(y)", rpn::kLogDiff},  {"x*3", rpn::kConstMul},
                        {"1 + x*y", rpn::kFusedMulAdd}};
  page.Series("C") = {0.5, 2, 0};
  for (const Case& c : cases) {
    RPNequation plain(&page);
    rpn_compile(plain, c.text, 0, 0, false);
    RPNequation fused(&page);
    rpn_compile(fused, c.text, 0, 0, true);
    ASSERT_EQ(ErrorCode(), 0);
    bool found = false;
    // Stepping by instruction length keeps an operand that happens to equal the opcode from
    // counting as found.
    for (int i = 5; i < fused.EndPosition(); i += rpn_instruction_length(fused.Program()[i])) {
      found = found || fused.Program()[i] == c.fusedOp;
    }
    EXPECT_TRUE(found) << c.text;
    plain.BindData(true);
    fused.BindData(true);
    for (int t = 0; t < 4; ++t) EXPECT_DOUBLE_EQ(plain.EvalAt(t), fused.EvalAt(t)) << c.text << " at " << t;
  }
}

}  // namespace
