// Annuity functions against closed forms computed independently (and round trips through
// @RATE and @NPER), their degenerate cases, and @INLIST.
#include <gtest/gtest.h>

#include <cmath>

#include "lang/expr/rpn_fn_finance.h"
#include "lang/expr/tests/eval_scalar.h"
#include "platform/tabrixcommon/na.h"

namespace {

class FinanceTest : public ::testing::Test {
protected:
  double Eval(const std::string& text) {
    int error = 0;
    const double v = EvalScalar(page, text, 0, &error);
    EXPECT_EQ(error, 0) << text;
    ClearError();
    return v;
  }
  MemoryPage page{3};
};

TEST_F(FinanceTest, ClosedFormsAndRoundTrips) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"@pmt(0.01, 12, 1000)", 88.8487886783416},
      {"@pmt(0.01, 12, 1000, 0, 1)", 87.96909770132832},
      {"@pv(0.05, 10, 100)", 772.1734929184818},
      {"@pv(0.05, 10, 100, 500)", 1079.1301196888612},
      {"@pv(0.05, 10, 100, 500, 1)", 1117.7387943347853},
      {"@fv(0.02, 8, 50, 300)", -77.65063820498466},
      {"@fv(0.02, 8, 50, 300, 1)", -86.23360725509798},
      {"@rate(12, 100, 1000)", 0.02922854076913395},
      {"@rate(10, 100, @pv(0.05, 10, 100, 500), 500)", 0.05},
      {"@rate(10, 100, @pv(0.05, 10, 100, 500, 1), 500, 1)", 0.05},
      {"@rate(10, 100, @pv(-0.03, 10, 100))", -0.03},
      {"@nper(0.01, 88.8487886783416, 1000)", 12},
      {"@nper(0.05, 100, @pv(0.05, 10, 100, 500, 1), 500, 1)", 10},
      // Rate 0 and the degenerate cases.
      {"@pv(0, 10, 100, 5)", 1005},
      {"@fv(0, 10, 100, 5000)", 4000},
      {"@pmt(0, 10, 1000)", 100},
      {"@nper(0, 100, 1000)", 10},
      {"@rate(10, 100, 1000)", 0},
      {"@inlist(2, \"1 2 3\")", 1},
      {"@inlist(4, \"1 2 3\")", 0},
      {"@inlist(na, \"1 NA 3\")", 0},
      {"@inlist(2, \"\")", 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(Eval(c.text), c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected))) << c.text;
}

TEST_F(FinanceTest, UndefinedCasesAreNA) {
  for (const char* text : {"@pv(0.05, 0, 100)", "@pmt(0.05, -1, 100)", "@nper(-1.5, 100, 1000)", "@nper(0.05, 0, 1000)",
                           "@rate(0, 100, 1000)", "@rate(12, na, 1000)", "@fv(na, 10, 1, 1)"}) {
    EXPECT_TRUE(IsNA(Eval(text))) << text;
  }
  EXPECT_FALSE(IsNA(Eval("@nper(-1, 100, 1000)")));
}

TEST_F(FinanceTest, RateSearchesTheSideThePaymentsImply) {
  // Payments that repay more than was lent mean a positive rate, less a negative one.
  EXPECT_GT(annuity_rate(12, 100, 1000, 0, 0), 0);
  EXPECT_LT(annuity_rate(12, 100, 1300, 0, 0), 0);
  EXPECT_NEAR(annuity_pv(annuity_rate(12, 100, 1300, 0, 0), 12, 100, 0, 0), 1300, 1e-8);
}

}  // namespace

namespace {

// Observation lookups of the page: numbers on an undated page, labels of the current sample.
TEST(PageDateFunctionsTest, ObservationTextsAndLabels) {
  MemoryPage page(6);
  page.currentSample = "3 5";
  int error = 0;
  EXPECT_EQ(EvalScalar(page, "@dtoo(\"4\")", 0, &error), 4);
  EXPECT_EQ(EvalScalar(page, "@dtoo(\"40\")", 0, &error), 0);
  EXPECT_EQ(EvalScalar(page, "@otod(2) = \"2\"", 0, &error), 1);
  EXPECT_EQ(EvalScalar(page, "@otod(7) = \"\"", 0, &error), 1);
  EXPECT_EQ(EvalScalar(page, "@otods(1) = \"3\"", 0, &error), 1);
  EXPECT_EQ(EvalScalar(page, "@otods(4) = \"\"", 0, &error), 1);
  EXPECT_EQ(error, 0);
  ClearError();
  RPNequation eq(&page);
  rpn_compile(eq, "@isperiod(\"3\")", 0);
  ASSERT_EQ(ErrorCode(), 0);
  eq.BindData(true);
  std::vector<double> got;
  for (int t = 0; t < 6; ++t) got.push_back(eq.EvalAt(t));
  EXPECT_EQ(got, (std::vector<double>{0, 0, 1, 0, 0, 0}));
  // A string result evaluated many times does not run out of string slots.
  RPNequation label(&page);
  rpn_compile(label, "@otod(1) = \"1\"", 0);
  label.BindData(true);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(label.EvalAt(0), 1);
  EXPECT_EQ(ErrorCode(), 0);
  ClearError();
}

}  // namespace

namespace {

// Data members of objects read as constants: numbers, texts, members with an argument.
TEST(ObjectMemberTest, MembersBecomeConstants) {
  MemoryPage page(2);
  page.AddSeries("X", {1, 2});
  ExprMemberValue r2;
  r2.number = 0.75;
  page.members["EQ1.@R2"] = r2;
  ExprMemberValue name;
  name.isText = true;
  name.text = "EQ1";
  page.members["EQ1.@NAME"] = name;
  ExprMemberValue attribute;
  attribute.isText = true;
  attribute.text = "units:";
  page.members["EQ1.@ATTR(*)"] = attribute;
  int error = 0;
  EXPECT_EQ(EvalScalar(page, "2 * eq1.@r2 + x", 0, &error), 2.5);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(EvalScalar(page, "eq1.@name = \"EQ1\"", 0, &error), 1);
  // The argument text reaches the object as written: units: followed by "u" is 9 characters.
  EXPECT_EQ(EvalScalar(page, "@len(eq1.@attr(\"u\"))", 0, &error), 9);
  EXPECT_EQ(error, 0);
  EvalScalar(page, "nosuch.@r2", 0, &error);
  EXPECT_EQ(error, 6);
  EvalScalar(page, "eq1.@nosuch", 0, &error);
  EXPECT_EQ(error, 452);
  ClearError();
}

}  // namespace
