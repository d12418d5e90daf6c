// Whole-sample statistics against values computed once with numpy/scipy, their argument errors,
// and the sample that a call freezes into the stored text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_series_function.h"
#include "lang/expr/tests/eval_scalar.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// X lacks rows 2 and 8 and Y lacks row 3, so one-series statistics of X use 10 values and
// statistics of X with Y use 9 pairs.
class WholeSampleTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {3.2, 1.5, dNA, 4.8, 2.2, 9.1, 0.7, 5.5, dNA, 6.3, 2.9, 7.4});
    page.AddSeries("Y", {1.1, 2.5, 3.3, dNA, 0.4, 8.2, 1.9, 4.4, 2.0, 5.1, 3.0, 6.6});
    page.AddSeries("Z", {4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6, 7});
    // The empty list leaves all 12 rows missing, as the @nas test confirms.
    page.AddSeries("ALLNA", {});
  }
  void TearDown() override { ClearError(); }

  // The value at row `row` of the expression and the error it left (-1 when compiling failed).
  double Eval(const std::string& text, int row = 0, int* error = nullptr) {
    ClearError();
    RPNequation eq(&page);
    rpn_compile(eq, text, 0);
    // If the compile fails, v stays -999 and the caller receives the compile's own error code.
    double v = -999;
    int code = ErrorCode();
    if (code == 0) {
      eq.BindData(true);
      v = eq.EvalAt(row);
      // Read again because evaluation can raise an error after a clean compile.
      code = ErrorCode();
    }
    if (error) *error = code;
    ClearError();
    return v;
  }
  int CompileError(const std::string& text) { return CompileErrorOf(page, text); }

  MemoryPage page{12};
};

struct StatCase {
  const char* text;
  double expected;
};

TEST_F(WholeSampleTest, SingleAndTwoSeriesStatisticsMatchReferenceValues) {
  // @var divides by n but @stdev by n - 1: 66.684 / 10 = 6.6684, and sqrt(66.684 / 9) = 2.722. For
  // q = 0.3 and n = 10, rankit uses position 10 * 0.3 + 0.5 = 3.5, halfway between the third value
  // 2.2 and the fourth 2.9, hence 2.55. @trmean(x, 15) cuts 1.5 values from each end: 0.7 and 9.1
  // go entirely, 1.5 and 7.4 by half, leaving 29.35 / 7 = 4.192857.
  const StatCase cases[] = {
      {"@obs(x)", 10},
      {"@nas(x)", 2},
      {"@sum(x)", 43.599999999999994},
      {"@mean(x)", 4.359999999999999},
      {"@mean1(x)", 4.36},
      {"@min(x)", 0.7},
      {"@max(x)", 9.1},
      {"@median(x)", 4.0},
      {"@var(x)", 6.6684},
      {"@varp(x)", 6.6684},
      {"@vars(x)", 7.409333333333333},
      {"@stdev(x)", 2.7220090619491577},
      {"@stdevs(x)", 2.7220090619491577},
      {"@stdevp(x)", 2.582324534213312},
      {"@sumsq(x)", 256.78},
      {"@skew(x)", 0.32686880663860624},
      {"@kurt(x)", 1.980233481925615},
      {"@prod(x)", 240091.91990783997},
      {"@gmean(x)", 3.4517374496231703},
      {"@hmean(x)", 2.4993638775910303},
      {"@first(x)", 3.2},
      {"@last(x)", 7.4},
      {"@cov(x, y)", 6.093456790123456},
      {"@covp(x, y)", 6.093456790123456},
      {"@covs(x, y)", 6.855138888888889},
      {"@cor(x, y)", 0.9159806502921292},
      {"@cross(x, y)", 197.97},
      {"@inner(x, y)", 197.97},
      {"@rmse(x, y)", 1.2560962454277849},
      {"@mae(x, y)", 1.1333333333333335},
      {"@mape(x, y)", 91.00295029125353},
      {"@theil(x, y)", 0.13189612821333035},
      // Quantile definitions: rankit, ordinary, van der Waerden, Blom, Tukey, Gumbel.
      {"@quantile(x, 0.3)", 2.55},
      {"@quantile(x, 0.3, \"o\")", 2.2},
      {"@quantile(x, 0.3, \"v\")", 2.41},
      {"@quantile(x, 0.3, b)", 2.515},
      {"@quantile(x, 0.3, \"t\")", 2.5033333333333334},
      {"@quantile(x, 0.3, \"g\")", 2.69},
      {"@quantile(x, 0.3, 4)", 2.515},
      {"@quantile(x, 0.3, 9)", 2.55},
      {"@trmean(x, 10)", 4.225},
      {"@trmean(x, 15)", 4.192857142857143},
      {"@elem(x, 4)", 4.8},
      {"@elem(x(-1), 5)", 4.8},
      // A lagged argument and an expression argument.
      {"@sum(z(-1))", 31},
      {"@sum(z * 2)", 76},
      {"@mean(x, \"3 10\")", 4.766666666666667},
      {"x - @mean(x)", 3.2 - 4.359999999999999},
  };
  // Evaluating at row 0 is enough for whole-sample results; the last entry also uses x of that
  // row, 3.2.
  for (const StatCase& c : cases) {
    int error = 0;
    const double v = Eval(c.text, 0, &error);
    EXPECT_EQ(error, 0) << c.text;
    EXPECT_NEAR(v, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.text;
  }
}

TEST_F(WholeSampleTest, EmptyAndMissingSamplesGiveNAOrZero) {
  EXPECT_TRUE(IsNA(Eval("@mean(allna)")));
  EXPECT_TRUE(IsNA(Eval("@first(allna)")));
  EXPECT_EQ(Eval("@obs(allna)"), 0);
  EXPECT_EQ(Eval("@nas(allna)"), 12);
  // With no complete pair the sum of products is 0, but a correlation has nothing to divide by and
  // is NA.
  EXPECT_EQ(Eval("@cross(x, allna)"), 0);
  EXPECT_TRUE(IsNA(Eval("@cor(x, allna)")));
  // One observation leaves n - 1 = 0 for @stdev, hence NA; @stdevp divides by 1 and gives 0.
  EXPECT_TRUE(IsNA(Eval("@stdev(x, \"1 1\")")));
  EXPECT_EQ(Eval("@stdevp(x, \"1 1\")"), 0);
  EXPECT_EQ(Eval("@first(x, \"4 4\")"), 4.8);
  EXPECT_EQ(Eval("@last(x, \"4 4\")"), 4.8);
  // z contains a 0, which has no reciprocal, so @hmean is NA. The product in @gmean is simply 0,
  // and z - 1 brings in a negative value, which makes @gmean NA.
  EXPECT_TRUE(IsNA(Eval("@hmean(z)")));
  EXPECT_EQ(Eval("@gmean(z)"), 0);
  EXPECT_TRUE(IsNA(Eval("@gmean(z - 1)")));
  // Four values, ordinary definition: q = 0.1 sits at position 0.4, before the first value.
  EXPECT_TRUE(IsNA(Eval("@quantile(z, 0.1, o, \"1 4\")")));
  EXPECT_EQ(Eval("@quantile(z, 1, o, \"1 4\")"), 4);
  // A missing q gives a missing result, whereas a q outside the range, such as 1.5, is an error.
  EXPECT_TRUE(IsNA(Eval("@quantile(x, na)")));
}

TEST_F(WholeSampleTest, ArgumentErrors) {
  // @trmean rejects both ends, 0 and 50. @elem(x(-1), 1) is out of range although observation 1
  // exists, because the lag would read the one before it. The sample "5 99" runs past the 12 rows.
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"@mean()", 863},       {"@mean", 863},          {"@cov(x, )", 14},
      {"@quantile(x, 0.5, 7)", 194}, {"@quantile(x, 0.5, 2.5)", 606},
      {"@quantile(x, 1.5)", 605}, {"@trmean(x, 50)", 3101}, {"@trmean(x, 0)", 3101},
      {"@trmean(x)", 863},     {"@elem(x, 13)", 998},   {"@elem(x(-1), 1)", 998},
      {"@mean(nosuch)", 6},    {"@mean(s)", 859},       {"@wlookup(x)", 2117},
      {"@mean(x, \"5 99\")", 41},
  };
  // S must exist before the loop: otherwise @mean(s) would fail as an unknown name, like nosuch,
  // and not for its type.
  page.AddAlpha("S", {"a", "b"});
  for (const auto& c : cases) EXPECT_EQ(CompileError(c.text), c.code) << c.text;
  ClearError();
  RPNequation eq(&page);
  rpn_compile(eq, "@elem(x, 13)", 0);
  vstring message;
  GetAndClearErrorText(message);
  EXPECT_NE(message.str().find("13 is out of range in @ELEM"), std::string::npos) << message.str();
}

TEST_F(WholeSampleTest, CallFreezesTheSampleInForceIntoTheStoredText) {
  page.currentSample = "3 10";
  RPNequation eq(&page);
  rpn_compile(eq, "y = x - @mean(x)", kCompileAssignment | kCompileNewTarget);
  ASSERT_EQ(ErrorCode(), 0);
  // The sample in force is written into the call as an explicit argument, and the names are stored
  // in upper case.
  EXPECT_EQ(eq.text, "Y = X - @MEAN(X,\"3 10\")");
  eq.BindData(true);
  // Observations 3 to 10 of X hold six present values with sum 28.6, so the mean is 4.7667.
  EXPECT_NEAR(eq.EvalAt(0), 3.2 - 4.766666666666667, 1e-12);
  // The stored text computes over its own sample whatever the current sample is later.
  page.currentSample = "@ALL";
  RPNequation again(&page);
  rpn_compile(again, eq.text, kCompileAssignment);
  ASSERT_EQ(ErrorCode(), 0);
  again.BindData(true);
  EXPECT_NEAR(again.EvalAt(0), 3.2 - 4.766666666666667, 1e-12);
  // A call that already names its sample is left as it is, so compiling stored text again does not
  // add a second one.
  EXPECT_EQ(again.text, eq.text);
}

TEST_F(WholeSampleTest, SampleObjectsAndSampleBeingSet) {
  page.AddSample("S1", "2 5");
  RPNequation eq(&page);
  rpn_compile(eq, "@mean(z, s1)", 0);
  ASSERT_EQ(ErrorCode(), 0);
  // The text keeps the range behind S1, not its name. Observations 2 to 5 of Z are 3, 2, 1, 0,
  // with mean 1.5.
  EXPECT_EQ(eq.text, "@MEAN(Z,\"2 5\")");
  eq.BindData(true);
  EXPECT_EQ(eq.EvalAt(0), 1.5);
  // While a sample is being set, a call without its own sample has none to freeze and is rejected;
  // naming @all explicitly avoids this.
  page.sampleBeingSet = true;
  EXPECT_EQ(CompileError("x > @mean(x)"), 1712);
  EXPECT_EQ(CompileError("x > @mean(x, @all)"), 0);
  EXPECT_EQ(CompileError("@cumsum(x)"), 0);  // the running family freezes "@ALL"
}

TEST_F(WholeSampleTest, RecomputationFollowsChangedData) {
  RPNequation eq(&page);
  rpn_compile(eq, "@sum(z)", 0);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(true);
  EXPECT_EQ(eq.EvalAt(3), 38);
  page.Series("Z")[0] = 100;
  // EvalAt returns the sum computed earlier, so changed data has no effect until
  // ComputeSeriesFunctions runs; then 38 - 4 + 100 = 134.
  EXPECT_EQ(eq.EvalAt(3), 38);
  eq.ComputeSeriesFunctions();
  EXPECT_EQ(eq.EvalAt(3), 134);
  std::vector<std::string> names;
  eq.AddSeriesFunctionDependencies(names);
  EXPECT_EQ(names, std::vector<std::string>{"Z"});
}

}  // namespace
