// Polynomial distributed lag terms in least-squares list specifications.
#include <cmath>

#include "core/matrix/na.h"
#include "data/workfile/matrix/matrix_object.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_record.h"
#include "estimation/equation/tests/equation_fixture.h"

namespace {

class PdlEquationTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddSeries("X", {2.1, 3.4, 1.8, 4.6, 5.2, 3.9, 6.1, 5.5, 7.2, 6.8, 8.4, 7.1, 9.3, 8.8, 10.2, 9.7, 11.5, 10.9, 12.4, 11.8});
    AddSeries("Y", {1.0, 2.2, 3.1, 4.0, 9.8, 10.9, 11.7, 13.2, 14.9, 15.3, 17.8, 18.1, 20.6, 21.2, 23.5, 23.9, 26.4,
                    26.8, 29.1, 29.9});
  }
};

// Reference: numpy restricted least squares on the unrestricted distributed lag y on 1, x, ...,
// x(-4) under the two restrictions that the third differences of the lag coefficients vanish
// (a degree-2 polynomial), b_r = b - (X'X)^-1 R'(R(X'X)^-1 R')^-1 R b.
TEST_F(PdlEquationTest, LagDistributionEqualsTheRestrictedRegression) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c pdl(x, 4, 2)", "")) << ErrorCode();
  const EqEstimates& r = eq.Results();
  ASSERT_EQ(r.CoefCount(), 4);
  EXPECT_EQ(r.labels[1], "PDL01");
  EXPECT_EQ(r.labels[3], "PDL03");
  EXPECT_NEAR(r.coefs[0], 0.08425556504983567, 1e-12);
  EXPECT_NEAR(r.StdError(0), 0.5277076500956122, 1e-12);
  EXPECT_NEAR(r.summary.Get(kStatSSR), 1.4710312848981857, 1e-12);
  EXPECT_DOUBLE_EQ(r.summary.Get(kStatObservations), 16);
  ASSERT_EQ(r.pdl.size(), 1u);
  const std::vector<PdlLagCoef>& lags = r.pdl[0].rows;
  ASSERT_EQ(lags.size(), 6u);
  const double beta[] = {0.7240122379560529, 0.5381257694404624, 0.4363783858300572, 0.4187700871248371,
                         0.485300873324802};
  const double se[] = {0.17046459061298894, 0.07867020178876506, 0.06794871975394177, 0.08346996581246352,
                       0.1537984222708457};
  for (int l = 0; l < 5; ++l) {
    EXPECT_EQ(lags[static_cast<size_t>(l)].lag, l);
    EXPECT_NEAR(lags[static_cast<size_t>(l)].coef, beta[l], 1e-12) << l;
    EXPECT_NEAR(lags[static_cast<size_t>(l)].stdError, se[l], 1e-12) << l;
  }
  EXPECT_EQ(lags[5].lag, -1);
  EXPECT_NEAR(lags[5].coef, 2.602587353676211, 1e-12);
  EXPECT_NEAR(lags[5].stdError, 0.03623930867919877, 1e-12);
  // The lag coefficients follow the estimated ones in C.
  auto* c = dynamic_cast<coefficient*>(page.FindObject(vstring("C"), 0, false));
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR((*c)[4], beta[0], 1e-12);
  EXPECT_NEAR((*c)[8], beta[4], 1e-12);
  const std::string text = TextOf(eq.MakeOutputTable().get());
  EXPECT_NE(text.find("Lag Distribution of x"), std::string::npos);
  EXPECT_NE(text.find("Sum of Lags"), std::string::npos);
  Equation back;
  ASSERT_TRUE(DecodeEquation(EncodeEquation(eq), back));
  EXPECT_EQ(TextOf(back.MakeOutputTable().get()), text);
}

TEST_F(PdlEquationTest, IncompleteTermIsAnError) {
  Equation eq;
  EXPECT_FALSE(eq.EstimateLS(page, {}, "y c pdl(x, 0, 2)", ""));
  EXPECT_EQ(ErrorCode(), 71);
  ClearError();
  EXPECT_FALSE(eq.HasValidEstimates());
}

}  // namespace

namespace {

TEST_F(PdlEquationTest, RepresentationShowsTheTermByItsLags) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c pdl(x, 2, 1)", ""));
  EXPECT_EQ(eq.EstimationText(), "Y = C(1) + C(4)*X + C(5)*X(-1) + C(6)*X(-2)");
  EXPECT_EQ(eq.SubstitutedText().rfind("Y = ", 0), 0u);
  EXPECT_NE(eq.SubstitutedText().find("*X(-2)"), std::string::npos);
}

}  // namespace

namespace {

// The forecast of a PDL equation runs through the constructed regressors: the fitted values
// c + sum_l b_l x(-l) and standard errors sqrt(s^2 + a'V_r a), with V_r the covariance of the
// restricted regression on 1, x, ..., x(-4) (numpy, as above).
TEST_F(PdlEquationTest, ForecastThroughTheLagCoefficients) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c pdl(x, 4, 2)", ""));
  RunProc(eq, "FIT", "", "yf yse");
  ASSERT_EQ(ErrorCode(), 0);
  series* yf = Series("YF");
  series* yse = Series("YSE");
  ASSERT_TRUE(yf && yse);
  const struct {
    int t;
    double fit, se;
  } cases[] = {
      {4, 9.552928966548071, 0.41945753637791977},
      {10, 18.230708780520132, 0.3719848784348973},
      {19, 29.580158392726823, 0.39540988493397755},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(yf->Value(c.t), c.fit, 1e-11) << c.t;
    EXPECT_NEAR(yse->Value(c.t), c.se, 1e-11) << c.t;
  }
  EXPECT_TRUE(is_na(yf->Value(3)));  // x(-4) is missing there
}

}  // namespace
