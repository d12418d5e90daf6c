// The Wald test: restriction values, derivative matrices and statistics against numpy and scipy
// (W = g' (R V R')^-1 g, chi2.sf, f.sf, two-sided t.sf) for b = (1.5, 0.8, -0.4), n = 20, k = 3.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "core/errors/error_state.h"
#include "data/workfile/page.h"
#include "estimation/diagnostics/wald_restrictions.h"
#include "estimation/diagnostics/wald_test.h"
#include "estimation/engine/tests/filled_options.h"
#include "output/tables/dense_table.h"
#include "platform/tabrixcommon/na.h"

namespace {

// Coefficients and covariance are chosen for easy hand checks: the diagonal of kCov gives standard
// errors 0.2 for C(2) and 0.3 for C(3), so C(2)=0 has W = 0.8^2 / 0.04 = 16.
const std::vector<double> kCoefs = {1.5, 0.8, -0.4};
const std::vector<double> kCov = {0.30, 0.05, -0.02, 0.05, 0.04, 0.01, -0.02, 0.01, 0.09};
const std::vector<std::string> kNames = {"C(1)", "C(2)", "C(3)"};

// The tolerance is relative for expected values above 1 in size and absolute below: with rel
// 1e-10, a wanted 16 may be off by 1.6e-9 and a wanted 0.5 by 1e-10.
void ExpectClose(double got, double want, double rel = 1e-12) {
  EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want)));
}

// Each test starts with no pending error, because EvaluateRestrictions gives up at once when it
// finds one, and clears its own error afterwards.
class WaldTestFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    ASSERT_TRUE(page.InitializeUndated(20));
    scope = std::make_unique<CurrentWorkfileScope>(&page);
  }
  void TearDown() override {
    scope.reset();
    ClearError();
  }
  // Passes false for allowWithoutEquals, so a text without "=" is a syntax error here, and fills
  // the options against the derivative table alone.
  bool Evaluate(const std::string& text, WaldRestrictions& r, const std::vector<std::string>& options = {}) {
    return EvaluateRestrictions(text, kCov, kNames, kCoefs, false,
                                WaldDerivativeOptionsFrom(filled_options(options, kWaldDerivativeOptions)), r);
  }
  std::vector<std::string> Column(DenseTable& t, int col) {
    std::vector<std::string> out;
    for (int r = 0; r < t.Rows(); ++r) out.push_back(t.CellText(col, r, false));
    return out;
  }
  // The row whose first cell starts with the text (wrapped texts go on in the next rows).
  int RowOf(DenseTable& t, const std::string& label) {
    for (int r = 0; r < t.Rows(); ++r)
      if (t.CellText(0, r, false).rfind(label, 0) == 0) return r;
    // No row has a negative number, so callers test for an absent row with RowOf(...) < 0.
    return -1;
  }

  // Must stay declared before scope: members are destroyed in reverse order, so the scope that
  // points at the page goes first even without the reset in TearDown.
  workfile page;
  std::unique_ptr<CurrentWorkfileScope> scope;
};

// One restriction text with its expected results. The size of g gives the expected number of
// restrictions q.
struct StatCase {
  const char* text;
  bool linear;
  std::vector<double> g, se;
  std::vector<double> jacobian;  // q x k
  double w, pw, f, pf, t, pt;    // t and pt NA when q > 1
};

TEST_F(WaldTestFixture, StatisticsMatchTheDeltaMethodByHand) {
  // Worked case C(2)*C(3)=1: g = 0.8 * -0.4 - 1 = -1.32 and R = (0, -0.4, 0.8). R V R' = 0.0064 -
  // 0.0064 + 0.0576 = 0.0576, hence the standard error 0.24, t = -1.32 / 0.24 = -5.5 and W =
  // 30.25.
  const StatCase cases[] = {
      {"C(2)=0", true, {0.8}, {0.2}, {0, 1, 0}, 16.0, 6.334248366623988e-05, 16.0, 0.0009272059728210312, 4.0,
       0.0009272059728210308},
      {"c(2) = 1, c(3) = 0", true, {-0.2, -0.4}, {0.2, 0.3}, {0, 1, 0, 0, 0, 1}, 2.4, 0.3011942119122021, 1.2,
       0.32546262830795325, dNA, dNA},
      {"C(2)*C(3)=1", false, {-1.32}, {0.24}, {0, -0.4, 0.8}, 30.25, 3.7979124931775396e-08, 30.25,
       3.903740485792285e-05, -5.5, 3.9037404857922814e-05},
      {"exp(c(1)) = 2*c(3)^2", false, {4.161689070338065}, {2.443201378612632}, {std::exp(1.5), 0, 1.6},
       2.9014876763041095, 0.08849784255888793, 2.9014876763041095, 0.10670791719689926, 1.7033753773916394,
       0.1067079171968992},
      {"C(1)=C(2)=C(3)", true, {0.7, 1.2}, {0.4898979485566356, 0.33166247903553997}, {1, -1, 0, 0, 1, -1},
       13.399193548387101, 0.0012314083381991857, 6.699596774193551, 0.007153001244168659, dNA, dNA},
      {"@coef(2) = 0", true, {0.8}, {0.2}, {0, 1, 0}, 16.0, 6.334248366623988e-05, 16.0, 0.0009272059728210312,
       4.0, 0.0009272059728210308},
  };
  for (const StatCase& c : cases) {
    SCOPED_TRACE(c.text);
    WaldRestrictions r;
    ASSERT_TRUE(Evaluate(c.text, r)) << ErrorCode();
    ASSERT_EQ(r.Count(), static_cast<int>(c.g.size()));
    EXPECT_EQ(r.linear, c.linear);
    // The derivatives of these cases must all come from the symbolic route, without falling back
    // to finite differences.
    EXPECT_FALSE(r.numericUsed);
    for (size_t i = 0; i < c.g.size(); ++i) ExpectClose(r.values[i], c.g[i]);
    for (size_t i = 0; i < c.jacobian.size(); ++i) ExpectClose(r.jacobian[i], c.jacobian[i]);
    const WaldStatistics s = ComputeWaldStatistics(r, 20, 3);
    EXPECT_FALSE(s.singular);
    for (size_t i = 0; i < c.se.size(); ++i) ExpectClose(s.stdErrors[i], c.se[i]);
    ExpectClose(s.chiSquare, c.w, 1e-10);
    ExpectClose(s.chiProb, c.pw, 1e-8);
    ASSERT_TRUE(s.hasF);
    EXPECT_EQ(s.df2, 17);
    ExpectClose(s.f, c.f, 1e-10);
    ExpectClose(s.fProb, c.pf, 1e-8);
    // A t statistic must exist exactly when the case lists one, which is when it has a single
    // restriction.
    EXPECT_EQ(s.hasT, !IsNA(c.t));
    if (s.hasT) {
      ExpectClose(s.t, c.t, 1e-10);
      ExpectClose(s.tProb, c.pt, 1e-8);
    }
  }
}

TEST_F(WaldTestFixture, NumericDerivativesAgreeWithAnalyticOnes) {
  // The first option gives central differences, the second one-sided ones.
  for (const char* option : {"numericderiv", "deriv=fn"}) {
    SCOPED_TRACE(option);
    WaldRestrictions r;
    ASSERT_TRUE(Evaluate("exp(c(1)) = 2*c(3)^2", r, {option})) << ErrorCode();
    EXPECT_FALSE(r.analytic);
    const double want[] = {std::exp(1.5), 0, 1.6};
    // One-sided differences need the wider tolerance: for exp(c(1)) the step is 1.5e-6 and the
    // error about 4.48 / 2 * 1.5e-6 = 3.4e-6.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(r.jacobian[i], want[i], 1e-5) << i;
  }
}

// The derivative words: DERIV= by its letters, the signed words after it, their minus forms
// winning whatever the order.
TEST(WaldDerivativeOptions, LettersAndSignedWords) {
  // The expected flags follow from later rules overriding earlier ones: "deriv=f" leaves analytic
  // at its default, and in "deriv=fa" with "numericderiv" the word beats the second letter.
  struct Case {
    std::vector<std::string> words;
    bool analytic, fast;
  } cases[] = {
      {{}, true, false},
      {{"deriv=fn"}, false, true},
      {{"DERIV=aa"}, true, false},
      {{"deriv=f"}, true, true},
      {{"deriv=fa", "numericderiv"}, false, true},
      {{"-numericderiv", "+numericderiv"}, true, false},
      {{"fastderiv", "-fastderiv"}, true, false},
      {{"+fastderiv"}, true, true},
  };
  for (const Case& c : cases) {
    // Filled against kWaldOptions, which reaches the derivative words through its include list.
    const WaldDerivativeOptions d = WaldDerivativeOptionsFrom(filled_options(c.words, kWaldOptions));
    EXPECT_EQ(d.analytic, c.analytic) << testing::PrintToString(c.words);
    EXPECT_EQ(d.fast, c.fast) << testing::PrintToString(c.words);
  }
}

// Both rows of R are equal, so each entry of R V R' is 0.04 and the second pivot becomes zero. The
// evaluation still succeeds; only the statistics turn NA.
TEST_F(WaldTestFixture, RepeatedRestrictionIsSingularWithoutFailing) {
  WaldRestrictions r;
  ASSERT_TRUE(Evaluate("C(2)=0, C(2)=0", r));
  const WaldStatistics s = ComputeWaldStatistics(r, 20, 3);
  EXPECT_TRUE(s.singular);
  EXPECT_TRUE(IsNA(s.chiSquare));
  EXPECT_TRUE(IsNA(s.f));
  EXPECT_FALSE(s.hasT);
}

TEST_F(WaldTestFixture, WithoutResidualDegreesOfFreedomOnlyTheChiSquare) {
  WaldRestrictions r;
  ASSERT_TRUE(Evaluate("C(2)=0", r));
  // With n = k = 0 the condition k < n fails, which drops F and t but leaves W = 16 as it was.
  const WaldStatistics s = ComputeWaldStatistics(r, 0, 0);
  EXPECT_FALSE(s.hasF);
  EXPECT_FALSE(s.hasT);
  ExpectClose(s.chiSquare, 16.0, 1e-10);
}

TEST_F(WaldTestFixture, RestrictionErrors) {
  // The texts fail at different stages: empty input, missing or empty sides, unbalanced
  // parentheses, an element outside the coefficient list, a bad @coef index, and a random
  // function.
  const struct {
    const char* text;
    int code;
  } cases[] = {
      {"", kErrWaldIncomplete},
      {"C(2)", kErrSyntax},
      {"C(2)=", kErrSyntax},
      {"C(2)=(1", kErrSyntax},
      {"C(4)=0", kErrWaldNotACoefficient},
      {"@coef(2=0", kErrUnmatchedParen},
      {"@coef(7)=0", kErrWaldBadCoefRef},
      {"@coef(0)=0", kErrWaldBadCoefRef},
      {"C(1)=@rnorm", kErrRandom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the error of the previous case would end the next evaluation before it reads
    // its text.
    ClearError();
    WaldRestrictions r;
    EXPECT_FALSE(Evaluate(c.text, r));
    EXPECT_EQ(ErrorCode(), c.code);
  }
}

TEST_F(WaldTestFixture, ExpandCoefRefsNamesTheCoefficients) {
  // The keyword matches in either case, and the text around the references keeps its blanks and
  // spelling.
  EXPECT_EQ(ExpandCoefRefs("@coef(1) + 2*@COEF(3) = 0", kNames), "C(1) + 2*C(3) = 0");
  EXPECT_EQ(ExpandCoefRefs("C(2)=0", kNames), "C(2)=0");
}

TEST_F(WaldTestFixture, TableRowsFollowTheRestrictionCount) {
  // A named variable is needed because WaldTest takes the request by non-const reference and
  // writes the expanded text back into it.
  WaldRequest one{"C(2)=0", kCoefs, kCov, kNames, 20, 3, "Equation: EQ1", {}};
  std::unique_ptr<DenseTable> t = WaldTest(one);
  ASSERT_TRUE(t) << ErrorCode();
  const std::vector<std::string> labels = Column(*t, 0);
  EXPECT_EQ(labels[0], "Wald Test:");
  EXPECT_EQ(labels[1], "Equation: EQ1");
  EXPECT_GE(RowOf(*t, "t-statistic"), 0);
  const int f = RowOf(*t, "F-statistic");
  ASSERT_GE(f, 0);
  EXPECT_EQ(t->CellText(2, f, false), "(1, 17)");
  EXPECT_GE(RowOf(*t, "Restrictions are linear in coefficients."), 0);

  // Two restrictions rule out the t row, and zero observations rule out the F row as well, so the
  // chi-square row stands alone.
  WaldRequest two{"C(2)=1, C(3)=0", kCoefs, kCov, kNames, 0, 0, "System: S1", {}};
  t = WaldTest(two);
  ASSERT_TRUE(t) << ErrorCode();
  EXPECT_LT(RowOf(*t, "t-statistic"), 0);
  EXPECT_LT(RowOf(*t, "F-statistic"), 0);
  EXPECT_GE(RowOf(*t, "Chi-square"), 0);

  // An empty title takes no row, and the singular case still returns a table, with a message in
  // place of an error.
  WaldRequest repeated{"C(2)=0, C(2)=0", kCoefs, kCov, kNames, 20, 3, "", {}};
  t = WaldTest(repeated);
  ASSERT_TRUE(t) << ErrorCode();
  EXPECT_GE(RowOf(*t, "Restriction variance cannot be computed."), 0);

  WaldRequest nonlinear{"C(2)*C(3)=1", kCoefs, kCov, kNames, 20, 3, "", {}};
  t = WaldTest(nonlinear);
  ASSERT_TRUE(t) << ErrorCode();
  EXPECT_GE(RowOf(*t, "Delta method computed using analytic"), 0);
}

}  // namespace
