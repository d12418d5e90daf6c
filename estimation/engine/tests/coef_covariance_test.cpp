/*
 * Checks the coefficient covariance estimators, their option parsing and the robust Wald test
 * against fixed numbers. A fixture builds one small regression by hand, and its tests vary the
 * options, clusters, weights or regressors before asking for a covariance, then compare the
 * matrix, the note lines or the NA marks. The error state is global, so the fixture clears it
 * before and after a test, and the option test clears it between cases.
 */
#include "estimation/engine/coef_covariance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "estimation/engine/robust_wald.h"
#include "estimation/engine/tests/filled_options.h"

namespace {

// y = (1, 3, 2, 5, 4, 7) on a constant and x = 1..6, clusters (1, 1, 2, 2, 3, 3). The reference
// standard errors were computed independently with numpy (sandwich formulas written out).
class SixObservationFit : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    const double x[6] = {1, 2, 3, 4, 5, 6};
    const double y[6] = {1, 3, 2, 5, 4, 7};
    for (int t = 0; t < 6; ++t) {
      ones_[t] = 1;
      x_[t] = x[t];
    }
    // (X'X)^-1 and the fit by hand: X'X = [[6, 21], [21, 91]], det 105.
    v_.SetSize(2);
    v_(0, 0) = 91.0 / 105;
    v_(1, 0) = -21.0 / 105;
    v_(1, 1) = 6.0 / 105;
    // From X'y = (22, 95): b0 = (91*22 - 21*95)/105 = 7/105 and b1 = (6*95 - 21*22)/105 = 108/105.
    const double b0 = 0.0666666666666667, b1 = 1.0285714285714285;
    for (int t = 0; t < 6; ++t) e_[t] = y[t] - b0 - b1 * x[t];
    data_.rows = 6;
    data_.x = {ones_, x_};
    data_.resid = e_;
    data_.n = 6;
    double ssr = 0;
    for (double r : e_) ssr += r * r;
    // The divisor 4 is six observations less two coefficients.
    data_.seRegression = std::sqrt(ssr / 4);
    data_.clusters = {clusters_};
  }
  void TearDown() override { ClearError(); }

  // Runs the path from option texts to covariance and returns the square roots of the diagonal.
  // The full result stays in last_ for tests that read its notes. The check is an EXPECT because a
  // gtest ASSERT cannot be used in a function that returns a value.
  std::vector<double> StdErrors(const std::vector<std::string>& options) {
    LsCovSettings s;
    s.Read(filled_options(options, kCovarianceOptions));
    CovarianceResult r;
    EXPECT_TRUE(CoefficientCovariance(data_, v_, s, true, r));
    last_ = r;
    return {std::sqrt(r.cov(0, 0)), std::sqrt(r.cov(1, 1))};
  }

  double ones_[6], x_[6], e_[6];
  double clusters_[6] = {1, 1, 2, 2, 3, 3};
  SymmMatrix v_;
  CovarianceData data_;
  CovarianceResult last_;
};

// The rows also tie the variants together. HC1 is HC0 times sqrt(6/4), which is why "cov=white"
// equals HC1 and "nodf" brings it back to HC0. CR1 is CR0 times sqrt(3/2 * 5/4) for three
// clusters, six observations and two coefficients: 0.43789 * 1.36931 = 0.59961.
TEST_F(SixObservationFit, StandardErrorsMatchIndependentComputation) {
  struct Case {
    std::vector<std::string> options;
    double se0, se1;
  } cases[] = {
      {{}, 1.0218253197719187, 0.26238052026582687},
      {{"cov=hc", "hctype=hc0"}, 0.5992870543779282, 0.17335575843574186},
      {{"cov=hc", "hctype=hc1"}, 0.7339737463407399, 0.21231657607037402},
      {{"cov=hc"}, 0.732793029099795, 0.22475183985167269},  // HC2 is the default variant
      {{"cov=hc", "hctype=hc3"}, 0.9145538406451514, 0.2974710417362104},
      {{"cov=white"}, 0.7339737463407399, 0.21231657607037402},
      {{"cov=white", "nodf"}, 0.5992870543779282, 0.17335575843574186},
      {{"cov=cr", "crname=g", "crtype=cr0"}, 0.4378909116336046, 0.08355381079544215},
      {{"cov=cr", "crname=g"}, 0.5996068250705665, 0.11441076734545584},  // CR1 default
      {{"cov=hac"}, 0.3406466069978712, 0.10016858389115836},
      {{"cov=hac", "covbw=3"}, 0.3406466069978712, 0.10016858389115836},
  };
  for (const Case& c : cases) {
    const std::vector<double> se = StdErrors(c.options);
    // The tolerance is relative to the expected value; the streamed number is the count of options
    // in the failing case.
    EXPECT_NEAR(se[0], c.se0, 1e-12 * c.se0) << c.options.size();
    EXPECT_NEAR(se[1], c.se1, 1e-12 * c.se1) << c.options.size();
  }
}

// Each pair of cluster values occurs once here, so the intersection groups are single observations
// and their part equals HC0. For the slope that gives 0.00698 + 0.00653 - 0.03005 = -0.01654. Both
// variances are negative, so the test compares covariances directly: StdErrors would take roots of
// negative numbers.
TEST_F(SixObservationFit, TwoWayClusteringAddsBothMiddlesLessTheirIntersection) {
  double second[6] = {1, 2, 1, 2, 1, 2};
  data_.clusters = {clusters_, second};
  LsCovSettings s;
  s.Read(filled_options({"cov=cr", "crname=g g2", "crtype=cr0"}, kCovarianceOptions));
  CovarianceResult r;
  ASSERT_TRUE(CoefficientCovariance(data_, v_, s, true, r));
  EXPECT_NEAR(r.cov(0, 0), -0.07959606953892673, 1e-13);
  EXPECT_NEAR(r.cov(1, 0), 0.0727665694849367, 1e-13);
  EXPECT_NEAR(r.cov(1, 1), -0.01654036743949268, 1e-13);
  ASSERT_EQ(r.clusterCounts.size(), 2u);
  EXPECT_EQ(r.clusterCounts[0], 3);
  EXPECT_EQ(r.clusterCounts[1], 2);
  EXPECT_EQ(r.notes[1], "Cluster series: G (3 clusters), G2 (2 clusters)");
  // Two clusters for two coefficients is not below the coefficient count: no warning line.
  ASSERT_EQ(r.notes.size(), 3u);
  EXPECT_EQ(r.notes[2], "Standard error and t-statistic probabilities adjusted for clustering");
}

TEST_F(SixObservationFit, DescriptionLines) {
  // The calls in this test serve to refresh last_; the returned standard errors are ignored. Each
  // call overwrites the notes, so they must be checked before the next one.
  StdErrors({"cov=white", "nodf"});
  ASSERT_EQ(last_.notes.size(), 2u);
  EXPECT_EQ(last_.notes[0], "Huber-White (HC0) heteroskedasticity consistent standard errors and covariance");
  EXPECT_EQ(last_.notes[1], "No d.f. adjustment for standard errors & covariance");
  StdErrors({"cov=hc", "hctype=hc3"});
  EXPECT_EQ(last_.notes, std::vector<std::string>{"Davidson-MacKinnon (HC3) heteroskedasticity-consistent standard errors & covariance"});
  StdErrors({"cov=hac"});
  EXPECT_EQ(last_.notes, std::vector<std::string>{"HAC standard errors & covariance (Bartlett kernel, Newey-West fixed bandwidth = 3.0000)"});
  EXPECT_DOUBLE_EQ(last_.bandwidth, 3.0);
  StdErrors({"cov=cr", "crname=g"});
  EXPECT_EQ(last_.notes[0], "CR1 (finite sample adjusted) cluster-robust standard errors & covariance");
  EXPECT_EQ(last_.notes.back(), "Standard error and t-statistic probabilities adjusted for clustering");
  EXPECT_TRUE(last_.dropsFStatistic);
  // A linear ordinary covariance has no line.
  StdErrors({});
  EXPECT_TRUE(last_.notes.empty());
}

// The settings ask for HC, but the false argument overrides them, and the slope's standard error
// is the one the first test expects for empty options.
TEST_F(SixObservationFit, RobustFalseGivesTheOrdinaryCovariance) {
  LsCovSettings s;
  s.Read(filled_options({"cov=hc"}, kCovarianceOptions));
  CovarianceResult r;
  ASSERT_TRUE(CoefficientCovariance(data_, v_, s, false, r));
  EXPECT_NEAR(std::sqrt(r.cov(1, 1)), 0.26238052026582687, 1e-13);
}

// An observation whose leverage is one gives an infinite HC3 factor: the covariance is NA with
// a warning instead of infinities; so does a zero user weight.
TEST_F(SixObservationFit, InfiniteFactorsGiveNotAvailable) {
  double dummy[6] = {0, 0, 0, 0, 0, 1};
  // With a dummy for the last observation that observation's leverage is 1.
  SymmMatrix v(3);
  // (X'X)^-1 of [1, x, d] computed from the first five rows plus the dummy block.
  const double xx[3][3] = {{6, 21, 1}, {21, 91, 6}, {1, 6, 1}};
  // xx holds the cross products over six rows, with determinant 6*55 - 21*15 + 35 = 50.
  double inv[3][3];
  const double det = xx[0][0] * (xx[1][1] * xx[2][2] - xx[1][2] * xx[2][1]) -
                     xx[0][1] * (xx[1][0] * xx[2][2] - xx[1][2] * xx[2][0]) +
                     xx[0][2] * (xx[1][0] * xx[2][1] - xx[1][1] * xx[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the next two indices cyclically gives the cofactor with its sign built in, and
      // using j for rows and i for columns transposes it. For i = j = 0 this is (91*1 - 6*6)/50 =
      // 1.1.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      inv[i][j] = (xx[r0][c0] * xx[r1][c1] - xx[r0][c1] * xx[r1][c0]) / det;
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) v(i, j) = inv[i][j];
  data_.x = {ones_, x_, dummy};
  // HC3 divides by (1 - h) squared, which is zero at leverage one. The residuals are still those
  // of the two-regressor fit; that does no harm, as the checks below look for NA and not for
  // values.
  const std::vector<double> h = Leverages(data_, v);
  EXPECT_NEAR(h[5], 1.0, 1e-12);
  LsCovSettings s;
  s.Read(filled_options({"cov=hc", "hctype=hc3"}, kCovarianceOptions));
  CovarianceResult r;
  // The call still succeeds: an unavailable covariance is reported by NA entries and a note, not
  // by a false return.
  ASSERT_TRUE(CoefficientCovariance(data_, v, s, true, r));
  EXPECT_TRUE(is_na(r.cov(0, 0)));
  EXPECT_TRUE(is_na(r.cov(2, 1)));
  EXPECT_EQ(r.notes.back(), "Warning: covariance not available (an observation has leverage one or a zero user weight)");

  // The dummy is taken out again so that the regressors match the 2 by 2 matrix v_ passed below.
  data_.x = {ones_, x_};
  double user[6] = {1, 1, 0, 1, 1, 1};
  data_.userWeights = user;
  LsCovSettings u;
  u.Read(filled_options({"cov=hcuser", "hcuserwt=u"}, kCovarianceOptions));
  ASSERT_TRUE(CoefficientCovariance(data_, v_, u, true, r));
  EXPECT_TRUE(is_na(r.cov(1, 1)));
}

// With one cluster the finite-sample factor G/(G - 1) divides by zero. One cluster is also fewer
// than the two coefficients, which brings the warning line after the two lines on the method and
// the clusters.
TEST_F(SixObservationFit, SingleClusterWithTheFiniteSampleFactorIsNotAvailable) {
  double one[6] = {4, 4, 4, 4, 4, 4};
  data_.clusters = {one};
  LsCovSettings s;
  s.Read(filled_options({"cov=cr", "crname=g"}, kCovarianceOptions));
  CovarianceResult r;
  ASSERT_TRUE(CoefficientCovariance(data_, v_, s, true, r));
  EXPECT_EQ(r.clusterCounts, std::vector<int>{1});
  EXPECT_TRUE(is_na(r.cov(0, 0)));
  EXPECT_EQ(r.notes[2], "Warning: estimated covariance matrix is singular (number of coefficients exceeds number of clusters)");
}

// Covers reading options into settings, writing them back, and the checks that reject bad
// combinations. A parameter that was not given keeps its default: k2 reads "1.5" yet does not
// appear in the written options.
TEST(CovOptions, ReadWriteAndCheck) {
  LsCovSettings s;
  s.Read(filled_options({"cov=hc", "hctype=hc4m", "hck1=2"}, kCovarianceOptions));
  EXPECT_EQ(s.method, CovMethod::Hc);
  EXPECT_EQ(s.hcType, 5);
  EXPECT_EQ(s.k1, "2");
  EXPECT_EQ(s.k2, "1.5");
  EXPECT_EQ(s.Write(), (std::vector<std::string>{"cov=hc", "hctype=hc4m", "hck1=2"}));
  EXPECT_EQ(cov_param_text(s), " (k1 = 2,  k2 = 1.5)");

  LsCovSettings nw;
  nw.Read(filled_options({"cov=nw"}, kCovarianceOptions));
  EXPECT_EQ(nw.method, CovMethod::Hac);
  LsCovSettings h;
  h.Read(filled_options({"H"}, kCovarianceOptions));
  EXPECT_EQ(h.method, CovMethod::White);

  // Each detail is matched as a part of the error text. In the second row both parameters are bad
  // and the complaint about k1 is the one expected.
  struct Bad {
    std::vector<std::string> options;
    const char* detail;
  } bad[] = {
      {{"cov=hc", "hctype=hc4m", "hck1=0", "hck2=0"}, "for the HC4m parameters (either k1 or k2 must be > 0)."},
      {{"cov=hc", "hctype=hc4m", "hck1=-1", "hck2=x"}, "for the HC4m parameters (k1 must be >= 0)."},
      {{"cov=hc", "hctype=hc5", "hck=1.5"}, "for the HC5 parameter k (must be [0, 1])."},
      {{"cov=cr"}, "for the cluster series"},
      {{"cov=cr", "crname=g", "crtype=cruser"}, "for the user-specified CR weight series"},
  };
  for (const Bad& b : bad) {
    // Without this, an error left by the previous case could satisfy the code check for this one.
    ClearError();
    LsCovSettings c;
    c.Read(filled_options(b.options, kCovarianceOptions));
    EXPECT_FALSE(c.Check());
    EXPECT_EQ(ErrorCode(), 1912);
    EXPECT_NE(CurrentErrorState().detail.str().find(b.detail), std::string::npos) << CurrentErrorState().detail.str();
  }
  ClearError();
  LsCovSettings ok;
  // The upper end of the range for k is allowed: 1 passes where 1.5 failed above.
  ok.Read(filled_options({"cov=hc", "hctype=hc5", "hck=1"}, kCovarianceOptions));
  EXPECT_TRUE(ok.Check());
  EXPECT_EQ(cov_k_text(ok), " (k=1)");
}

TEST(RobustWald, SlopeTestWithTheInterceptLeftOut) {
  // HC1 covariance of the six-observation fit: W = b1^2 / var(b1) (one restriction).
  SymmMatrix c(2);
  // The first two entries belong to the intercept, which the {0} argument leaves out, so the
  // expected statistic rests on the slope alone: 1.05796 / 0.045078 = 23.469.
  c(0, 0) = 0.5387174;
  c(1, 0) = -0.1;
  c(1, 1) = 0.21231657607037402 * 0.21231657607037402;
  const RobustWaldResult r = RobustWaldF({0.0666666666666667, 1.0285714285714285}, c, {0}, 6, 2);
  ASSERT_TRUE(r.valid);
  EXPECT_NEAR(r.f, 23.46935255769026, 1e-9);
  EXPECT_GT(r.prob, 0);
  EXPECT_LT(r.prob, 0.01);
  EXPECT_FALSE(RobustWaldF({1, 2}, c, {}, 6, 2).valid);  // no intercept: nothing stored
}

}  // namespace
