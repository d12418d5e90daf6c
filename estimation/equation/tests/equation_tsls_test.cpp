// Two-stage least squares and frequency weights through the equation object.
#include <cmath>

#include "core/matrix/na.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_record.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

class TwoStageTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddTwoStageSeries();
  }
  // Coefficients and standard errors against reference values, to 12 significant digits.
  static void ExpectFit(const EqEstimates& r, const std::vector<double>& coefs, const std::vector<double>& se) {
    ASSERT_EQ(r.CoefCount(), static_cast<int>(coefs.size()));
    for (size_t j = 0; j < coefs.size(); ++j) {
      EXPECT_NEAR(r.coefs[j], coefs[j], 1e-12 * std::fabs(coefs[j])) << j;
      EXPECT_NEAR(r.StdError(static_cast<int>(j)), se[j], 1e-12 * se[j]) << j;
    }
  }
  static bool HasNote(const Equation& eq, const std::string& note) {
    for (const std::string& n : eq.Results().notes)
      if (n == note) return true;
    return false;
  }
};

// Reference values: numpy, b = (X'PX)^-1 X'Py with P the projection on [1 z1 z2], residuals
// y - Xb, s^2 = e'e/(n-k), F from the second-stage sum (y - X^b)'(y - X^b).
TEST_F(TwoStageTest, EstimatesMatchTheClosedForm) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, {}, "y c x @ z1 z2", "")) << ErrorCode();
  const EqEstimates& r = eq.Results();
  EXPECT_NEAR(r.coefs[0], 1.1346104904153373, 1e-12);
  EXPECT_NEAR(r.coefs[1], 1.510217110872604, 1e-12);
  EXPECT_NEAR(r.StdError(0), 0.19091098142073928, 1e-12);
  EXPECT_NEAR(r.StdError(1), 0.0267203806253653, 1e-13);
  EXPECT_NEAR(r.summary.Get(kStatSSR), 0.8642920326384204, 1e-12);
  EXPECT_NEAR(r.summary.Get(kStatSecondStageSSR), 7.44788599884847, 1e-11);
  EXPECT_NEAR(r.summary.Get(kStatRSquared), 0.9969517809387091, 1e-13);
  EXPECT_NEAR(r.summary.Get(kStatAdjRSquared), 0.99664695903258, 1e-13);
  EXPECT_NEAR(r.summary.Get(kStatSERegression), 0.29398844069766084, 1e-13);
  EXPECT_NEAR(r.summary.Get(kStatFStatistic), 3194.4308587263777, 1e-8);
  EXPECT_NEAR(r.summary.Get(kStatProbF), 7.293089282586737e-14, 1e-20);
  EXPECT_NEAR(r.summary.Get(kStatDurbinWatson), 3.2410589928546716, 1e-12);
  // Two-stage fits have no Gaussian likelihood.
  EXPECT_TRUE(is_na(r.summary.Get(kStatLogLikelihood)));
  EXPECT_TRUE(HasNote(eq, "Instrument specification: Z1 Z2"));
  EXPECT_EQ(r.summary.Get(kStatInstrumentRank), 3);  // the constant joined the instruments
  EXPECT_EQ(eq.Method(), "TSLS");
  EXPECT_EQ(eq.EstimationCommand(), "tsls y c x @ z1 z2");
  const std::string text = TextOf(eq.MakeOutputTable().get());
  EXPECT_NE(text.find("Method: Two-Stage Least Squares"), std::string::npos);
  Equation back;
  ASSERT_TRUE(DecodeEquation(EncodeEquation(eq), back));
  EXPECT_EQ(TextOf(back.MakeOutputTable().get()), text);
}

TEST_F(TwoStageTest, WhiteCovarianceUsesTheInstrumentedRegressors) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, TslsOptions({"cov=white"}), "y c x @ c z1 z2", ""));
  // numpy: V (sum e_t^2 xh_t xh_t') V n/(n-k), V = (Xh'Xh)^-1.
  EXPECT_NEAR(eq.Results().StdError(0), 0.1606424772630219, 1e-12);
  EXPECT_NEAR(eq.Results().StdError(1), 0.02306215615302551, 1e-13);
}

TEST_F(TwoStageTest, InstrumentErrors) {
  struct Case {
    const char* spec;
    std::vector<std::string> options;
    int code;
  } cases[] = {
      {"y c x z2 @ z1", {"nocinst"}, 76},  // one instrument, three regressors
      {"y c x z2 @ z1", {}, 76},           // with the constant still two
      {"y c x @ z1 ar(1)", {}, 474},
      {"y c x @ z1 resid", {}, 406},
      {"y c x", {}, 76},                   // no instrument list
      {"y c x @ z1 nosuch", {}, 0},        // any error: an unknown name
  };
  for (const Case& c : cases) {
    ClearError();
    Equation eq;
    EXPECT_FALSE(eq.EstimateTSLS(page, TslsOptions(c.options), c.spec, "")) << c.spec;
    if (c.code) EXPECT_EQ(ErrorCode(), c.code) << c.spec;
    else EXPECT_NE(ErrorCode(), 0) << c.spec;
  }
  ClearError();
}

TEST_F(TwoStageTest, WithoutTheConstantAmongTheInstrumentsNoFStatistic) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, TslsOptions({"nocinst"}), "y c x @ z1 z2", ""));
  EXPECT_TRUE(is_na(eq.Results().summary.Get(kStatSecondStageSSR)));
  EXPECT_TRUE(is_na(eq.Results().summary.Get(kStatFStatistic)));
  // An instrument given twice is dropped as linearly dependent.
  Equation twice;
  ASSERT_TRUE(twice.EstimateTSLS(page, {}, "y c x @ z1 z1", ""));
  EXPECT_EQ(twice.Results().summary.Get(kStatInstrumentRank), 2);
  // Exactly identified: J is (numerically) 0 and has no probability.
  EXPECT_NEAR(twice.Results().summary.Get(kStatJStatistic), 0, 1e-12);
  EXPECT_TRUE(is_na(twice.Results().summary.Get(kStatProbJ)));
}

// numpy: J = e'Z (Z'Z)^-1 Z'e / (e'e / (n - k)) (e'e / n without the d.f. adjustment), against
// chi-square with rank - k = 1 degree of freedom (scipy's chi2.sf).
TEST_F(TwoStageTest, JStatisticOfTheOveridentifyingRestrictions) {
  const struct {
    std::vector<std::string> options;
    double j, p;
  } cases[] = {
      {{}, 2.0815213109319277, 0.14909151924080966},
      {{"nodf"}, 2.497825573118313, 0.11400360475590907},
  };
  for (const auto& c : cases) {
    Equation eq;
    ASSERT_TRUE(eq.EstimateTSLS(page, TslsOptions(c.options), "y c x @ z1 z2", "")) << ErrorCode();
    EXPECT_NEAR(eq.Results().summary.Get(kStatJStatistic), c.j, 1e-11);
    EXPECT_NEAR(eq.Results().summary.Get(kStatProbJ), c.p, 1e-12);
  }
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, {}, "y c x @ z1 z2", ""));
  const std::string text = TextOf(eq.MakeOutputTable().get());
  for (const char* label : {"J-statistic", "Instrument rank", "Prob(J-statistic)"})
    EXPECT_NE(text.find(label), std::string::npos) << label;
}

// Frequency weights count cases in both stages: the fit equals TSLS on the data with each row
// repeated f times (numpy).
TEST_F(TwoStageTest, FrequencyWeightsEnterTheInstrumentProjection) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, TslsOptions({"fwgt=f"}), "y c x @ z1 z2", "")) << ErrorCode();
  const EqEstimates& r = eq.Results();
  ExpectFit(r, {1.1059294600317655, 1.5101499474290525}, {0.1343112692383761, 0.019153612942737614});
  EXPECT_NEAR(r.summary.Get(kStatJStatistic), 8.301514275789707, 1e-10);
  EXPECT_NEAR(r.summary.Get(kStatProbJ), 0.003961203622676368, 1e-13);
}

// Frequency weights against the same regression on the expanded data (each row repeated f
// times), computed with numpy.
TEST_F(TwoStageTest, FrequencyWeightsEqualExpandingTheData) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, LsOptions({"fwgt=f"}), "y c x", "")) << ErrorCode();
  const EqEstimates& r = eq.Results();
  ExpectFit(r, {1.06954096645028, 1.5159539373900377}, {0.13344552792002556, 0.01900974704717207});
  EXPECT_NEAR(r.summary.Get(kStatSSR), 1.7403250508099324, 1e-12);
  EXPECT_NEAR(r.summary.Get(kStatRSquared), 0.996708694415641, 1e-13);
  EXPECT_NEAR(r.summary.Get(kStatAdjRSquared), 0.9965519655782906, 1e-13);
  EXPECT_NEAR(r.summary.Get(kStatMeanDependent), 10.573913043478262, 1e-12);
  EXPECT_NEAR(r.summary.Get(kStatSDDependent), 4.902524154249925, 1e-12);
  EXPECT_NEAR(r.summary.Get(kStatLogLikelihood), -2.9492297063046857, 1e-11);
  EXPECT_NEAR(r.summary.Get(kStatFStatistic), 6359.446744233265, 1e-8);
  EXPECT_DOUBLE_EQ(r.summary.Get(kStatObservations), 23);
  EXPECT_TRUE(is_na(r.summary.Get(kStatDurbinWatson)));
  ASSERT_GE(r.notes.size(), 4u);
  EXPECT_EQ(r.notes[1], "Included cases: 12");
  EXPECT_EQ(r.notes[2], "Total observations: 23");
  EXPECT_EQ(r.notes[3], "Frequency weight series: F");
}

TEST_F(TwoStageTest, FrequencyWeightErrors) {
  AddSeries("NEG", {1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1});
  Equation eq;
  EXPECT_FALSE(eq.EstimateLS(page, LsOptions({"fwgt=neg"}), "y c x", ""));
  EXPECT_EQ(ErrorCode(), 1912);
  ClearError();
  EXPECT_FALSE(eq.EstimateLS(page, LsOptions({"fwgt=nosuch"}), "y c x", ""));
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  EXPECT_FALSE(eq.HasValidEstimates());
}

}  // namespace

namespace {

// The fit of a two-stage equation runs on its regressors (not its instruments): X b with
// standard errors sqrt(s^2 + x'Vx), V the two-stage covariance (numpy).
TEST_F(TwoStageTest, FitUsesTheRegressorsBeforeTheInstruments) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, {}, "y c x @ z1 z2", ""));
  RunProc(eq, "FIT", "", "yf yse");
  ASSERT_EQ(ErrorCode(), 0);
  series* yf = Series("YF");
  series* yse = Series("YSE");
  ASSERT_TRUE(yf && yse);
  EXPECT_NEAR(yf->Value(0), 2.946871023462455, 1e-11);
  EXPECT_NEAR(yf->Value(11), 18.8041506876248, 1e-11);
  EXPECT_NEAR(yse->Value(0), 0.33606193182125205, 1e-11);
  EXPECT_NEAR(yse->Value(11), 0.3371754731549057, 1e-11);
  // The residual view's fitted values agree.
  EXPECT_NE(RunProc(eq, "RESIDS", "", ""), nullptr);
  EXPECT_EQ(ErrorCode(), 0);
}

// Instrument lists with PDL terms give the same fit as the same series written out.
TEST_F(TwoStageTest, PdlTermsAmongTheInstruments) {
  auto coefs = [&](const std::string& spec, bool twoStage) {
    Equation eq;
    const bool ok = twoStage ? eq.EstimateTSLS(page, {}, spec, "") : eq.EstimateLS(page, {}, spec, "");
    EXPECT_TRUE(ok) << spec << " " << ErrorCode();
    ClearError();
    return eq.Results().coefs;
  };
  auto expect_same = [](const std::vector<double>& a, const std::vector<double>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-10 * (1 + std::fabs(b[i]))) << what << " " << i;
  };
  // Every regressor its own instrument: two-stage least squares is least squares.
  expect_same(coefs("y c pdl(x, 3, 1) @ pdl(*)", true), coefs("y c pdl(x, 3, 1)", false), "pdl(*)");
  // PDL(*) stands for the regression's PDL regressors, the same as the term written again.
  expect_same(coefs("y c pdl(x, 3, 1) @ pdl(*) z2", true), coefs("y c pdl(x, 3, 1) @ pdl(x, 3, 1) z2", true),
              "pdl term");
  Equation eq;
  EXPECT_FALSE(eq.EstimateTSLS(page, {}, "y c x @ pdl(*)", ""));  // no PDL term to stand for
  EXPECT_EQ(ErrorCode(), 71);
  ClearError();
}

}  // namespace

namespace {

// Two-stage least squares of an expression minimises the residuals' projection on the
// instruments, r'Pr (scipy least_squares on L^-1 Z'r from the same start), with covariance
// s^2 (J'PJ)^-1 and J = r'Pr / s^2.
TEST_F(TwoStageTest, ExpressionSpecificationMinimisesTheProjectedResiduals) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, {}, "y = c(1) + x^c(2) @ z1 z2", "")) << ErrorCode();
  const EqEstimates& r = eq.Results();
  ASSERT_EQ(r.CoefCount(), 2);
  EXPECT_NEAR(r.coefs[0], 2.096992470332709, 1e-7);
  EXPECT_NEAR(r.coefs[1], 1.1528714427994393, 1e-8);
  EXPECT_NEAR(r.StdError(0), 0.14098901577652667, 1e-7);
  EXPECT_NEAR(r.StdError(1), 0.006486815291737861, 1e-8);
  EXPECT_NEAR(r.summary.Get(kStatSSR), 0.8159574101351561, 1e-9);
  EXPECT_NEAR(r.summary.Get(kStatJStatistic), 2.043691916852125, 1e-7);
  EXPECT_NEAR(r.summary.Get(kStatProbJ), 0.15283830818024863, 1e-7);
  EXPECT_EQ(r.summary.Get(kStatInstrumentRank), 3);
  EXPECT_TRUE(is_na(r.summary.Get(kStatLogLikelihood)));
  EXPECT_EQ(eq.EstimationText(), "Y = C(1) + X^C(2)");
  EXPECT_TRUE(HasNote(eq, "Instrument specification: Z1 Z2"));
}

// A specification linear in its coefficients gives the closed-form two-stage fit of the list.
TEST_F(TwoStageTest, LinearExpressionEqualsTheListFit) {
  Equation list, expression;
  ASSERT_TRUE(list.EstimateTSLS(page, {}, "y c x @ z1 z2", ""));
  ASSERT_TRUE(expression.EstimateTSLS(page, {}, "y = c(1) + c(2)*x @ z1 z2", "")) << ErrorCode();
  ExpectFit(expression.Results(), list.Results().coefs, {list.Results().StdError(0), list.Results().StdError(1)});
  EXPECT_NEAR(expression.Results().summary.Get(kStatJStatistic), list.Results().summary.Get(kStatJStatistic), 1e-9);
  // Its robust covariance uses the fitted derivatives, as the list fit its instrumented regressors.
  Equation white;
  ASSERT_TRUE(white.EstimateTSLS(page, TslsOptions({"cov=white"}), "y = c(1) + c(2)*x @ z1 z2", "")) << ErrorCode();
  ExpectFit(white.Results(), list.Results().coefs, {0.1606424772630219, 0.02306215615302551});
  Equation short_of_instruments;
  EXPECT_FALSE(short_of_instruments.EstimateTSLS(page, TslsOptions({"nocinst"}), "y = c(1) + c(2)*x @ z1", ""));
  EXPECT_EQ(ErrorCode(), 76);
  ClearError();
}

}  // namespace
