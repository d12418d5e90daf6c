// Expression series of a page: computed from their text over the whole page, kept and reused
// under their normalised text, followed by their sources, and usable as list members.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/errors/error_state.h"
#include "data/workfile/series/alpha_series.h"
#include "data/workfile/series/series.h"
#include "data/workfile/series/var_list.h"
#include "data/workfile/page.h"
#include "lang/expr/expression_series_fill.h"
#include "lang/expr/rpn_compile.h"
#include "lang/expr/rpn_equation.h"
#include "lang/expr/workfile_expr_page.h"
#include "platform/tabrixcommon/na.h"

namespace {

// X holds 1, 4, NA, 16, 0 on a page of five rows. The NA shows how missing values spread through
// lags, and the final 0 gives log an undefined argument.
class ExpressionSeriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    register_expression_series_filler();
    page.InitializeUndated(5);
    auto x = std::make_unique<series>(page);
    const double values[] = {1, 4, dNA, 16, 0};
    for (int i = 0; i < 5; ++i) x->SetValue(i, values[i]);
    x->SetName("X", false);
    // The pointer is taken before the move, which hands the series to the page and leaves x empty.
    xs = x.get();
    page.AddObject(std::move(x));
  }
  void TearDown() override {
    // The filler is set outside the page object, so it would otherwise stay installed after the
    // test.
    set_expression_series_filler(nullptr);
    ClearError();
  }
  workfile page;
  series* xs = nullptr;
};

TEST_F(ExpressionSeriesTest, ValuesFollowTheExpressionWithNAWhereUndefined) {
  series* s = page.MakeLink(vstring("log(x) + x(-1)"), true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  // The name is the normalised text, in upper case with blanks around the operator.
  EXPECT_EQ(s->GetName().str(), "LOG(X) + X(-1)");
  EXPECT_TRUE(IsNA(s->Value(0)));                       // no lag before the first row
  // Row 1 is log(4) plus the 1 from row 0, about 2.386.
  EXPECT_NEAR(s->Value(1), std::log(4.0) + 1.0, 1e-15);
  EXPECT_TRUE(IsNA(s->Value(2)));
  EXPECT_TRUE(IsNA(s->Value(3)));                       // x(-1) is NA
  EXPECT_TRUE(IsNA(s->Value(4)));                       // log(0) is undefined: NA, no error
  EXPECT_TRUE(page.Objects().size() >= 1);
  for (const auto& obj : page.Objects()) EXPECT_NE(obj.get(), s) << "expression series are not listed";
}

TEST_F(ExpressionSeriesTest, SameTextGivesTheSameSeriesRecomputed) {
  series* first = page.MakeLink(vstring("X*2"), true);
  ASSERT_NE(first, nullptr);
  xs->SetValue(0, 10);
  series* again = page.MakeLink(vstring("x*2"), true);
  // The two texts differ only in case, so they share one series. Its first value must be 10 * 2 =
  // 20, not the 2 computed before X changed.
  EXPECT_EQ(again, first);
  EXPECT_DOUBLE_EQ(again->Value(0), 20.0);
  EXPECT_EQ(page.AutoSeries().size(), 1u);
}

// A plain name and a failed text both give null, so only the error code tells them apart. With
// false as the second argument the failure is silent as well.
TEST_F(ExpressionSeriesTest, PlainNamesAndBadTextsMakeNothing) {
  EXPECT_EQ(page.MakeLink(vstring("X"), true), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(page.MakeLink(vstring("log(nosuch)"), true), nullptr);
  EXPECT_NE(ErrorCode(), 0);
  ClearError();
  EXPECT_EQ(page.MakeLink(vstring("log(nosuch)"), false), nullptr);
  EXPECT_EQ(ErrorCode(), 0) << "a quiet failure leaves no error";
  EXPECT_TRUE(page.AutoSeries().empty()) << "a failure leaves no series behind";
}

TEST_F(ExpressionSeriesTest, StringResultMakesAnAlphaSeries) {
  series* s = page.MakeLink(vstring("@str(x)"), true);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->IsAlpha());
  EXPECT_EQ(static_cast<seriesAlpha*>(s)->GetText(1).str(), "4");
}

TEST_F(ExpressionSeriesTest, GetExprSeriesPrefersTheNamedSeries) {
  EXPECT_EQ(page.GetExprSeries(vstring("x"), true, true), xs);
  EXPECT_EQ(page.GetExprSeries(vstring("nosuch"), true, true), nullptr);
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  series* s = page.GetExprSeries(vstring("@sqrt(x)"), true, true);
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->Value(3), 4.0);
  // The same text made a series just above, yet with both flags false the call gives null and sets
  // no error.
  EXPECT_EQ(page.GetExprSeries(vstring("@sqrt(x)"), false, false), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(ExpressionSeriesTest, ListElementsThatAreExpressions) {
  series_list list(&page);
  ASSERT_TRUE(list.Parse(vstring("x log(x) d(x) x(-1)"), ListParseOptions{}));
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.ItemName(1).str(), "LOG(X)");
  EXPECT_EQ(list.ItemName(2).str(), "D(X)");
  // D(X) at row 1 is 4 - 1 = 3.
  EXPECT_DOUBLE_EQ(list.ValueAt(2, 1), 3.0);
  // The lag is kept with the list member and read through Lag.
  EXPECT_EQ(list.Lag(3), -1);
  series_list bad(&page);
  EXPECT_FALSE(bad.Parse(vstring("x nosuch(-1)"), ListParseOptions{}));
  EXPECT_EQ(ErrorCode(), 6);
}

// Compile flag 0x1000: a left side that is not a plain target.
TEST_F(ExpressionSeriesTest, LeftSideExpressionsBecomeTargets) {
  WorkfileExprPage view(page);
  constexpr int flags = kCompileAssignment | kCompileLeftExpression | kCompileMakeCoefList;
  RPNequation expression(&view);
  rpn_compile(expression, "log(x) = 2*x", flags);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(expression.targetName, "LOG(X)");
  ASSERT_FALSE(expression.operands.empty());
  // The values of the left side are already there after compiling, before BindData is called.
  EXPECT_NEAR(expression.operands[0].object.values[1], std::log(4.0), 1e-15);
  expression.BindData(true);
  // The equation evaluates the right side only: 2 * 4 = 8 at row 1.
  EXPECT_DOUBLE_EQ(expression.EvalAt(1), 8.0);

  RPNequation withCoefficients(&view);
  rpn_compile(withCoefficients, "c(1)*log(x) = x", flags);
  ASSERT_EQ(ErrorCode(), 0) << ErrorMessage().str();
  // With a coefficient on the left no single series can be the target, so the zero series takes
  // operand 0 and X is reported through targetObject. The equation then gives left minus right, 0
  // * log(4) - 4 = -4 at row 1.
  EXPECT_EQ(withCoefficients.operands[0].object.handle, page.ZeroSeries(false));
  EXPECT_EQ(withCoefficients.targetObject, xs);
  withCoefficients.BindData(true);
  EXPECT_DOUBLE_EQ(withCoefficients.EvalAt(1), -4.0) << "lhs - (rhs) with C(1) = 0";

  RPNequation plain(&view);
  rpn_compile(plain, "x = 2", flags);
  EXPECT_EQ(ErrorCode(), 0);
  // A plain series on the left stays the target itself, even with the left-expression flag set.
  EXPECT_EQ(plain.operands[0].object.handle, xs);
}

}  // namespace
