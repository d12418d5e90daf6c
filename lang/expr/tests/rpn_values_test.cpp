// Values of expressions over small series: NA rules, three-valued logic, division by zero,
// lags before the start and leads past the end, and the assignment paths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "lang/expr/expr_settings.h"
#include "lang/expr/obs_selection.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/rpn_evaluate.h"
#include "lang/expr/tests/memory_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

const double NA = dNA;

// Each test gets a fresh five-row page. X is missing at row 2 and Z at row 4, so the two gaps can
// be told apart, and Z's zeros at rows 0 and 2 supply the divisions by zero.
class ValuesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {1, 2, NA, 4, 5});
    page.AddSeries("Z", {0, 1, 0, 1, NA});
  }
  void TearDown() override {
    ClearError();
    // The setting is reached through a free function and not through the fixture, so a test that
    // turns it on would otherwise leave it on for the tests that follow.
    expr_settings().permissiveMathErrors = false;
  }
  // y = text over the whole page; the pending error code afterwards.
  int Genr(const std::string& text) {
    ClearError();
    RPNequation eq(&page);
    // Subexpression definitions come before the assignment.
    const size_t arrow = text.rfind("->");
    // The text is split at the last arrow, so only the final expression is assigned: "a = 1 -> b =
    // a + 1 -> x * b" keeps both definitions and ends in "y = x * b". Without an arrow the whole
    // text is the right side.
    const std::string full =
        arrow == std::string::npos ? "y = " + text : text.substr(0, arrow + 2) + " y = " + text.substr(arrow + 2);
    rpn_genr(eq, full, nullptr);
    // The code is read before the state is cleared, so a failing case is still reported but does
    // not leak into the next one.
    const int code = ErrorCode();
    ClearError();
    return code;
  }
  // Two missing values count as equal, whatever NA gives when compared with itself. Numbers must
  // match exactly.
  static bool Same(double a, double b) { return (IsNA(a) && IsNA(b)) || a == b; }
  MemoryPage page{5};
};

// The cases share one page, so Y exists after the first case and later ones overwrite it. Each
// case checks both the error code and all five rows, because an expression that reports an error
// still stores its results.
TEST_F(ValuesTest, TableOfExpressions) {
  struct Case {
    const char* text;
    std::vector<double> expected;
    int error;
  };
  const double l2 = std::log(2.0);
  // False decides an AND and true decides an OR even against NA, so "z AND NA" is 0 where z is 0
  // and "z OR NA" is 1 where z is 1. Comparing with the literal NA tests for a missing value,
  // while "x > 2" is NA where x is missing. "x / z" reports 66 because of 1/0 at row 0 and still
  // yields 2/1 and 4/1, but "1 / NA" is no error. Rounding takes 0.5 to 1 and 2.5 to 3.
  const Case cases[] = {
      {"x + 1", {2, 3, NA, 5, 6}, 0},
      {"x(-1)", {NA, 1, 2, NA, 4}, 0},
      {"x(1)", {2, NA, 4, 5, NA}, 0},
      {"log(x) - 2*x(-1) + @trend", {NA, l2 - 2 + 1, NA, std::log(4.0) - 2 * NA + 3, std::log(5.0) - 8 + 4}, 0},
      {"z AND NA", {0, NA, 0, NA, NA}, 0},
      {"z OR NA", {NA, 1, NA, 1, NA}, 0},
      {"NOT z", {1, 0, 1, 0, NA}, 0},
      {"x = NA", {0, 0, 1, 0, 0}, 0},
      {"x <> NA", {1, 1, 0, 1, 1}, 0},
      {"x > 2", {0, 0, NA, 1, 1}, 0},
      {"@isna(x)", {0, 0, 1, 0, 0}, 0},
      {"@nan(x, 7)", {1, 2, 7, 4, 5}, 0},
      {"@recode(x > 2, 1, 0)", {0, 0, NA, 1, 1}, 0},
      {"@obsnum", {1, 2, 3, 4, 5}, 0},
      {"@round(x / 2)", {1, 1, NA, 2, 3}, 0},
      {"x / z", {NA, 2, NA, 4, NA}, 66},
      {"1 / NA", {NA, NA, NA, NA, NA}, 0},
      {"log(x - 2)", {NA, NA, NA, std::log(2.0), std::log(3.0)}, 64},
      {"a = 1 -> b = a + 1 -> x * b", {2, 4, NA, 8, 10}, 0},
  };
  for (const Case& c : cases) {
    const int code = Genr(c.text);
    EXPECT_EQ(code, c.error) << c.text;
    // This has to stop the test, since the reference taken next needs an existing series.
    ASSERT_TRUE(page.Has("Y")) << c.text;
    const std::vector<double>& y = page.Series("Y");
    for (size_t t = 0; t < c.expected.size(); ++t) {
      EXPECT_TRUE(Same(y[t], c.expected[t])) << c.text << " at " << t << ": " << y[t];
    }
  }
}

TEST_F(ValuesTest, DivisionByZeroReportsMissingDataOnce) {
  // The equation is run directly because Genr clears the error state, and the detail text must be
  // read before that happens.
  RPNequation eq(&page);
  rpn_genr(eq, "y = 1 / z", nullptr);
  EXPECT_EQ(ErrorCode(), 66);
  EXPECT_NE(CurrentErrorState().detail.str().find("- Missing data generated"), std::string::npos);
  ClearError();
  // The error does not discard the good rows: z is 1 at row 1, so 1 / 1 is stored there.
  EXPECT_DOUBLE_EQ(page.Series("Y")[1], 1.0);
}

// The same two expressions report 66 and 64 in the table of cases. With the setting on they leave
// no error, and the failed row is still NA.
TEST_F(ValuesTest, PermissiveMathErrorsGiveNAWithoutError) {
  expr_settings().permissiveMathErrors = true;
  EXPECT_EQ(Genr("x / z"), 0);
  EXPECT_TRUE(IsNA(page.Series("Y")[0]));
  EXPECT_EQ(Genr("log(x - 2)"), 0);
}

TEST_F(ValuesTest, RecursiveAssignmentRunsInSampleOrder) {
  page.AddSeries("Y", {1, NA, NA, NA, NA});
  RPNequation eq(&page);
  // Rows 1 to 4 are assigned and row 0 keeps its starting value 1. Each row must see the value
  // just stored in the row before it, giving 2, 3, 4, 5; computing the whole right side before
  // storing would leave NA from row 2 on.
  const ObsSelection rest = ObsSelection::Range(1, 4);
  rpn_genr(eq, "y = y(-1) + 1", &rest);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(page.Series("Y"), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST_F(ValuesTest, LeadTargetStoresAtLaterRow) {
  EXPECT_EQ(Genr("1"), 0);
  RPNequation eq(&page);
  // Row t stores x(t) at row t + 1, so row 1 receives x(0) = 1 and row 4 receives x(3) = 4. The
  // last row's target lies past the end, which must not raise an error.
  rpn_genr(eq, "y(1) = x", nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(Same(page.Series("Y")[1], 1));
  EXPECT_TRUE(Same(page.Series("Y")[4], 4));
}

TEST_F(ValuesTest, PanelLagsStayInsideTheirCrossSection) {
  // Six rows in two cross-sections put rows 0 to 2 in the first and rows 3 to 5 in the second. The
  // lag at row 3 would reach 3 in the other section, so it must be NA, while row 4 reads x(3) = 4.
  MemoryPage panel(6, 2);
  panel.AddSeries("X", {1, 2, 3, 4, 5, 6});
  RPNequation eq(&panel);
  rpn_genr(eq, "y = x(-1)", nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  const std::vector<double>& y = panel.Series("Y");
  EXPECT_TRUE(IsNA(y[0]));
  EXPECT_TRUE(IsNA(y[3]));
  EXPECT_EQ(y[4], 4);
}

TEST_F(ValuesTest, EvalAtOutsideTheSafeRowsReadsNA) {
  // Evaluated directly at rows where x(-1) or x(2) would leave the arrays.
  RPNequation eq(&page);
  rpn_compile(eq, "x(-1) + x(2)", 0);
  ASSERT_EQ(ErrorCode(), 0);
  // Nothing is assigned here, so the test binds the compiled equation to its data itself before
  // asking for values.
  eq.BindData(false);
  EXPECT_TRUE(IsNA(eq.EvalAt(0)));
  EXPECT_TRUE(IsNA(eq.EvalAt(4)));
  EXPECT_TRUE(IsNA(eq.EvalAt(-100000)));
  EXPECT_TRUE(IsNA(eq.EvalAt(100000)));
  // Row 2 is the one where both neighbours hold numbers: x at row 1 is 2 and at row 4 is 5. The
  // missing x at row 2 itself is not read.
  EXPECT_DOUBLE_EQ(eq.EvalAt(2), 2 + 5);
}

TEST_F(ValuesTest, ReadOnlyTargetIsRefused) {
  page.AddSeries("Y", {});
  page.SetReadOnly("Y");
  EXPECT_EQ(Genr("x"), 481);
}

TEST_F(ValuesTest, StringResultRecreatesOnlyTheTargetCreatedHere) {
  page.AddAlpha("S", {"a", "b", "c", "d", "e"});
  RPNequation eq(&page);
  rpn_genr(eq, "t = s + \"!\"", nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  ASSERT_TRUE(page.Has("T"));
  EXPECT_EQ(page.Alpha("T")[1], "b!");
  // The one deletion is the target the assignment had first created and then replaced by an alpha
  // series, once the result proved to be text.
  EXPECT_EQ(page.Deletions(), 1);
  // An existing numeric target is never deleted: the type error stays.
  page.AddSeries("Y", {});
  EXPECT_EQ(Genr("s"), 861);
  EXPECT_TRUE(page.Has("Y"));
  // The count belongs to the page and still includes the deletion made for T, so an unchanged 1
  // shows that Y was left alone.
  EXPECT_EQ(page.Deletions(), 1);
}

TEST_F(ValuesTest, MutuallyReferencingFormulasAreAnErrorNotARecursion) {
  // Looking up A compiles A's formula, which names B, whose formula names A.
  page.AddSeries("A", {});
  page.AddSeries("B", {});
  int depth = 0;
  // The hooks stand in for a page that compiles a formula whenever its name is looked up. The
  // depth limit ends a runaway recursion, so a failure shows up as a wrong count and not as an
  // exhausted stack.
  page.onFind["A"] = [&] {
    if (++depth > 50) return;
    RPNequation formula(&page);
    rpn_compile(formula, "B + 1", 0);
  };
  page.onFind["B"] = [&] {
    if (++depth > 50) return;
    RPNequation formula(&page);
    rpn_compile(formula, "A + 1", 0);
  };
  RPNequation eq(&page);
  rpn_compile(eq, "A + 1", 0);
  // The cycle has to be noticed after a few lookups, well before the limit of 50 in the hooks
  // would cut it off.
  EXPECT_EQ(ErrorCode(), 14);
  EXPECT_LT(depth, 5);
  ClearError();
}

}  // namespace

namespace {

class NormaliseTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    page.AddSeries("X", {1, 2, 3, 4});
  }
  void TearDown() override { ClearError(); }
  // The value the assignment stores at row 2 (x = 3 there, y(-1) = 10).
  double At2(const std::string& text) {
    page.AddSeries("Y", {0, 10, 0, 0});
    RPNequation eq(&page);
    rpn_genr(eq, text, nullptr);
    // On failure the error stays pending so that Error can read its code. The value -999 matches
    // none of the expected results in the table.
    return ErrorCode() != 0 ? -999.0 : page.Series("Y")[2];
  }
  int Error(const std::string& text) {
    At2(text);
    const int code = ErrorCode();
    ClearError();
    return code;
  }
  MemoryPage page{4};
};

TEST_F(NormaliseTest, LeftSideIsInvertedOntoTheRight) {
  struct Case {
    const char* text;
    double expected;
  };
  // Each expected value solves the equation for y with x = 3. "2 / y = x" gives 2/3, "3*2 - y = x"
  // gives 6 - 3 = 3, "y + x(-1) = x" gives 3 - 2 = 1, and "y^2 = x" takes the positive root.
  const Case cases[] = {
      {"log(y) = x", std::exp(3.0)}, {"y + 3 = x", 0},          {"2*y = x", 1.5},
      {"3 - y = x", 0},              {"y^2 = x", std::pow(3.0, 0.5)}, {"@log10(y) = x", 1000},
      {"y / 2 = x", 6},              {"2 / y = x", 2.0 / 3},    {"-y = x", -3},
      {"exp(y) = x", std::log(3.0)}, {"y + x(-1) = x", 3 - 2}, {"3*2 - y = x", 3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(At2(c.text), c.expected, 1e-12) << c.text;
    // A case that failed leaves its error pending, which would spoil the cases after it.
    ClearError();
  }
}

// A left side that has no single inverse, or that names y twice, gives 426. One without a variable
// to solve for gives 14.
TEST_F(NormaliseTest, LeftSidesThatCannotBeInverted) {
  EXPECT_EQ(Error("abs(y) = x"), 426);
  EXPECT_EQ(Error("y + y = x"), 426);
  EXPECT_EQ(Error("3 = x"), 14);
}

}  // namespace

namespace {

TEST(ObservationFunctionsTest, ComputedLagsSeasonsAndCrossSections) {
  ClearError();
  // Eight rows, one cross-section and four periods a year: rows 1 and 5 are second quarters, where
  // @seas(2) is 1. The lag 1 - 2 is worked out to -1, so row 5 holds x(4) + 1 = 5 + 1.
  MemoryPage quarterly(8, 1, 4);
  quarterly.AddSeries("X", {1, 2, 3, 4, 5, 6, 7, 8});
  RPNequation lagged(&quarterly);
  rpn_genr(lagged, "y = x(1 - 2) + @seas(2)", nullptr);
  ASSERT_EQ(ErrorCode(), 0);
  const std::vector<double>& y = quarterly.Series("Y");
  EXPECT_TRUE(IsNA(y[0]));
  EXPECT_EQ(y[1], 1 + 1);  // the second quarter
  EXPECT_EQ(y[2], 2 + 0);
  EXPECT_EQ(y[5], 5 + 1);
  // Outside an assignment a computed lag is refused.
  RPNequation plain(&quarterly);
  rpn_compile(plain, "x(1 - 2)", 0);
  EXPECT_EQ(ErrorCode(), 1771);
  ClearError();
  // SEAS needs quarterly or monthly data.
  MemoryPage undated(4);
  RPNequation seas(&undated);
  rpn_compile(seas, "@seas(1)", 0);
  EXPECT_EQ(ErrorCode(), 35);
  ClearError();

  MemoryPage panel(6, 2);
  RPNequation ids(&panel);
  rpn_genr(ids, "y = @crossid * 10 + @obsid + @trend", nullptr);
  ASSERT_EQ(ErrorCode(), 0);
  // The observation number and the trend both start again in the second section: row 2 gives 10 +
  // 3 + 2 = 15, then row 3 gives 20 + 1 + 0 = 21.
  EXPECT_EQ(panel.Series("Y"), (std::vector<double>{11, 13, 15, 21, 23, 25}));
}

}  // namespace
