// The options of the least-squares methods and of the equation's views and procedures: every
// word the design gives LS, NLS and TSLS fills their tables; a refused word stops the method,
// named, and changes nothing; options reach the readers they name and stay with the equation.
#include <cmath>
#include <string>
#include <vector>

#include "core/errors/error_codes.h"
#include "data/workfile/matrix/matrix_object.h"
#include "estimation/engine/summary_stat_ids.h"
#include "estimation/equation/equation.h"
#include "estimation/equation/equation_record.h"
#include "estimation/equation/tests/equation_fixture.h"
#include "libs/common/text/text_helpers.h"

namespace {

// The two-stage page of equation_tsls_test.cpp: its reference values hold here too.
class EquationOptionsTest : public EquationPageTest {
protected:
  void SetUp() override {
    EquationPageTest::SetUp();
    AddTwoStageSeries();
  }
  coefficient* C() { return dynamic_cast<coefficient*>(page.FindObject(vstring("C"), 0, false)); }
  static void ExpectClose(double got, double want) { EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)); }
};

// The words of LS and NLS (one table) and of TSLS, as the design lists them: covariance, weights,
// optimiser, iteration, start values and the commands' own words.
const char* const kSharedWords[] = {
    "cov=ordinary", "cov=white", "cov=glm", "cov=hac", "cov=hc", "cov=hcuser", "cov=cr", "cov=huber",
    "cov=sandwich", "cov=newey", "cov=nw", "h", "n", "covinfo=opg", "covinfo=bhhh", "covinfo=hessian",
    "covinfo=observed", "covinfo=ohessian", "covinfo=fisher", "covinfo=expected", "covinfo=scoring",
    "covinfo=ehessian", "nodf", "df", "crname=g", "crname=\"g g2\"", "hctype=hc0", "hctype=hc1", "hctype=hc2",
    "hctype=hc3", "hctype=hc4", "hctype=hc4m", "hctype=hc5", "hctype=hcuser", "crtype=cr0", "crtype=cr1",
    "crtype=cr2", "crtype=cr3", "crtype=cr4", "crtype=cr4m", "crtype=cr5", "crtype=cruser", "hck1=1", "hck2=2",
    "hck=.5", "hcuserwt=u", "crk1=1", "crk2=2", "crk=.5", "cruserwt=u", "covkern=none", "covkern=bart",
    "covkern=bohman", "covkern=daniell", "covkern=parzen", "covkern=parz", "covkern=parzriesz", "covkern=parzgeo",
    "covkern=parzcauchy", "covkern=quadspec", "covkern=trunc", "covkern=thamm", "covkern=thann", "covkern=tparz",
    "covkern=user", "covkernel=thann", "covkernwgt=v", "covbw=fixednw", "covbw=andrews", "covbw=neweywest",
    "covbw=3.5", "covb=andrews", "covband=4", "covnwlag=4", "covbwoffset=0.5", "covbwint", "covlag=a", "covlag=2",
    "covlags=1", "covinfosel=sic", "covinfosel=sc", "covinfosel=bic", "covinfosel=aic", "covinfosel=hqc",
    "covinfosel=hq", "covmaxlag=3", "covmaxlags=3", "covnoc", "covdiag", "covrwgt=r",
    "w=x", "wgt=x", "weight=x", "wtype=istdev", "wtype=ivar", "wtype=stdev", "wtype=var", "wgttype=ivar",
    "weighttype=var", "wscale=avg", "wscale=none", "wscale=tabrix", "wgtscale=none", "weightscale=avg", "scale=2",
    "fwgt=f",
    "optmethod=bfgs", "optmethod=opg", "optmethod=newton", "optmethod=legacy", "optmethod=bhhh", "optmethod=gauss",
    "b", "r", "optstep=marquardt", "optstep=dogleg", "optstep=linesearch", "deriv=aa", "deriv=an", "deriv=fa",
    "deriv=fn", "numericderiv", "+numericderiv", "-numericderiv", "fastderiv", "+fastderiv", "-fastderiv",
    "c=1e-6", "convergence=1e-6", "converge=1e-6", "conv=1e-6", "m=100", "maxit=100", "maxiter=100",
    "maxiters=100", "showopts", "+showopts", "-showopts", "s", "s=0.5", "s=r", "coef=beta",
    "prompt", "?", "p",
};

TEST(LeastSquaresOptions, EveryWordOfTheCommandsFills) {
  for (const char* word : kSharedWords)
    for (const std::string& written : {std::string(word), tabrix::common::upper_ascii(word)}) {
      ClearError();
      CommandOptions ls, tsls;
      EXPECT_TRUE(ls.Fill({written}, kLsOptions, "LS")) << written << ": " << ErrorMessage().str();
      EXPECT_TRUE(tsls.Fill({written}, kTslsOptions, "TSLS")) << written << ": " << ErrorMessage().str();
    }
  // Each command's own words fill its table only.
  struct Own {
    const char* word;
    bool ls, tsls;
  } own[] = {{"indicator", true, false}, {"nocinst", false, true}, {"noexinst", false, true}};
  for (const Own& o : own) {
    ClearError();
    CommandOptions ls, tsls;
    EXPECT_EQ(ls.Fill({o.word}, kLsOptions, "LS"), o.ls) << o.word;
    EXPECT_EQ(tsls.Fill({o.word}, kTslsOptions, "TSLS"), o.tsls) << o.word;
    EXPECT_EQ(ErrorCode(), o.ls && o.tsls ? 0 : kErrUnknownOption) << o.word;
  }
  ClearError();
}

// A word the method does not take, or a value outside its key's choices, stops the method with
// the design's message; the estimates, the coefficient vector and RESID stay, nothing is made.
TEST_F(EquationOptionsTest, RefusedWordsStopTheMethodAndChangeNothing) {
  Equation eq;
  ASSERT_TRUE(eq.EstimateLS(page, {}, "y c x", ""));
  const std::vector<double> c(C()->begin(), C()->begin() + 2);
  const std::vector<double> resid(page.ResidSeries()->Values(), page.ResidSeries()->Values() + 12);
  const std::string before = TextOf(eq.MakeOutputTable().get());
  struct Case {
    const char* method;
    const char* options;
    const char* args;
    int code;
    const char* message;
  } cases[] = {
      {"LS", "bogus", "y c x", kErrUnknownOption, "bogus is an unrecognized option for LS."},
      {"LS", "cov=whitee", "y c x", kErrInvalidOption, "'cov=whitee' is an invalid option for LS."},
      {"LS", "cov=white, nocinst", "y c x", kErrUnknownOption, "nocinst is an unrecognized option for LS."},
      {"LS", "w=x, wtype=none", "y c x", kErrInvalidOption, "'wtype=none' is an invalid option for LS."},
      {"LS", "cov=hac, covinfosel=xyz", "y c x", kErrInvalidOption, "'covinfosel=xyz' is an invalid option for LS."},
      {"LS", "indicator", "y c x", kErrNotImplemented, "Not yet implemented in this version - indicator saturation."},
      {"NLS", "optmethod=simplex", "y = c(1) + c(2)*x", kErrInvalidOption,
       "'optmethod=simplex' is an invalid option for NLS."},
      {"TSLS", "indicator", "y c x @ z1 z2", kErrUnknownOption, "indicator is an unrecognized option for TSLS."},
      {"FORECAST", "bogus", "yf", kErrUnknownOption, "bogus is an unrecognized option for FORECAST."},
      {"FIT", "e, x", "yf", kErrUnknownOption, "x is an unrecognized option for FIT."},
      {"RESIDS", "t, x", "", kErrUnknownOption, "x is an unrecognized option for RESIDS."},
      {"WALD", "bogus", "c(2) = 1", kErrUnknownOption, "bogus is an unrecognized option for WALD."},
      {"INFSTATS", "sort=xyz", "", kErrInvalidOption, "'sort=xyz' is an invalid option for INFSTATS."},
      {"INFBETAS", "rows=75", "", kErrInvalidOption, "'rows=75' is an invalid option for INFBETAS."},
      {"GRADS", "x", "", kErrUnknownOption, "x is an unrecognized option for GRADS."},
      {"MAKERESIDS", "bogus", "r1", kErrUnknownOption, "bogus is an unrecognized option for MAKERESIDS."},
      {"MAKEDERIVS", "bogus", "", kErrUnknownOption, "bogus is an unrecognized option for MAKEDERIVS."},
      {"CINTERVAL", "bogus", "", kErrUnknownOption, "bogus is an unrecognized option for CINTERVAL."},
      {"OUTPUT", "bogus", "", kErrUnknownOption, "bogus is an unrecognized option for OUTPUT."},
  };
  for (const Case& k : cases) {
    ClearError();
    EXPECT_EQ(RunProc(eq, k.method, k.options, k.args), nullptr) << k.message;
    EXPECT_EQ(ErrorCode(), k.code) << k.message;
    EXPECT_EQ(ErrorMessage().str(), k.message);
    ClearError();
    EXPECT_EQ(eq.Spec(), "y c x");
    EXPECT_TRUE(eq.Options().empty());
    EXPECT_EQ(TextOf(eq.MakeOutputTable().get()), before);
    EXPECT_EQ(std::vector<double>(C()->begin(), C()->begin() + 2), c);
    EXPECT_EQ(std::vector<double>(page.ResidSeries()->Values(), page.ResidSeries()->Values() + 12), resid);
  }
  EXPECT_EQ(Series("YF"), nullptr);
  EXPECT_EQ(Series("R1"), nullptr);
}

// The method's option text reaches the readers it names, in any letter case, and gives the
// estimates the tests of equation_tsls_test.cpp hold (numpy).
TEST_F(EquationOptionsTest, OptionTextGivesTheEstimatesOfItsReaders) {
  struct Case {
    const char* method;
    const char* options;
    const char* spec;
    std::vector<double> coefs, se;
    double j;  // the J-statistic; 0: not compared
  } cases[] = {
      {"TSLS", "cov=white", "y c x @ c z1 z2", {}, {0.1606424772630219, 0.02306215615302551}, 0},
      {"TSLS", "NODF", "y c x @ z1 z2", {}, {}, 2.497825573118313},
      {"LS", "fwgt=f, prompt", "y c x", {1.06954096645028, 1.5159539373900377},
       {0.13344552792002556, 0.01900974704717207}, 0},
      {"TSLS", "FWGT=F, p", "y c x @ z1 z2", {1.1059294600317655, 1.5101499474290525},
       {0.1343112692383761, 0.019153612942737614}, 8.301514275789707},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    Equation eq;
    ASSERT_NE(RunProc(eq, k.method, k.options, k.spec), nullptr) << ErrorMessage().str();
    const EqEstimates& r = eq.Results();
    for (size_t i = 0; i < k.coefs.size(); ++i) ExpectClose(r.coefs[i], k.coefs[i]);
    for (size_t i = 0; i < k.se.size(); ++i) ExpectClose(r.StdError(static_cast<int>(i)), k.se[i]);
    if (k.j != 0) ExpectClose(r.summary.Get(kStatJStatistic), k.j);
  }
}

// Estimating again (a new sample, a record read back) fills the stored words against the
// method's table again: the same options, the estimates an estimation with them gives.
TEST_F(EquationOptionsTest, ReestimationKeepsTheOptions) {
  Equation eq;
  ASSERT_NE(RunProc(eq, "TSLS", "cov=white, nodf", "y c x @ c z1 z2"), nullptr) << ErrorMessage().str();
  const std::vector<std::string> words = {"cov=white", "nodf"};
  EXPECT_EQ(eq.Options(), words);
  ASSERT_TRUE(eq.Reestimate(page, "2 11")) << ErrorMessage().str();
  EXPECT_EQ(eq.Options(), words);
  Equation fresh;
  ASSERT_TRUE(fresh.EstimateTSLS(page, TslsOptions(words), "y c x @ c z1 z2", "2 11"));
  EXPECT_EQ(TextOf(eq.MakeOutputTable().get()), TextOf(fresh.MakeOutputTable().get()));
  for (int i = 0; i < 2; ++i) ExpectClose(eq.Results().StdError(i), fresh.Results().StdError(i));

  Equation back;
  ASSERT_TRUE(DecodeEquation(EncodeEquation(eq), back));
  ASSERT_TRUE(back.Reestimate(page, "2 11")) << ErrorMessage().str();
  EXPECT_EQ(back.Options(), words);
  EXPECT_EQ(TextOf(back.MakeOutputTable().get()), TextOf(fresh.MakeOutputTable().get()));

  // A stored word no longer taken stops the estimation, named, and leaves the equation.
  Equation old;
  old.Restore("LS", {"cov=white", "bogus"}, "y c x", "1 12", false, EqEstimates());
  EXPECT_FALSE(old.Reestimate(page, "1 12"));
  EXPECT_EQ(ErrorMessage().str(), "bogus is an unrecognized option for LS.");
  ClearError();
  EXPECT_FALSE(old.HasValidEstimates());
  EXPECT_EQ(old.Options(), (std::vector<std::string>{"cov=white", "bogus"}));
}

}  // namespace
