/*
 * Checks the long-run covariance of regression scores: bandwidth selection, kernel sums,
 * pre-whitening, the text that describes them and the options that steer them. Option words are
 * filled against kCovarianceOptions and read into LsCovSettings, and Check refuses unusable
 * combinations. HacMiddleMatrix then turns settings and scores into a HacOutcome, which
 * DescribeHac reads together with the same settings. Bad input is caught in two stages, first when
 * the words are filled and then in Check, each with its own error codes.
 */
#include "estimation/engine/hac_long_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/error_state.h"
#include "core/matrix/na.h"
#include "estimation/engine/tests/filled_options.h"

namespace {

// Two autocorrelated score columns, u_t = 0.6 u_{t-1} + e1 and v_t = -0.2 v_{t-1} + 0.5 u_t + e2,
// from a Park-Miller generator. The reference values were computed once with numpy from the
// published rules (Andrews 1991, Newey and West 1994, VAR pre-whitening and recolouring).
class HacScores : public ::testing::Test {
protected:
  void SetUp() override {
    ClearError();
    scores_.rows = 60;
    scores_.k = 2;
    // The seed is fixed because the reference numbers hold for this one sequence. The product
    // 16807*seed can reach about 2^45, so it needs 64 bits.
    int64_t seed = 12345;
    auto next = [&seed] {
      seed = (16807 * seed) % 2147483647;
      return static_cast<double>(seed) / 2147483647.0 - 0.5;
    };
    double u = 0, v = 0;
    for (int t = 0; t < 60; ++t) {
      // The new u must be ready before v, which uses the current u and not the lagged one. Each
      // row takes two draws, first for u and then for v, and changing that order would change all
      // the reference values.
      u = 0.6 * u + next();
      v = -0.2 * v + 0.5 * u + next();
      // Stored row by row: u and v of one period sit side by side.
      scores_.values.push_back(u);
      scores_.values.push_back(v);
    }
  }
  void TearDown() override { ClearError(); }

  // Builds settings as a command would, with cov=hac put in front of the words given. It does not
  // call Check, so a test can look at settings that would be refused.
  static LsCovSettings Settings(const std::vector<std::string>& words) {
    std::vector<std::string> all{"cov=hac"};
    all.insert(all.end(), words.begin(), words.end());
    LsCovSettings s;
    s.Read(filled_options(all, kCovarianceOptions));
    return s;
  }
  static void ExpectMatrix(const std::vector<double>& got, const std::vector<double>& want) {
    // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from
    // reading past a shorter result.
    ASSERT_EQ(got.size(), want.size());
    // The tolerance is relative to the expected value, so an expected zero would have to be
    // matched exactly.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-11 * std::fabs(want[i])) << i;
  }

  ScoreMatrix scores_;
};

TEST(HacBandwidthRules, FixedNeweyWestFollowsTheKernelExponent) {
  // With 100 observations the ratio T/100 is 1, so the exponent has no effect and each rule starts
  // from 4. The Bartlett case of 6 observations does use it: 4*0.06^(2/9) is about 2.14, cut to 2,
  // plus 1 gives 3.
  EXPECT_DOUBLE_EQ(FixedNeweyWestBandwidth(HacKernel::Bartlett, 100), 5);
  EXPECT_DOUBLE_EQ(FixedNeweyWestBandwidth(HacKernel::Parzen, 100), 5);
  EXPECT_DOUBLE_EQ(FixedNeweyWestBandwidth(HacKernel::QuadraticSpectral, 100), 4);  // no +1
  EXPECT_DOUBLE_EQ(FixedNeweyWestBandwidth(HacKernel::Bartlett, 6), 3);
}

TEST_F(HacScores, AutomaticBandwidthsMatchThePublishedFormulas) {
  // The bandwidth follows from alpha: for Bartlett 1.1447*(4.9748*60)^(1/3) = 7.65, and for
  // Quadratic-Spectral 1.3221*(112.007*60)^(1/5) = 7.70, the first two rows of the table below.
  EXPECT_NEAR(AndrewsAlpha(HacKernel::Bartlett, scores_), 4.974799872389284, 1e-11);
  EXPECT_NEAR(AndrewsAlpha(HacKernel::QuadraticSpectral, scores_), 112.00736578240132, 1e-9);
  // A lag of -1 means no Newey-West lag length was chosen. The integer option cuts 7.65 down to 7,
  // and an offset of 0.5 is added to the bandwidth, giving 8.15.
  struct Case {
    std::vector<std::string> words;
    double bandwidth;
    int lag;
  } cases[] = {
      {{"covbw=andrews"}, 7.650198570977541, -1},
      {{"covbw=andrews", "covkern=quadspec"}, 7.704606467241724, -1},
      {{"covbw=neweywest"}, 5.83896291053805, 3},
      {{"covbw=neweywest", "covkern=quadspec"}, 4.189864208670475, 3},
      {{"covbw=andrews", "covbwint"}, 7, -1},
      {{"covbw=andrews", "covbwoffset=0.5"}, 8.150198570977541, -1},
      {{"covbw=0"}, 1, -1},  // a zero bandwidth becomes 1
      {{}, 4, -1},           // fixed rule: floor(4 (0.6)^(2/9)) + 1
  };
  for (const Case& c : cases) {
    const LsCovSettings s = Settings(c.words);
    ASSERT_TRUE(s.Check());
    // Starts at a value no row expects, so the test also proves that the function writes -1 when
    // no lag applies.
    int lag = -2;
    EXPECT_NEAR(SelectHacBandwidth(s, scores_, &lag), c.bandwidth, 1e-11) << c.words.size();
    EXPECT_EQ(lag, c.lag);
  }
}

TEST_F(HacScores, KernelSumsMatchTheWeightedAutocovariances) {
  HacOutcome out;
  // The same outcome is used for both calls, so the second must replace the first result, not add
  // to it.
  ASSERT_TRUE(HacMiddleMatrix(Settings({"covbw=andrews"}), scores_, out));
  ExpectMatrix(out.middle, {35.26092181207778, 14.043366429524475, 14.043366429524475, 9.518739367702826});
  ASSERT_TRUE(HacMiddleMatrix(Settings({"covbw=neweywest", "covkern=quadspec"}), scores_, out));
  ExpectMatrix(out.middle, {30.91721091215454, 13.434224282306323, 13.434224282306323, 9.440247428285032});
}

// The other kernels: weights, how many lags each bandwidth reaches, and their bandwidth rules
// (numpy from the weight formulas, Andrews' AR(1) rule and Newey and West's rule).
TEST_F(HacScores, EveryKernelWeighsItsLags) {
  // Rows with a number in covbw test the weights alone; the others test the bandwidth rule as
  // well. The parzgeo row shows Andrews' rule with a constant of 1: (4.9748*60)^(1/3) = 6.683. The
  // last row names no bandwidth and gets the fixed rule.
  const struct Case {
    std::vector<std::string> words;
    double bandwidth;
    std::vector<double> middle;
  } cases[] = {
      {{"covkern=thamm", "covbw=3"}, 3, {22.778127229467756, 10.660858436352017, 10.660858436352017, 8.58877249905662}},
      {{"covkern=tparz", "covbw=3"}, 3, {20.134289089993473, 9.703278675863244, 9.703278675863244, 8.306567804416087}},
      {{"covkern=daniell", "covbw=2.5"}, 2.5, {21.373795497428503, 10.220383777165688, 10.220383777165688, 8.4070159505893}},
      {{"covkern=trunc", "covbw=2"}, 2, {31.648434313600106, 14.450691745902212, 14.450691745902212, 9.327416071498877}},
      {{"covkern=bohman", "covbw=andrews"}, 14.103265454145221,
       {41.66876093204742, 15.070796875002364, 15.070796875002364, 9.157419783179412}},
      {{"covkern=parzgeo", "covbw=andrews"}, 6.683064022959528,
       {38.27342111474605, 14.671401922502275, 14.671401922502275, 9.81349327990572}},
      {{"covkern=parzcauchy", "covbw=neweywest"}, 4.462003622218786,
       {36.37992951506866, 14.94575345291185, 14.94575345291185, 10.356838290796233}},
      {{"covkern=parzriesz"}, 4, {31.35353333985461, 13.614781461355669, 13.614781461355669, 9.546553445774501}},
  };
  for (const Case& c : cases) {
    const LsCovSettings s = Settings(c.words);
    // Settings go through Check first, as in a real estimation; the sums are taken only for
    // combinations that pass.
    ASSERT_TRUE(s.Check()) << c.words[0];
    HacOutcome out;
    ASSERT_TRUE(HacMiddleMatrix(s, scores_, out)) << c.words[0];
    EXPECT_NEAR(out.bandwidth, c.bandwidth, 1e-11) << c.words[0];
    ExpectMatrix(out.middle, c.middle);
  }
  // No kernel: lag 0 alone, no bandwidth.
  const LsCovSettings none = Settings({"covkern=none"});
  HacOutcome out;
  ASSERT_TRUE(HacMiddleMatrix(none, scores_, out));
  EXPECT_TRUE(is_na(out.bandwidth));
  ExpectMatrix(out.middle, {9.710283123864922, 5.07522167638887, 5.07522167638887, 7.898486934425642});
  EXPECT_EQ(DescribeHac(none, out), "None kernel");
  const LsCovSettings thann = Settings({"covkern=thann", "covbw=3"});
  ASSERT_TRUE(HacMiddleMatrix(thann, scores_, out));
  EXPECT_EQ(DescribeHac(thann, out), "Tukey-Hanning kernel, User bandwidth = 3.0000");
}

// A user kernel: the vector's weights from lag 0, no bandwidth (numpy); the Bartlett weights of
// bandwidth 3 give the Bartlett matrix. Without a vector name the options are refused.
TEST_F(HacScores, UserKernelWeighsLagsByTheVector) {
  LsCovSettings s = Settings({"covkern=user", "covkernwgt=w"});
  ASSERT_TRUE(s.Check());
  // The option holds only the name of the vector. Its weights have to be put into the settings
  // before the matrix is computed, which this test does by hand.
  s.userKernelWeights = {1, 0.8, 0.3, -0.1};
  HacOutcome out;
  ASSERT_TRUE(HacMiddleMatrix(s, scores_, out));
  EXPECT_TRUE(is_na(out.bandwidth));
  ExpectMatrix(out.middle, {21.886938289640376, 10.608052896436389, 10.608052896436389, 8.376401236611036});
  EXPECT_EQ(DescribeHac(s, out), "User-specified kernel = W");
  // Writing the options gives back the name as typed and not the weights, while the description
  // shows it in capitals.
  EXPECT_EQ(s.Write(), (std::vector<std::string>{"cov=hac", "covkern=user", "covkernwgt=w"}));

  // Bartlett weights are 1 - j/3 for bandwidth 3, so lag 3 and beyond would add nothing and three
  // weights are enough.
  s.userKernelWeights = {1, 2.0 / 3, 1.0 / 3};
  HacOutcome bartlett;
  ASSERT_TRUE(HacMiddleMatrix(s, scores_, out));
  ASSERT_TRUE(HacMiddleMatrix(Settings({"covbw=3"}), scores_, bartlett));
  ExpectMatrix(out.middle, bartlett.middle);

  // Two separate refusals share one code: Check stops a user kernel without a name, and
  // HacMiddleMatrix below stops one that has a name but no weights.
  EXPECT_FALSE(Settings({"covkern=user"}).Check());
  EXPECT_EQ(ErrorCode(), 1912);
  ClearError();
  s.userKernelWeights.clear();
  EXPECT_FALSE(HacMiddleMatrix(s, scores_, out));
  EXPECT_EQ(ErrorCode(), 1912);
}

// Daniell is refused with either automatic rule, even when a lag is given. The truncated kernel
// lacks only the lag length, so covnwlag=3 makes Newey-West usable, and Andrews' rule works as it
// stands.
TEST(HacOptions, KernelsWithoutAnAutomaticRule) {
  struct Case {
    std::vector<std::string> words;
    bool ok;
  } cases[] = {
      {{"cov=hac", "covkern=daniell", "covbw=andrews"}, false},
      {{"cov=hac", "covkern=daniell", "covbw=neweywest", "covnwlag=3"}, false},
      {{"cov=hac", "covkern=daniell", "covbw=4"}, true},
      {{"cov=hac", "covkern=trunc", "covbw=neweywest"}, false},  // no published lag exponent
      {{"cov=hac", "covkern=trunc", "covbw=neweywest", "covnwlag=3"}, true},
      {{"cov=hac", "covkern=trunc", "covbw=andrews"}, true},
  };
  for (const Case& c : cases) {
    ClearError();
    LsCovSettings s;
    s.Read(filled_options(c.words, kCovarianceOptions));
    EXPECT_EQ(s.Check(), c.ok) << c.words[1] << " " << c.words[2];
    EXPECT_EQ(ErrorCode(), c.ok ? 0 : 1916);
  }
  ClearError();
  LsCovSettings s;
  s.Read(filled_options({"cov=hac", "covkern=THANN"}, kCovarianceOptions));
  EXPECT_EQ(s.kernel, HacKernel::TukeyHanning);
  // The value comes back in small letters, and settings left at their defaults are not written.
  EXPECT_EQ(s.Write(), (std::vector<std::string>{"cov=hac", "covkern=thann"}));
}

TEST_F(HacScores, PrewhiteningRecoloursTheWhitenedEstimate) {
  const std::vector<double> want{47.0854351173018, 19.871202863616517, 19.871202863616517, 11.991975082495083};
  HacOutcome out;
  ASSERT_TRUE(HacMiddleMatrix(Settings({"covlag=1"}), scores_, out));
  ExpectMatrix(out.middle, want);
  EXPECT_EQ(out.whitenLags, 1);
  // One whitening lag uses up the first row, since it has no predecessor: 60 - 1 = 59.
  EXPECT_EQ(out.whitenRows, 59);
  EXPECT_DOUBLE_EQ(out.bandwidth, 4);
  // Every criterion picks one lag here (maximum floor(60^(1/3)) = 3), giving the same estimate.
  for (const char* info : {"aic", "sic", "hqc"}) {
    const LsCovSettings s = Settings({"covlag=a", std::string("covinfosel=") + info});
    // The chosen lag count is checked on its own first, so a wrong choice shows up apart from a
    // wrong matrix.
    EXPECT_EQ(SelectWhiteningLags(s, scores_), 1) << info;
    ASSERT_TRUE(HacMiddleMatrix(s, scores_, out));
    ExpectMatrix(out.middle, want);
  }
  // The outcome is left over from the last criterion in the loop. The text still fits because all
  // three choose one lag; the criterion's name comes from the settings.
  EXPECT_EQ(DescribeHac(Settings({"covlag=a", "covinfosel=aic"}), out),
            "Prewhitening with lags = 1 from AIC maxlags = 3, Bartlett kernel, Newey-West fixed bandwidth = 4.0000");
}

TEST_F(HacScores, Descriptions) {
  HacOutcome out;
  LsCovSettings s = Settings({"covbw=neweywest", "covbwint"});
  ASSERT_TRUE(HacMiddleMatrix(s, scores_, out));
  // Cut down from the 5.84 that the same rule gives without the integer option.
  EXPECT_EQ(DescribeHac(s, out),
            "Bartlett kernel, Integer Newey-West automatic bandwidth = 5.0000, NW automatic lag length = 3");
  s = Settings({"covbw=andrews", "covbwoffset=0.5", "covkern=parzen", "covlag=2"});
  ASSERT_TRUE(HacMiddleMatrix(s, scores_, out));
  // Comparing rfind at position 0 with 0 tests how the text begins, which leaves the bandwidth
  // figure itself unchecked.
  EXPECT_EQ(DescribeHac(s, out).rfind("Prewhitening with lags = 2, Parzen kernel, Andrews bandwidth = ", 0), 0u);
  EXPECT_NE(DescribeHac(s, out).find(" (with offset= 0.5)"), std::string::npos);
}

TEST(HacOptions, ReadWriteAndCheck) {
  LsCovSettings s;
  s.Read(filled_options(
      {"cov=hac", "covbw=neweywest", "covnwlag=4", "covbwoffset=1", "covlag=a", "covinfosel=hq", "covmaxlag=2"},
      kCovarianceOptions));
  ASSERT_TRUE(s.Check());
  // The criterion was given as "hq" and is written back as "hqc"; the other words return
  // unchanged.
  EXPECT_EQ(s.Write(), (std::vector<std::string>{"cov=hac", "covbw=neweywest", "covnwlag=4", "covbwoffset=1", "covlag=a",
                                                 "covinfosel=hqc", "covmaxlag=2"}));
  // Begins again from the defaults, so that nothing read above can affect the next check.
  s = LsCovSettings();
  s.Read(filled_options({"cov=hac", "covbw=andrews", "covnwlag=1.5"}, kCovarianceOptions));
  EXPECT_EQ(s.nwLag, "*");  // read for the Newey-West automatic rule only, and only as an integer
  // These words pass the filling stage and are refused only by Check. A bad bandwidth gives 1912
  // and a bad lag count 713. Zero is allowed as a bandwidth but not as a maximum number of lags.
  struct Bad {
    std::vector<std::string> words;
    int code;
    std::string detail;
  } bad[] = {
      {{"cov=hac", "covbw=silverman"}, 1912, "for the kernel bandwidth."},
      {{"cov=hac", "covbw=-1"}, 1912, "for the user-specified bandwidth (must be greater than or equal to 0)"},
      {{"cov=hac", "covlag=-2"}, 713, "for the user-specified number of lags (must be greater than or equal to 0)."},
      {{"cov=hac", "covlag=a", "covmaxlag=0"}, 713, "for the maximum number of lags (must be greater than 0)."},
  };
  for (const Bad& b : bad) {
    ClearError();
    LsCovSettings t;
    t.Read(filled_options(b.words, kCovarianceOptions));
    EXPECT_FALSE(t.Check()) << b.detail;
    EXPECT_EQ(ErrorCode(), b.code) << b.detail;
    // Only part of the message is compared, so the wording around it may change without breaking
    // the test.
    EXPECT_NE(ErrorMessage().str().find(b.detail), std::string::npos) << ErrorMessage().str();
  }
  ClearError();
}

// The second spellings of the kernel, bandwidth and whitening keys read as the first; of two
// spellings written, the first word wins.
TEST(HacOptions, SecondSpellingsOfTheKeys) {
  LsCovSettings s;
  s.Read(filled_options({"cov=hac", "covkernel=parzen", "covband=andrews", "covlags=a", "covmaxlags=2"},
                        kCovarianceOptions));
  EXPECT_EQ(s.kernel, HacKernel::Parzen);
  EXPECT_EQ(s.BandwidthMethod(), 1);
  // No criterion was named, so the automatic choice of lags falls back to SIC.
  EXPECT_EQ(s.whitenMethod, kWhitenSic);
  EXPECT_EQ(s.whitenMaxLags, "2");
  LsCovSettings both;
  // The longer spelling comes first for the kernel and the shorter one for the bandwidth, so the
  // result shows that position decides and not the spelling.
  both.Read(filled_options({"cov=hac", "covkernel=parzen", "covkern=thann", "covb=3", "covbw=4"}, kCovarianceOptions));
  EXPECT_EQ(both.kernel, HacKernel::Parzen);
  EXPECT_EQ(both.UserBandwidth(), 3);
}

// Values outside a key's fixed set, or not numbers where numbers are wanted, are refused when
// the options are filled (the method used to stay as it was, silently).
TEST(HacOptions, ValuesOutsideTheirChoicesAreRefused) {
  // Unlike the values that Check refuses, these never reach Read: Fill itself fails and quotes the
  // offending word in the message.
  for (const char* word : {"cov=whitee", "covinfo=opgg", "hctype=hc6", "crtype=hc1", "covkern=gauss",
                           "covinfosel=xyz", "covnwlag=four", "covbwoffset=x"}) {
    ClearError();
    CommandOptions o;
    EXPECT_FALSE(o.Fill({"cov=hac", word}, kCovarianceOptions, "LS")) << word;
    EXPECT_EQ(ErrorCode(), 1401) << word;
    EXPECT_EQ(ErrorMessage().str(), "'" + std::string(word) + "' is an invalid option for LS.");
  }
  ClearError();
}

TEST(HacOptions, MaximumWhiteningLagOfTheCubeRootRule) {
  LsCovSettings s;
  // 27^(1/3) is 3, while 26 gives 2.96 and is cut to 2. The rule relies on the rounding of the
  // power function: an exact cube root would give 4 for 64 and fail the last check.
  EXPECT_EQ(s.MaxWhitenLags(27), 3);
  EXPECT_EQ(s.MaxWhitenLags(26), 2);
  EXPECT_EQ(s.MaxWhitenLags(64), 3);  // 64^(1/3) rounds just below 4
}

TEST(HacRecolouring, SingularLongRunMatrixGivesNA) {
  // The matrix is recoloured in place, so this vector is both input and result; on failure it is
  // overwritten with NA and the call returns false. The last two arguments are one lag and two
  // columns.
  std::vector<double> omega{1, 0, 0, 1};
  const std::vector<double> unitRoot{1, 0, 0, 1};  // B_1 = I: I - A_1 = 0
  EXPECT_FALSE(RecolourLongRun(omega, unitRoot, 1, 2));
  EXPECT_TRUE(is_na(omega[0]));
}

}  // namespace
