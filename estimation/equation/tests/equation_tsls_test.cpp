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
    AddSeries("Y", {3.1, 4.9, 5.2, 7.8, 8.1, 10.4, 11.2, 13.9, 14.1, 16.8, 15.2, 18.9});
    AddSeries("X", {1.2, 2.3, 2.9, 4.4, 4.8, 6.1, 6.9, 8.2, 8.8, 10.1, 9.4, 11.7});
    AddSeries("Z1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    AddSeries("Z2", {2.0, 1.5, 3.2, 2.8, 4.1, 3.9, 5.5, 4.8, 6.2, 6.0, 5.1, 7.3});
    AddSeries("F", {1, 3, 2, 1, 4, 2, 1, 1, 3, 2, 1, 2});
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
  EXPECT_TRUE(HasNote(eq, "Instrument rank: 3"));  // the constant joined the instruments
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
  ASSERT_TRUE(eq.EstimateTSLS(page, {"cov=white"}, "y c x @ c z1 z2", ""));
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
    EXPECT_FALSE(eq.EstimateTSLS(page, c.options, c.spec, "")) << c.spec;
    if (c.code) EXPECT_EQ(ErrorCode(), c.code) << c.spec;
    else EXPECT_NE(ErrorCode(), 0) << c.spec;
  }
  ClearError();
}

TEST_F(TwoStageTest, WithoutTheConstantAmongTheInstrumentsNoFStatistic) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateTSLS(page, {"nocinst"}, "y c x @ z1 z2", ""));
  EXPECT_TRUE(is_na(eq.Results().summary.Get(kStatSecondStageSSR)));
  EXPECT_TRUE(is_na(eq.Results().summary.Get(kStatFStatistic)));
  // An instrument given twice is dropped as linearly dependent.
  Equation twice;
  ASSERT_TRUE(twice.EstimateTSLS(page, {}, "y c x @ z1 z1", ""));
  EXPECT_TRUE(HasNote(twice, "Instrument rank: 2"));
}

// Frequency weights against the same regression on the expanded data (each row repeated f
// times), computed with numpy.
TEST_F(TwoStageTest, FrequencyWeightsEqualExpandingTheData) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {"fwgt=f"}, "y c x", "")) << ErrorCode();
  const EqEstimates& r = eq.Results();
  EXPECT_NEAR(r.coefs[0], 1.06954096645028, 1e-12);
  EXPECT_NEAR(r.coefs[1], 1.5159539373900377, 1e-12);
  EXPECT_NEAR(r.StdError(0), 0.13344552792002556, 1e-12);
  EXPECT_NEAR(r.StdError(1), 0.01900974704717207, 1e-13);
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
  EXPECT_FALSE(eq.EstimateLS(page, {"fwgt=neg"}, "y c x", ""));
  EXPECT_EQ(ErrorCode(), 1912);
  ClearError();
  EXPECT_FALSE(eq.EstimateLS(page, {"fwgt=nosuch"}, "y c x", ""));
  EXPECT_EQ(ErrorCode(), 6);
  ClearError();
  EXPECT_FALSE(eq.HasValidEstimates());
}

}  // namespace
